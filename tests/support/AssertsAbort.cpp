// Every test program aborts on a failed programmer check, whatever the build type, so that
// death tests hold in release builds too.
#include "platform/core/Assert.h"

namespace {
[[maybe_unused]] const bool kAbortOn = [] {
    eng::setAssertsAbort(true);
    return true;
}();
}  // namespace
