#pragma once
// Failed programmer checks log and go on, as in a release build, for as long as this lives.
#include "platform/core/Assert.h"

namespace test {

struct ReleaseAsserts {
    ReleaseAsserts() { eng::setAssertsAbort(false); }
    ~ReleaseAsserts() { eng::setAssertsAbort(true); }
    ReleaseAsserts(const ReleaseAsserts&) = delete;
    ReleaseAsserts& operator=(const ReleaseAsserts&) = delete;
};

}  // namespace test
