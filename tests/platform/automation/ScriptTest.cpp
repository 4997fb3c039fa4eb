// Input script lines as the game sees them after the frame's latch: pointer lines and typed text.
#include <gtest/gtest.h>

#include "platform/automation/Script.h"
#include "platform/core/Errors.h"
#include "support/QuietEngine.h"

namespace {

// One way of writing the release line, with the pointer position the game should read afterwards.
// The name becomes the suffix of the test's name.
struct UpCase {
    const char* name;
    const char* up;  // the release line, after a press at screen (10, 20)
    glm::vec2 released;
};

class ScriptPointerUp : public ::testing::TestWithParam<UpCase> {};

}  // namespace

// Frame 0 presses at (10, 20) and frame 1 releases. The release line may carry a screen position,
// a world position or none, and without one the pointer stays where the press put it.
TEST_P(ScriptPointerUp, AReleaseWithAPositionMovesThereFirst) {
    auto engine = test::quietEngine();
    eng::Script script = eng::Script::parse(
        std::string("{\"frame\":0,\"pointer\":\"down\",\"screen\":[10,20]}\n") + GetParam().up,
        "up");
    // Stands in for a camera at 100 pixels per world unit, so the world case [0.5, 0.25] comes out
    // at (50, 25).
    script.worldToScreen = [](glm::vec2 w) { return w * 100.0f; };
    for (int frame = 0; frame < 2; ++frame) {
        // Feeding comes before the frame, since the frame latches the input that the game then
        // reads.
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

// Two type lines for the same frame join in file order into one string, multi-byte characters
// intact. The loop runs past frame 2 and collects every non-empty text, so text arriving early,
// late or in pieces would change the list.
TEST(ScriptType, TypedTextReachesOneFrameWhole) {
    auto engine = test::quietEngine();
    eng::Script script = eng::Script::parse(
        "{\"frame\":2,\"type\":\"~/关卡 1.json\"}\n{\"frame\":2,\"type\":\"!\"}\n", "type");
    std::vector<std::string> typed;
    for (int frame = 0; frame < 5; ++frame) {
        script.feed(*engine);
        engine->runFrame(engine->time().fixedDeltaTime());
        if (!engine->input().typedText().empty()) typed.push_back(engine->input().typedText());
    }
    EXPECT_EQ(typed, std::vector<std::string>{"~/关卡 1.json!"});
}

// The refused lines are a number instead of text, two actions on one line, text one byte over the
// limit, and a byte that is not valid UTF-8.
TEST(ScriptType, BadTypeLinesAreRefusedWithTheirLine) {
    const struct {
        std::string line;
        const char* expect;
    } cases[] = {
        {R"({"frame":0,"type":12})", "line 1: type is the text to type"},
        {R"({"frame":0,"type":"a","key":"Return"})", "line 1: a line holds exactly one"},
        {"{\"frame\":0,\"type\":\"" + std::string(eng::ScriptLine::kMaxTypedBytes + 1, 'a') + "\"}",
         "line 1: type is at most"},
        {"{\"frame\":0,\"type\":\"\xff\"}", "line 1: not JSON"},
    };
    for (const auto& c : cases) {
        try {
            eng::Script::parse(c.line, "s.jsonl");
            // Cut to 60 characters because the over-long case would flood the failure message.
            ADD_FAILURE() << "accepted " << c.line.substr(0, 60);
        } catch (const eng::DataError& e) {
            EXPECT_NE(std::string(e.what()).find(c.expect), std::string::npos) << e.what();
        }
    }
}
