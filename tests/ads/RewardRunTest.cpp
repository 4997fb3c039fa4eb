// A reward request from start to end through a real host, read back from the trace: the same
// run as `brimful --headless --host dev` or `--host exec:brimful-devhost ...` with a script
// that turns real rewards on and asks for a hint.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ads/AdEmpty.h"
#include "ads/AdvertisingSystem.h"
#include "platform/host/HostBridge.h"
#include "platform/scene/SceneLoader.h"
#include "support/QuietEngine.h"

namespace {

using Json = nlohmann::json;

// Parses each line as a JSON value of its own, so a blank or half-written line throws. A file that
// cannot be opened gives an empty list, which then fails the first wanted event.
std::vector<Json> readTrace(const std::filesystem::path& file) {
    std::vector<Json> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        out.push_back(Json::parse(line));
    return out;
}

// Each wanted event (a subset of fields) must appear in the trace, in this order.
void expectInOrder(const std::vector<Json>& trace, const std::vector<Json>& wanted) {
    // The position is kept from one wanted event to the next, so a search starts after the last
    // match and one trace entry cannot serve two wanted events. After a failed search it stands at
    // the end, and the events that follow fail too.
    std::size_t at = 0;
    for (const Json& w : wanted) {
        bool found = false;
        for (; at < trace.size() && !found; ++at) {
            bool all = true;
            // Fields that are not wanted are ignored. The contains check must come first, as the
            // trace is const and indexing a missing key is not allowed there.
            for (auto& [k, v] : w.items())
                all = all && trace[at].contains(k) && trace[at][k] == v;
            found = all;
        }
        EXPECT_TRUE(found) << "not found in order: " << w.dump();
    }
}

void runRewardRequest(eng::HostConfig config, const std::string& traceName, bool grants) {
    auto traceFile = std::filesystem::path(::testing::TempDir()) / traceName;
    eng::Engine engine(test::quietConfig());
    ASSERT_TRUE(engine.trace().open(traceFile.string()));
    registerAdEmpty(engine.registry());
    eng::HostBridge::install(engine, config);
    AdEmpty& f = *engine.scenes().instantiate("AdEmpty").get<AdEmpty>();

    engine.runFrame();
    if (config.kind != eng::HostKind::Exec)  // the program sends it itself (-c adtag)
        engine.postMessage("AdEmpty", "SetAdTagToTrue", "");
    // The wait is bounded, so a host that never answers fails the assertion below instead of
    // hanging the test.
    for (int i = 0; i < 200 && !f.AdTag; ++i)
        engine.runFrame();
    ASSERT_TRUE(f.AdTag);

    int rewards = 0;
    f.ShowRewardPanel("", [&] { ++rewards; });
    EXPECT_EQ(engine.time().timeScale(), 0.0f);
    // A time scale of 0 marks the request as still open; the loop ends on the frame where the
    // answer sets the game running again.
    for (int i = 0; i < 200 && engine.time().timeScale() == 0.0f; ++i)
        engine.runFrame();
    EXPECT_EQ(engine.time().timeScale(), 1.0f);
    EXPECT_EQ(rewards, grants ? 1 : 0);
    // The trace is closed before it is read back, so that buffered lines are in the file.
    engine.trace().close();

    auto trace = readTrace(traceFile);
    // The same list holds whether the reward is granted or refused: the answer arrives and time
    // resumes in both cases, and the reward count above tells them apart.
    expectInOrder(
        trace,
        {
            {{"event", "hostRead"}, {"field", "platformName"}},
            {{"event", "message"}, {"method", "SetAdTagToTrue"}},
            {{"event", "timeScale"}, {"value", 0.0}},
            {{"event", "hostCall"}, {"method", "ADShowReward"}, {"arg", "Reward"}, {"ok", true}},
            {{"event", "message"}, {"method", "ReceiveRewardFromAndroid"}},
            {{"event", "timeScale"}, {"value", 1.0}},
            {{"event", "log"}, {"text", "激励视频播放结束回调"}},
        });
    // The variable only has to be set, to whatever value, for the file to stay.
    if (!std::getenv("BRIMFUL_KEEP_TRACE")) std::filesystem::remove(traceFile);
}

TEST(RewardRun, TheDevelopmentHostsAnswerAndTheTraceShowsTheWholeRequest) {
    // The two hosts write to different file names, so traces that are kept do not overwrite each
    // other.
    for (eng::HostKind kind : {eng::HostKind::Dev, eng::HostKind::DevFail})
        runRewardRequest({.kind = kind,
                          .platform = eng::RunningPlatform::Android,
                          .dev = AdvertisingSystem::devHostTable("MI")},
                         kind == eng::HostKind::Dev ? "reward-dev.jsonl" : "reward-dev-fail.jsonl",
                         kind == eng::HostKind::Dev);
}

#ifdef BRIMFUL_DEVHOST
TEST(RewardRun, TheInteractiveHostProgramAnswersAndTheTraceShowsTheWholeRequest) {
    // The program is told to award by itself, hence a granted reward is expected without further
    // input.
    runRewardRequest(
        {.kind = eng::HostKind::Exec,
         .command = std::string(BRIMFUL_DEVHOST) + " --no-console --store MI --auto award -c adtag",
         .platform = eng::RunningPlatform::Android},
        "reward-exec.jsonl", true);
}
#endif

}  // namespace
