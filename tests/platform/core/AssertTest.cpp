/*
 * Checks what the assert macros do when a condition fails or holds, both in the aborting mode and
 * in the release mode that ReleaseAsserts switches on. Three small functions wrap one macro each
 * and count in "reached" whether execution got past the check. The release tests depend on which
 * engines are alive at the moment of failure, since that decides where the message goes.
 */
#include "platform/core/Assert.h"

#include <gtest/gtest.h>

#include <string>

#include "support/QuietEngine.h"
#include "support/ReleaseAsserts.h"

namespace {

int checked(bool ok, int& reached) {
    ENG_ASSERT_OR_RETURN_V(ok, -1, std::string("bad value ") + "7");
    ++reached;
    return 1;
}

void checkedVoid(bool ok, int& reached) {
    ENG_ASSERT_OR_RETURN(ok, "void check");
    ++reached;
}

void plain(bool ok, int& reached) {
    ENG_ASSERT(ok, std::string_view("plain check"));
    ++reached;  // a plain check goes on in release
}

TEST(AssertDeathTest, FailedChecksAbortWithPlaceAndMessage) {
    // The threadsafe style starts the test program afresh for each death check, so the abort and
    // any change to "reached" stay in the child process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    int reached = 0;
    EXPECT_DEATH(checked(false, reached), "AssertTest.cpp:[0-9]+: bad value 7 \\(ok\\)");
    EXPECT_DEATH(checkedVoid(false, reached), "AssertTest.cpp:[0-9]+: void check");
    EXPECT_DEATH(plain(false, reached), "AssertTest.cpp:[0-9]+: plain check");
}

TEST(Assert, PassingChecksCostNothingAndBuildNoMessage) {
    int reached = 0;
    int built = 0;
    // Counts its own calls, which shows that the message expression is not evaluated while the
    // condition holds.
    auto message = [&] {
        ++built;
        return std::string("never");
    };
    ENG_ASSERT(reached == 0, message());
    EXPECT_EQ(checked(true, reached), 1);
    checkedVoid(true, reached);
    EXPECT_EQ(reached, 2);
    EXPECT_EQ(built, 0);
}

TEST(Assert, ReleaseLogsThroughTheNewestLiveEngineAndReturnsSafely) {
    test::ReleaseAsserts release;
    auto outer = test::quietEngine();
    int reached = 0;
    {
        // The newer engine takes the message while it lives. Once this block ends, the outer
        // engine is the newest again and receives the later ones.
        auto inner = test::quietEngine();
        EXPECT_EQ(checked(false, reached), -1);
        EXPECT_TRUE(inner->log().contains("bad value 7"));
        EXPECT_FALSE(outer->log().contains("bad value 7"));
    }
    checkedVoid(false, reached);
    EXPECT_EQ(reached, 0);
    EXPECT_TRUE(outer->log().contains("void check"));
    plain(false, reached);
    EXPECT_EQ(reached, 1);
}

TEST(Assert, ReleaseWithoutAnEngineWritesToStderr) {
    test::ReleaseAsserts release;
    // No engine is created in this test, so the message has no log to go to.
    int reached = 0;
    testing::internal::CaptureStderr();
    EXPECT_EQ(checked(false, reached), -1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("AssertTest.cpp"), std::string::npos) << err;
    EXPECT_NE(err.find("bad value 7"), std::string::npos) << err;
}

}  // namespace
