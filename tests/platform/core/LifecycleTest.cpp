/*
 * Pins down the order in which the engine creates, enables, starts, steps and destroys components,
 * and what survives errors and destruction along the way. Recorder components write each step with
 * their label into a StepLog, and the tests compare those lines or count frames after running the
 * engine by hand. Later tests add a service that writes frame phases into the same log, to place
 * the start step ahead of input, messages and physics. Logs are declared before their engine
 * because shutdown still writes to them.
 */
#include <gtest/gtest.h>

#include "platform/physics2d/Body2D.h"
#include "platform/scene/SceneLoader.h"
#include "support/QuietEngine.h"
#include "support/Recorder.h"
#include "support/ReleaseAsserts.h"

using test::Recorder;
using test::StepLog;

namespace {

// The label becomes the prefix of each line, as in "a:create". The recorder keeps a pointer to the
// log, so the log must outlive the object.
Recorder& addRecorder(eng::Object& o, StepLog& log, std::string label) {
    return o.add<Recorder>(&log, std::move(label));
}

}  // namespace

TEST(Lifecycle, AddingToActiveObjectRunsCreateAndEnableAtOnceStartBeforeFirstFrame) {
    StepLog log;  // outlives the engine, whose shutdown still records steps
    eng::Engine e;
    auto& o = e.createObject("A");
    auto& r = addRecorder(o, log, "a");
    EXPECT_EQ(log.lines, (std::vector<std::string>{"a:create", "a:enable"}));
    e.runFrame();
    // Index 2 puts start straight after create and enable. It runs in the same frame as the first
    // frame step, which is why one frame has been counted.
    EXPECT_EQ(log.indexOf("a:start"), 2);
    EXPECT_EQ(r.frames, 1);
}

TEST(Lifecycle, InactiveObjectGetsCreationOnlyAtFirstActivation) {
    StepLog log;  // outlives the engine, whose shutdown still records steps
    eng::Engine e;
    auto& parent = e.createObject("P");
    // Deactivated before the child exists, so the recorder is added to an object that is inactive
    // only through its parent.
    parent.setActive(false);
    auto& child = e.createObject("C", &parent);
    auto& r = addRecorder(child, log, "c");
    e.runFrame();
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(r.frames, 0);
    parent.setActive(true);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"c:create", "c:enable"}));
    parent.setActive(false);
    parent.setActive(true);
    EXPECT_EQ(log.count("c:create"), 1) << "creation runs once";
    EXPECT_EQ(log.count("c:enable"), 2);
}

TEST(Lifecycle, DisabledComponentDoesNotStartUntilEnabled) {
    StepLog log;  // outlives the engine, whose shutdown still records steps
    eng::Engine e;
    auto& o = e.createObject("A");
    auto& r = addRecorder(o, log, "a");
    // Create and enable have already run by now. Disabling holds back the start step and the frame
    // steps until the component is enabled again.
    r.setEnabled(false);
    for (int i = 0; i < 3; ++i)
        e.runFrame();
    EXPECT_FALSE(log.has("a:start"));
    EXPECT_EQ(r.frames, 0);
    r.setEnabled(true);
    e.runFrame();
    EXPECT_TRUE(log.has("a:start"));
    EXPECT_EQ(r.frames, 1);
}

TEST(Lifecycle, ExceptionInOneComponentDoesNotStopTheOthers) {
    StepLog log;
    eng::Engine e;
    e.log().setEcho(false);
    auto& a = addRecorder(e.createObject("A"), log, "a");
    auto& b = addRecorder(e.createObject("B"), log, "b");
    auto& c = addRecorder(e.createObject("C"), log, "c");
    // B sits between A and C and throws in both frames, so the counts of 2 show that components
    // before and after it keep running.
    b.throwOnFrame = true;
    e.runFrame();
    e.runFrame();
    EXPECT_EQ(a.frames, 2);
    EXPECT_EQ(c.frames, 2);
    ASSERT_FALSE(e.log().entries().empty());
    EXPECT_EQ(e.log().entries().back().level, eng::LogLevel::Exception);
    EXPECT_TRUE(e.log().contains("/B"));
}

