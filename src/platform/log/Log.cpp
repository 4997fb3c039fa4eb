/*
 * Passes each line through one write path: to stderr if allowed, then to the listener, then into a
 * bounded history.
 */
#include "platform/log/Log.h"

#include <cstdio>

namespace eng {

const char* logLevelName(LogLevel l) {
    switch (l) {
        case LogLevel::Debug:
            return "debug";
        case LogLevel::Error:
            return "error";
        case LogLevel::Exception:
            return "exception";
    }
    return "debug";
}

void Log::write(LogLevel level, std::string_view text) {
    // Whether a line counts as shown is fixed here; hidden lines still reach onLine and entries_,
    // and later setEnabled calls don't alter them.
    LogEntry e{level, std::string(text), enabled_ || keepAll_};
    if (e.shown && echo_ && (level != LogLevel::Debug || echoDebug_))
        std::fprintf(stderr, "[%s] %s\n", logLevelName(level), e.text.c_str());
    if (onLine) onLine(e);
    if (entries_.size() >= kMaxKeptEntries) entries_.pop_front();
    entries_.push_back(std::move(e));
}

bool Log::contains(std::string_view text) const {
    for (auto& e : entries_)
        if (e.text.find(text) != std::string::npos) return true;
    return false;
}

}  // namespace eng
