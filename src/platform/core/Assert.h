#pragma once
// Programmer errors: a broken promise between parts of the code, never bad data. In debug and
// test builds a failed check aborts with its place; in release it logs an error line through the
// engine's log (stderr when no engine is alive) and the _OR_RETURN forms leave the function, so a
// shipped game keeps running on a safe path.
#include <string>

namespace eng {

class Log;

namespace detail {
void assertFailed(const char* file, int line, const char* condition, const std::string& message);
}  // namespace detail

/// Whether a failed check aborts. On by default in builds without NDEBUG; the test program turns
/// it on whatever the build, and a test of the release path may turn it off for a while.
bool assertsAbort();
void setAssertsAbort(bool on);

/// The log failed checks go to when they do not abort. Every engine registers its own while it
/// lives; the newest one still alive is used.
void registerAssertLog(Log& log);
void unregisterAssertLog(Log& log);

}  // namespace eng

#define ENG_ASSERT(cond, message)                                                         \
    do {                                                                                  \
        if (!(cond)) [[unlikely]]                                                         \
            ::eng::detail::assertFailed(__FILE__, __LINE__, #cond, std::string(message)); \
    } while (0)

#define ENG_ASSERT_OR_RETURN(cond, message)                                               \
    do {                                                                                  \
        if (!(cond)) [[unlikely]] {                                                       \
            ::eng::detail::assertFailed(__FILE__, __LINE__, #cond, std::string(message)); \
            return;                                                                       \
        }                                                                                 \
    } while (0)

#define ENG_ASSERT_OR_RETURN_V(cond, value, message)                                      \
    do {                                                                                  \
        if (!(cond)) [[unlikely]] {                                                       \
            ::eng::detail::assertFailed(__FILE__, __LINE__, #cond, std::string(message)); \
            return value;                                                                 \
        }                                                                                 \
    } while (0)
