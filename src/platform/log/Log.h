#pragma once
// The game's log: debug lines, error lines and exception entries. Every line also goes into the
// trace, with whether it was shown.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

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
    void setEcho(bool echo) { echo_ = echo; }

    /// Lines written so far (kept for tests and diagnostics, bounded).
    const std::vector<LogEntry>& entries() const { return entries_; }
    bool contains(std::string_view text) const;
    void clearEntries() { entries_.clear(); }

    std::function<void(const LogEntry&)> onLine;  // the trace listens here

  private:
    void write(LogLevel level, std::string_view text);
    bool enabled_ = true;
    bool keepAll_ = false;
    bool echo_ = true;
    std::vector<LogEntry> entries_;
};

const char* logLevelName(LogLevel l);

}  // namespace eng
