/*
 * Loads scenes from JSON files into a quiet engine and checks what is created, kept, refused and
 * logged. Probe components write their steps into a shared list, and the tests read the order of
 * events from positions in it. SceneFixture registers Probe and empties that list before each
 * test, and WalkFixture adds a component that asks for a load from inside a frame. loadFileNow and
 * loadNow act during the call when no frame is running, while load waits for the end of the next
 * runFrame.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>

#include "platform/scene/SceneLoader.h"
#include "support/Probe.h"
#include "support/QuietEngine.h"
#include "support/ReleaseAsserts.h"

using test::Probe;
using test::probeSteps;

namespace {

std::string scene(const char* name) {
    return std::string(BRIMFUL_TEST_SCENES) + "/core/" + name;
}

// Probe must be registered before a scene that names it is loaded. The step list lives outside the
// fixture, so without the clear a test could find steps left by an earlier one.
struct SceneFixture : ::testing::Test {
    eng::Engine e{test::testConfig()};
    SceneFixture() {
        Probe::registerType(e.registry());
        probeSteps().clear();
    }
    // Gives the position of the first match, or -1 when the step never happened. As -1 is lower
    // than any real position, a missing step passes as "earlier", so a test that needs the step
    // must also check for 0 or more.
    int indexOf(const std::string& s) const {
        auto& v = probeSteps();
        auto it = std::find(v.begin(), v.end(), s);
        return it == v.end() ? -1 : static_cast<int>(it - v.begin());
    }
};

}  // namespace

TEST_F(SceneFixture, EveryCreationOfALoadedSceneRunsBeforeAnyStart) {
    e.scenes().loadFileNow(scene("lifecycle.json"));
    e.runFrame();
    // The latest of the three creations is compared with the first start, so one check covers all
    // three.
    int lastCreate = std::max(
        {indexOf("first:create:peer=Second"), indexOf("second:create"), indexOf("keeper:create")});
    ASSERT_GE(indexOf("first:create:peer=Second"), 0) << "reference resolved before creation";
    EXPECT_LT(lastCreate, indexOf("first:start"));
    EXPECT_LT(indexOf("first:create:peer=Second"), indexOf("second:create")) << "file order";
    EXPECT_EQ(indexOf("sleeper:create"), -1) << "inactive objects wait for activation";
    // No frame runs between the activation and the check, so the delayed creation has to happen
    // inside setActive itself.
    e.find("Second")->findChild("Sleeper")->setActive(true);
    EXPECT_GE(indexOf("sleeper:create"), 0);
}

TEST_F(SceneFixture, PersistentObjectsSurviveALoadAndTheSceneClockRestarts) {
    e.scenes().loadFileNow(scene("lifecycle.json"));
    // Thirty frames make 0.5 s of scene time, so the test clock advances 1/60 s a frame.
    for (int i = 0; i < 30; ++i)
        e.runFrame();
    // A Ref turns false once its object is gone, which lets the test ask about First after the
    // load. A plain pointer would be left dangling.
    eng::Ref<eng::Object> keeper(e.find("Keeper")), first(e.find("First"));
    EXPECT_NEAR(e.time().sceneTime(), 0.5f, 1e-3f);
    e.scenes().loadFileNow(scene("next.json"));
    EXPECT_TRUE(keeper);
    EXPECT_FALSE(first);
    EXPECT_NEAR(e.time().sceneTime(), 0.0f, 1e-6f);
    EXPECT_EQ(e.scenes().activeName(), "Next");
    EXPECT_EQ(indexOf("keeper:destroy"), -1);
    eng::Object* fresh = e.find("Fresh");
    ASSERT_NE(fresh, nullptr);
    EXPECT_NEAR(fresh->eulerAngles().z, 90.0f, 1e-3f);
    EXPECT_NEAR(fresh->localScale().y, 2.0f, 1e-6f);
    EXPECT_EQ(fresh->get<Probe>()->count, 3);
}

TEST_F(SceneFixture, TemplatesResolveRelativeReferencesAndTakeOverrides) {
    e.scenes().loadFileNow(scene("templated.json"));
    eng::Object* pair = e.find("PairA");
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(pair->get<Probe>()->label, "root-overridden");
    EXPECT_EQ(pair->get<Probe>()->peer.get(), pair->findChild("Right"));
    EXPECT_EQ(pair->findChild("Left")->get<Probe>()->peer.get(), pair);
    EXPECT_EQ(pair->findChild("Right")->get<Probe>()->count, 7);
    EXPECT_EQ(pair->findChild("Right")->get<Probe>()->label, "right");
    EXPECT_EQ(pair->getAll<Probe>().size(), 1u)
        << "an override merges into the template's component";
    EXPECT_NEAR(pair->findChild("Right")->position().x, 4.0f, 1e-5f);

    eng::Object& copy = e.scenes().instantiate("core/Pair", nullptr, glm::vec3(0, 5, 0));
    EXPECT_EQ(copy.get<Probe>()->peer.get(), copy.findChild("Right")) << "refs point into the copy";
    EXPECT_NEAR(copy.position().y, 5.0f, 1e-6f);
    EXPECT_GE(indexOf("pair:create:peer=Right"), 0) << "a copy's creation runs during the call";
}

TEST_F(SceneFixture, BadFilesNameFileObjectAndFieldAndKeepTheOldScene) {
    // This scene holds exactly one Probe, on Fresh. After each refused file both must still be
    // there, which shows that the load neither removed the old scene nor left parts of the new
    // one.
    e.scenes().loadFileNow(scene("next.json"));
    struct Case {
        const char* text;
        const char* expect;
    };
    const Case cases[] = {
        {R"({"objects":[{"name":"A","children":[{"name":"B/C"}]}]})",
         "/A/B/C field \"name\": an object name cannot contain '/'"},
        {R"({"objects":[{"name":"A","components":[{"type":"Probe","count":"x"}]}]})",
         "/A field \"Probe.count\""},
        {R"({"objects":[{"name":"A","children":[{"name":"B","components":[{"type":"Nope"}]}]}]})",
         "/A/B field \"components[0]\""},
        {R"({"objects":[{"name":"A","components":[{"type":"Probe","nosuch":1}]}]})",
         "unknown field"},
        {R"({"objects":[{"name":"A","components":[{"type":"Probe","peer":"/Missing"}]}]})",
         "no object at path \"/Missing\""},
        {R"({"objects":[{"name":"A","layer":"NoLayer"}]})", "unknown layer"},
        {R"({"objects":[{"name":"A","colour":1}]})", "unknown key \"colour\""},
        {R"({"objects":[{"template":"core/Absent"}]})", "no template"},
        {R"({"objects":[)", "byte"},
        {R"([1,2])", "\"objects\""},
    };
    auto dir = std::filesystem::temp_directory_path() / "brimful-scene-test";
    std::filesystem::create_directories(dir);
    for (const Case& c : cases) {
        auto file = dir / "bad.json";
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before the load reads it. Each case overwrites the same file.
        std::ofstream(file) << c.text;
        try {
            e.scenes().loadFileNow(file);
            // Records the failure without leaving the test, so the checks below and the remaining
            // cases still run.
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const eng::DataError& err) {
            std::string what = err.what();
            EXPECT_NE(what.find(file.string()), std::string::npos) << what;
            EXPECT_NE(what.find(c.expect), std::string::npos) << what;
        }
        EXPECT_NE(e.find("Fresh"), nullptr) << "the old scene stays after: " << c.text;
        EXPECT_EQ(e.findAllOfType<Probe>().size(), 1u) << "no half-built objects left";
    }
    std::filesystem::remove_all(dir);
}

TEST_F(SceneFixture, BuildListLoadsByNameAndIndexAtTheEndOfTheFrame) {
    e.scenes().loadBuildList();
    ASSERT_EQ(e.scenes().buildList().size(), 3u);
    e.scenes().loadNow(0);
    EXPECT_EQ(e.scenes().activeName(), "Boot");
    e.scenes().load("Menu");
    EXPECT_EQ(e.scenes().activeName(), "Boot") << "a load waits for the end of the frame";
    e.runFrame();
    EXPECT_EQ(e.scenes().activeName(), "Menu");
    EXPECT_EQ(e.scenes().activeIndex(), 1);
    EXPECT_NE(e.find("BootProbe"), nullptr);

    // Requests that cannot be met are not errors for the caller: they neither throw nor change the
    // active scene, and leave only a log line each.
    e.scenes().load("Level99");
    e.scenes().load(7);
    e.runFrame();
    EXPECT_EQ(e.scenes().activeName(), "Menu");
    EXPECT_TRUE(e.log().contains("\"Level99\" is not in the build list"));
    EXPECT_TRUE(e.log().contains("index 7 is outside the build list"));
}

TEST_F(SceneFixture, StartSceneReplacesTheBootScenesFirstLoadAndFramesCountFromIt) {
    e.scenes().loadBuildList();
    e.scenes().setStartScene(std::string("1"));
    // The frame count is held pending until the start scene is in place, so the frames spent in
    // the boot scene are not counted and the first one after it has number 0.
    e.setFrameOriginPending(true);
    e.scenes().loadNow(0);
    int frames = 0;
    // The limit of 100 ends the loop if the scene never changes, so the test fails in the checks
    // below instead of hanging.
    while (e.scenes().activeIndex() == 0 && frames < 100) {
        e.runFrame();
        ++frames;
    }
    EXPECT_EQ(e.scenes().activeName(), "1");
    EXPECT_EQ(frames, 30) << "the boot probe loads after 0.5 s";
    e.runFrame();
    EXPECT_EQ(e.time().runFrame(), 0);
}

TEST_F(SceneFixture, HostMessagesReachOnlyReceivers) {
    e.scenes().loadFileNow(scene("next.json"));
    // Messages are delivered while the frame runs, not in this call, so the results are checked
    // after runFrame. A wrong method or object name only leaves a log line.
    e.postMessage("Fresh", "Hear", "Reward");
    e.postMessage("Fresh", "Ping", "");
    e.postMessage("Nobody", "Hear", "x");
    e.runFrame();
    EXPECT_GE(indexOf("fresh:hear:Reward"), 0);
    EXPECT_EQ(indexOf("fresh:ping"), -1) << "a method that is not a receiver was called";
    EXPECT_TRUE(e.log().contains("no receiver \"Ping\""));
    EXPECT_TRUE(e.log().contains("object \"Nobody\""));
}

TEST_F(SceneFixture, CloneCopiesRegisteredFields) {
    e.scenes().loadFileNow(scene("next.json"));
    Probe* p = e.find("Fresh")->get<Probe>();
    eng::Object& copy = e.scenes().clone(p->object());
    EXPECT_EQ(copy.get<Probe>()->count, 3);
    EXPECT_EQ(copy.get<Probe>()->label, "fresh");
}

namespace {

// Loads a scene file at once from the step it is told to, then touches itself: with the old
// scene freed under the walk, that touch (or the walk going on) is a use after free.
struct LoadsNow : eng::Component {
    enum class From { Start, FixedStep, FrameStep, Message, DelayedCall };
    From from = From::FrameStep;
    std::string file;
    int after = 0;
    void load() {
        engine().scenes().loadFileNow(file);
        ++after;
    }
    void onStart() override {
        if (from == From::Start) load();
        // The call goes by name, so Load has to be registered as a method, which WalkFixture does.
        // A delay of 0 still moves the load out of onStart and into the step that runs delayed
        // calls.
        if (from == From::DelayedCall) invoke("Load", 0.0f);
    }
    void onFixedStep() override {
        if (from == From::FixedStep) load();
    }
    void onFrame() override {
        if (from == From::FrameStep) load();
    }
    void Load() { load(); }
};

struct WalkLoad {
    const char* name;
    LoadsNow::From from;
};

// Failure messages name the case.
inline void PrintTo(const WalkLoad& c, std::ostream* os) {
    *os << c.name;
}

// Asks from its own frame step for the scene's objects to be freed, the one it sits on included.
struct Unloads : eng::Component {
    int after = 0;
    void onFrame() override {
        engine().unloadSceneObjects();
        ++after;  // still ours: freed at the end of the frame
    }
};

class WalkFixture : public SceneFixture {
  protected:
    WalkFixture() {
        e.registry()
            .add<LoadsNow>("LoadsNow")
            .method("Load", &LoadsNow::Load)
            .receiver("Hear", &LoadsNow::Load);
    }
    // The source and the file are set before the first runFrame, because the steps that read them
    // run inside it. A message finds its target by name, so the name posted to must match the
    // object made here.
    LoadsNow& loader(LoadsNow::From from) {
        auto& l = e.createObject("Loader").add<LoadsNow>();
        l.from = from;
        l.file = scene("next.json");
        if (from == LoadsNow::From::Message) e.postMessage("Loader", "Hear", "");
        return l;
    }
};

class LoadDuringWalk : public WalkFixture, public ::testing::WithParamInterface<WalkLoad> {};

TEST_P(LoadDuringWalk, IsRefusedByTheAssertTierAndInReleaseWaitsForTheFramesEnd) {
    // While this object lives, a failed assert is logged and the frame goes on. Without it the
    // same load ends the process, as the death test below expects.
    test::ReleaseAsserts release;
    loader(GetParam().from);
    e.runFrame();
    EXPECT_TRUE(e.log().contains("loaded at once during a frame walk")) << GetParam().name;
    EXPECT_EQ(e.scenes().activeName(), "Next") << "the load ran at the frame's end";
    EXPECT_NE(e.find("Fresh"), nullptr);
    // The loader belongs to the scene being replaced, so it goes with it, but only after its own
    // step has returned.
    EXPECT_EQ(e.find("Loader"), nullptr);
}

// The generator turns each case name into part of the test name, so the names must be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Steps, LoadDuringWalk,
                         ::testing::Values(WalkLoad{"StartStep", LoadsNow::From::Start},
                                           WalkLoad{"FixedStep", LoadsNow::From::FixedStep},
                                           WalkLoad{"FrameStep", LoadsNow::From::FrameStep},
                                           WalkLoad{"HostMessage", LoadsNow::From::Message},
                                           WalkLoad{"DelayedCall", LoadsNow::From::DelayedCall}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WalkFixture, UnloadingTheSceneDuringAFrameWalkFreesNothingUntilTheFramesEnd) {
    e.createObject("Unloader").add<Unloads>();
    e.createObject("Bystander");
    test::ReleaseAsserts release;
    e.runFrame();
    EXPECT_TRUE(e.log().contains("objects freed while a frame walk is in progress"));
    // runFrame returns after the end-of-frame freeing, so both objects, the caller and the
    // bystander, are gone by now.
    EXPECT_EQ(e.objectCount(), 0u);
}

using SceneWalkDeathTest = WalkFixture;

// GoogleTest runs suites whose names end in DeathTest before the others, hence the alias. The
// threadsafe style starts the test binary anew for each death check instead of only forking.
TEST_F(SceneWalkDeathTest, LoadingOrFreeingAtOnceDuringAWalkAborts) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    loader(LoadsNow::From::FrameStep);
    // The frame dies in a child process. In this one it never runs, so the loader is still there
    // for the second half.
    EXPECT_DEATH(e.runFrame(), "next.json\" loaded at once during a frame walk");
    e.find("Loader")->add<Unloads>();
    // Left enabled, the loader would hit its own assert first, and the one about freeing objects
    // would never be reached.
    e.find("Loader")->get<LoadsNow>()->setEnabled(false);
    EXPECT_DEATH(e.runFrame(), "objects freed while a frame walk is in progress");
}

}  // namespace
