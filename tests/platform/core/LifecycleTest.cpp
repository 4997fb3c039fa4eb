#include <gtest/gtest.h>

#include "platform/physics2d/Body2D.h"
#include "platform/scene/SceneLoader.h"
#include "support/QuietEngine.h"
#include "support/Recorder.h"
#include "support/ReleaseAsserts.h"

using test::Recorder;
using test::StepLog;

namespace {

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
    EXPECT_EQ(log.indexOf("a:start"), 2);
    EXPECT_EQ(r.frames, 1);
}

TEST(Lifecycle, InactiveObjectGetsCreationOnlyAtFirstActivation) {
    StepLog log;  // outlives the engine, whose shutdown still records steps
    eng::Engine e;
    auto& parent = e.createObject("P");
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
    e.destroy(parent);
    EXPECT_TRUE(pref) << "deferred destruction waits for the end of the frame";
    e.runFrame();
    EXPECT_FALSE(pref);
    EXPECT_FALSE(cref) << "children go with their parent";
    EXPECT_FALSE(rref);
    EXPECT_TRUE(log.has("c:disable"));
    EXPECT_TRUE(log.has("c:destroy"));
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
        EXPECT_EQ(e.findAllOfType<Recorder>().size(), 2u) << "objects spawned mid-step live on";
    }
}

TEST(Lifecycle, LookupsSeeActiveObjectsOnly) {
    eng::Engine e;
    auto& canvas = e.createObject("Canvas");
    auto& label = e.createObject("PenPercent", &canvas);
    label.setTag("Label");
    auto& hidden = e.createObject("Hidden", &canvas);
    hidden.setTag("Label");
    hidden.setActive(false);
    EXPECT_EQ(e.find("/Canvas/PenPercent"), &label);
    EXPECT_EQ(e.find("Canvas/PenPercent"), &label);
    EXPECT_EQ(e.find("PenPercent"), &label);
    EXPECT_EQ(e.find("Hidden"), nullptr);
    EXPECT_EQ(e.find("/Canvas/Hidden"), nullptr);
    EXPECT_EQ(e.findAllWithTag("Label").size(), 1u);
    EXPECT_EQ(canvas.findChild("Hidden"), &hidden) << "child lookups see inactive children";
    EXPECT_THROW(canvas.child(2), eng::IndexError);
    EXPECT_EQ(label.path(), "/Canvas/PenPercent");
}

TEST(Placement, WorldAndLocalAgreeThroughParents) {
    eng::Engine e;
    auto& p = e.createObject("P");
    p.setPosition({1, 2, 0});
    p.setEulerAngles({0, 0, 90});
    p.setLocalScale({2, 2, 1});
    auto& c = e.createObject("C", &p);
    c.setLocalPosition({1, 0, 0});
    glm::vec3 w = c.position();
    EXPECT_NEAR(w.x, 1.0f, 1e-5f);
    EXPECT_NEAR(w.y, 4.0f, 1e-5f);
    EXPECT_NEAR(c.eulerAngles().z, 90.0f, 1e-3f);
    c.setPosition({0, 0, 0});
    EXPECT_NEAR(glm::length(c.position()), 0.0f, 1e-5f);
    c.setParent(nullptr, true);
    EXPECT_NEAR(glm::length(c.position()), 0.0f, 1e-5f);
    EXPECT_NEAR(c.localScale().x, 2.0f, 1e-5f);

    struct Case {
        glm::vec3 euler;
    };
    for (Case k : {Case{{10, 20, 30}}, Case{{0, 0, 359}}, Case{{45, 0, 0}}, Case{{0, 270, 0}}}) {
        auto& o = e.createObject("E");
        o.setEulerAngles(k.euler);
        glm::vec3 back = o.eulerAngles();
        glm::quat q1 = o.rotation();
        o.setEulerAngles(back);
        EXPECT_NEAR(std::abs(glm::dot(q1, o.rotation())), 1.0f, 1e-5f);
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
    e.registry().add<FreezeAtStart>("FreezeAtStart");
    e.scenes().loadFileNow(std::string(BRIMFUL_TEST_SCENES) + "/core/freeze_at_start.json");
    for (int i = 0; i < 3; ++i)
        e.runFrame();
    EXPECT_EQ(e.find("Crate")->position().y, 5.0f) << "gravity got a step before the start step";
}

TEST(LifecycleDeathTest, AServiceAddedTwiceAbortsAndInReleaseTheFirstStays) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    StepLog log;
    eng::Engine e(test::quietConfig());
    PhaseNotes& first = e.addService(std::make_unique<PhaseNotes>(log));
    EXPECT_DEATH(e.addService(std::make_unique<PhaseNotes>(log)), "service added twice");
    test::ReleaseAsserts release;
    EXPECT_EQ(&e.addService(std::make_unique<PhaseNotes>(log)), &first);
    EXPECT_EQ(e.findService<PhaseNotes>(), &first);
    EXPECT_TRUE(e.log().contains("service added twice"));
}
