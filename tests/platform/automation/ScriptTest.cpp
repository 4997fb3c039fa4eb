// Pointer lines of input scripts as the game sees them after the frame's latch.
#include <gtest/gtest.h>

#include "platform/automation/Script.h"
#include "support/QuietEngine.h"

namespace {

struct UpCase {
    const char* name;
    const char* up;  // the release line, after a press at screen (10, 20)
    glm::vec2 released;
};

class ScriptPointerUp : public ::testing::TestWithParam<UpCase> {};

}  // namespace

TEST_P(ScriptPointerUp, AReleaseWithAPositionMovesThereFirst) {
    auto engine = test::quietEngine();
    eng::Script script = eng::Script::parse(
        std::string("{\"frame\":0,\"pointer\":\"down\",\"screen\":[10,20]}\n") + GetParam().up,
        "up");
    script.worldToScreen = [](glm::vec2 w) { return w * 100.0f; };
    for (int frame = 0; frame < 2; ++frame) {
        script.feed(*engine);
        engine->runFrame(engine->time().fixedDeltaTime());
    }
    EXPECT_TRUE(engine->input().pointerUp());
    EXPECT_EQ(engine->input().pointerPosition(), GetParam().released);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ScriptPointerUp,
    ::testing::Values(
        UpCase{"NoPosition", "{\"frame\":1,\"pointer\":\"up\"}", {10, 20}},
        UpCase{"Screen", "{\"frame\":1,\"pointer\":\"up\",\"screen\":[30,40]}", {30, 40}},
        UpCase{"World", "{\"frame\":1,\"pointer\":\"up\",\"world\":[0.5,0.25]}", {50, 25}}),
    [](const auto& info) { return std::string(info.param.name); });