TEST(Lifecycle, WeakReferencesReadEmptyAfterDestruction) {
    StepLog log;  // outlives the engine, whose shutdown still records steps
    eng::Engine e;
    auto& parent = e.createObject("P");
    auto& child = e.createObject("C", &parent);
    auto& r = addRecorder(child, log, "c");
    eng::Ref<eng::Object> pref(&parent), cref(&child);
    eng::Ref<Recorder> rref(&r);
    // Only marks the object. It is removed at the end of the next frame, along with its children
    // and their components, and until then references to it still resolve.
    e.destroy(parent);
    EXPECT_TRUE(pref) << "deferred destruction waits for the end of the frame";
    e.runFrame();
    EXPECT_FALSE(pref);
    EXPECT_FALSE(cref) << "children go with their parent";
    EXPECT_FALSE(rref);
    EXPECT_TRUE(log.has("c:disable"));
    EXPECT_TRUE(log.has("c:destroy"));
    // Going through an emptied reference throws instead of reaching freed memory.
    EXPECT_THROW((void)rref->frames, eng::MissingObjectError);

    auto& o = e.createObject("Now");
    eng::Ref<eng::Object> now(&o);
    e.destroyNow(o);
    EXPECT_FALSE(now);
    EXPECT_EQ(e.find("Now"), nullptr);
}

TEST(Lifecycle, ObjectsDestroyedDuringAFrameStepDoNotBreakTheLoop) {
    struct Killer : eng::Component {
        eng::Ref<eng::Object> victim;
        bool now = false;
        // Runs inside the engine's own pass over components, so destroying and creating here
        // changes the set being stepped. The victim is destroyed in the first frame, after which
        // the reference is empty, while a new object is spawned in each frame.
        void onFrame() override {
            if (auto* v = victim.get()) {
                if (now)
                    engine().destroyNow(*v);
                else
                    engine().destroy(*v);
            }
            engine().createObject("Spawned").add<Recorder>();
        }
    };
    for (bool now : {false, true}) {
        StepLog log;
        eng::Engine e;
        auto& k = e.createObject("K").add<Killer>();
        k.victim = &addRecorder(e.createObject("V"), log, "v").object();
        k.now = now;
        e.runFrame();
        e.runFrame();
        EXPECT_FALSE(k.victim);
        EXPECT_TRUE(log.has("v:destroy"));
        // Two frames spawn one recorder each, and the victim's own recorder is gone, which leaves
        // two.
        EXPECT_EQ(e.findAllOfType<Recorder>().size(), 2u) << "objects spawned mid-step live on";
    }
}

namespace {

// Notes the frame phases a scene's first frame reaches, in order.
struct PhaseNotes : eng::Service {
    StepLog& log;
    explicit PhaseNotes(StepLog& l) : log(l) {}
    void onInput() override { log.lines.push_back("input"); }
    void onMessages() override { log.lines.push_back("messages"); }
    void onFixedStep(float) override { log.lines.push_back("physics"); }
};

}  // namespace

TEST(Lifecycle, AFreshObjectStartsBeforeItsFirstInputMessagesAndPhysicsStep) {
    StepLog log;
    eng::Engine e(test::quietConfig());
    e.addService(std::make_unique<PhaseNotes>(log));
    addRecorder(e.createObject("A"), log, "a");
    // Drops the create and enable lines written while adding, so only the steps of the first frame
    // are compared.
    log.lines.clear();
    e.runFrame();
    EXPECT_EQ(log.lines, (std::vector<std::string>{"a:start", "input", "messages", "physics"}));
}

TEST(Lifecycle, ABodyFrozenByItsStartStepNeverMoves) {
    struct FreezeAtStart : eng::Component {
        void onStart() override {
            object().get<eng::Body2D>()->setBodyType(eng::BodyType2D::Static);
        }
    };
    eng::Engine e(test::testConfig());
    // Registered before the scene loads, so that the loader can create the component by name.
    e.registry().add<FreezeAtStart>("FreezeAtStart");
    e.scenes().loadFileNow(std::string(BRIMFUL_TEST_SCENES) + "/core/freeze_at_start.json");
    for (int i = 0; i < 3; ++i)
        e.runFrame();
    // Exact equality is meant: even a single physics step under gravity would shift the height
    // from 5.
    EXPECT_EQ(e.find("Crate")->position().y, 5.0f) << "gravity got a step before the start step";
}

TEST(LifecycleDeathTest, AServiceAddedTwiceAbortsAndInReleaseTheFirstStays) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    StepLog log;
    eng::Engine e(test::quietConfig());
    PhaseNotes& first = e.addService(std::make_unique<PhaseNotes>(log));
    // The duplicate is added in the child process only, so this engine still holds just the first
    // service when the release part begins.
    EXPECT_DEATH(e.addService(std::make_unique<PhaseNotes>(log)), "service added twice");
    test::ReleaseAsserts release;
    // In release the second service is dropped and the caller gets a reference to the first.
    EXPECT_EQ(&e.addService(std::make_unique<PhaseNotes>(log)), &first);
    EXPECT_EQ(e.findService<PhaseNotes>(), &first);
    EXPECT_TRUE(e.log().contains("service added twice"));
}
