#pragma once
// The game's log: debug lines, error lines and exception entries. Every line also goes into the
// trace, with whether it was shown. The terminal gets error lines, and debug lines only when asked.
#include <deque>
#include <functional>
#include <string>
#include <string_view>

namespace eng {

enum class LogLevel { Debug, Error, Exception };

struct LogEntry {
    LogLevel level;
    std::string text;
    bool shown;
};

class Log {
  public:
    void debug(std::string_view text) { write(LogLevel::Debug, text); }
    void error(std::string_view text) { write(LogLevel::Error, text); }
    void exception(std::string_view text) { write(LogLevel::Exception, text); }

    /// Turns the log off (or on again). With keepAll the lines are shown anyway.
    void setEnabled(bool on) { enabled_ = on; }
    bool enabled() const { return enabled_; }
    void setKeepAll(bool keep) { keepAll_ = keep; }
    /// Whether shown lines go to stderr at all; debug ones only with setEchoDebug(true).
    void setEcho(bool echo) { echo_ = echo; }
    void setEchoDebug(bool echo) { echoDebug_ = echo; }

    /// Most lines kept; the oldest go first.
    static constexpr std::size_t kMaxKeptEntries = 20000;
    /// Lines written so far (kept for tests and diagnostics, bounded).
    const std::deque<LogEntry>& entries() const { return entries_; }
    bool contains(std::string_view text) const;
    void clearEntries() { entries_.clear(); }

    std::function<void(const LogEntry&)> onLine;  // the trace listens here

  private:
    void write(LogLevel level, std::string_view text);
    bool enabled_ = true;
    bool keepAll_ = false;
    bool echo_ = true;
    bool echoDebug_ = false;
    std::deque<LogEntry> entries_;
};

const char* logLevelName(LogLevel l);

}  // namespace eng
