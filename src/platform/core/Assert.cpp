#include "platform/core/Assert.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/log/Log.h"

namespace eng {

namespace {
#ifdef NDEBUG
bool gAbort = false;
#else
bool gAbort = true;
#endif

// Per thread: engines on worker threads (the solver's, the level checks') come and go at once,
// and a failed check belongs to the engine of its own thread.
std::vector<Log*>& assertLogs() {
    thread_local std::vector<Log*> logs;
    return logs;
}
}  // namespace

bool assertsAbort() {
    return gAbort;
}

void setAssertsAbort(bool on) {
    gAbort = on;
}

void registerAssertLog(Log& log) {
    assertLogs().push_back(&log);
}

void unregisterAssertLog(Log& log) {
    auto& logs = assertLogs();
    logs.erase(std::remove(logs.begin(), logs.end(), &log), logs.end());
}

namespace detail {

void assertFailed(const char* file, int line, const char* condition, const std::string& message) {
    const std::string text = std::string("assertion failed at ") + file + ":" +
                             std::to_string(line) + ": " + message + " (" + condition + ")";
    if (gAbort) {
        std::fprintf(stderr, "%s\n", text.c_str());
        std::fflush(stderr);
        std::abort();
    }
    if (auto& logs = assertLogs(); !logs.empty())
        logs.back()->error(text);
    else
        std::fprintf(stderr, "%s\n", text.c_str());
}

}  // namespace detail

}  // namespace eng
