// The privacy-policy button reaches a privacy text whether or not the host can open its own.
#include <gtest/gtest.h>

#include "platform/ui/UiEvents.h"
#include "platform/ui/UiLabel.h"
#include "progress/GameRun.h"

namespace {

using flow_test::GameRun;

// Each case plays a run of its own, clicks the button and gives the game three frames to react
// before looking at the host call, the toast and the list.
TEST(PrivacyPolicyLink, SaysWhatHappensAndFallsBackOnTheGamesOwnList) {
    struct Case {
        bool hostCan;
        const char* toast;
    };
    for (const Case& c :
         {Case{true, "正在打开隐私政策"}, Case{false, "无法打开隐私政策，请查看隐私信息"}}) {
        SCOPED_TRACE(c.hostCan ? "host opens it" : "host cannot");
        GameRun run(1);
        // A host that lacks the method must show no such call, so the count is 0 and the in-game
        // list has to appear instead.
        if (!c.hostCan) run.host->lacks.insert("YinSiZhengCe");
        eng::UiEvents::of(run.e()).click("/Canvas/PrivacyPolicyButton");
        run.frame(3);
        EXPECT_EQ(run.calls("YinSiZhengCe"), c.hostCan ? 1 : 0);
        EXPECT_EQ(run.comp<eng::UiLabel>("/Canvas/Toast/Text").text, c.toast);
        eng::Object* list = run.e().find("/ExtraInfoModule/ExtraInfoPanel");
        EXPECT_EQ(list != nullptr, !c.hostCan);
    }
}

}  // namespace
