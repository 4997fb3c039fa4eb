/*
 * Runs one engine frame and checks that frame numbering starts at 0.
 */
#include <gtest/gtest.h>

#include "platform/core/Engine.h"

TEST(Engine, RunsFrames) {
    eng::Engine e;
    e.runFrame();
    EXPECT_EQ(e.time().frameCount(), 0);
}
