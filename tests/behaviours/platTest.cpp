/*
 * Checks a component that leaves its object active when the host reports the store "OPPO" and
 * deactivates it for another name, an empty one or no host at all. A test installs the host, makes
 * the facade and only then adds the component and runs a frame, so the store name is in place when
 * the decision falls. The outcome is read twice: from the object's own active flag, and from the
 * number of matching debug lines in the engine's log. That count also shows whether the decision
 * was taken once, repeatedly or not yet.
 */
#include "behaviours/plat.h"

#include <gtest/gtest.h>

#include "ads/FacadeFixture.h"

namespace {

class platTest : public test::FacadeFixture {
  protected:
    int linesWith(const std::string& text) {
        int n = 0;
        // The comparison yields 0 or 1 and is added to the count. The text must match in full, and
        // lines of other log levels are left out.
        for (const auto& l : engine.log().entries())
            n += l.level == eng::LogLevel::Debug && l.text == text;
        return n;
    }
};

struct StoreCase {
    const char* store;  // the host's "platformName"; empty: never reported
    bool shown;
};

class platStore : public platTest, public ::testing::WithParamInterface<StoreCase> {};

TEST_P(platStore, ObjectStaysOnlyInOppoBuilds) {
    installHost(eng::RunningPlatform::Android, GetParam().store);
    makeFacade();
    eng::Object& gated = engine.createObject("OppoOnly");
    gated.add<plat>();
    engine.runFrame();
    const bool shown = GetParam().shown;
    EXPECT_EQ(gated.activeSelf(), shown);
    // The line is written on hiding only: once for a hidden object, not at all for one that stays.
    EXPECT_EQ(linesWith("成功设置"), shown ? 0 : 1);
    EXPECT_EQ(linesWith("获取不到游戏对象"), 0);
    engine.runFrame();
    EXPECT_EQ(gated.activeSelf(), shown);  // decided once
}

INSTANTIATE_TEST_SUITE_P(Stores, platStore,
                         ::testing::Values(StoreCase{"OPPO", true}, StoreCase{"MI", false},
                                           StoreCase{"VIVO", false}, StoreCase{"", false}),
                         [](const auto& info) {
                             // GoogleTest refuses an empty test name, so the case with the empty
                             // store gets a spelled-out one.
                             return std::string(*info.param.store ? info.param.store
                                                                  : "NeverReported");
                         });

TEST_F(platTest, InactiveObjectDecidesWhenFirstShown) {
    installHost(eng::RunningPlatform::Android, "MI");
    makeFacade();
    eng::Object& gated = engine.createObject("OppoOnly");
    gated.setActive(false);
    gated.add<plat>();
    // While the object is inactive the component must not decide, however many frames pass; a log
    // line here would mean it had run early.
    for (int i = 0; i < 5; ++i)
        engine.runFrame();
    EXPECT_EQ(linesWith("成功设置"), 0);

    gated.setActive(true);
    // The first active frame takes the postponed decision, and the object goes straight back to
    // inactive.
    engine.runFrame();
    EXPECT_FALSE(gated.activeSelf());
    EXPECT_EQ(linesWith("成功设置"), 1);
}

TEST_F(platTest, WithoutAFacadeTheBuildCountsAsUnreported) {
    eng::Object& gated = engine.createObject("OppoOnly");
    gated.add<plat>();
    engine.runFrame();
    EXPECT_FALSE(gated.activeSelf());
    EXPECT_EQ(linesWith("成功设置"), 1);
}

}  // namespace
