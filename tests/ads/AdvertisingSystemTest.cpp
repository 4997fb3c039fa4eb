/*
 * Checks the ad operations against one table that pairs each of them with its log line, host
 * method and argument. The same rows run twice: once with a recording host, where the log line
 * must come before a single host call, and once with no bridge or a host that throws, where the
 * operation must still return normally. A new operation needs only a new row to be covered by both
 * tests. Each row clears the log before it runs, and the recording test clears the calls too, so
 * rows do not depend on their order.
 */
#include "ads/AdvertisingSystem.h"

#include "ads/FacadeFixture.h"

namespace {

struct Row {
    const char* name;
    std::function<void(eng::Engine&, AdEmpty&)> run;
    // Kept apart from the operation's name because the two can differ: ADShowMoreExciting calls
    // "MoreExciting".
    const char* hostMethod;
    // Empty means that the host method is called without an argument, which is not the same as an
    // empty string.
    std::optional<std::string> arg;
    std::optional<std::string> logLine;  // nothing: the operation writes none
};

std::vector<Row> callTable() {
    using AS = AdvertisingSystem;
    // Gives a static operation the signature of run and ignores the facade. The returned lambda
    // holds a copy of the function pointer, so it stays valid after callTable returns.
    auto op = [](bool (*fn)(eng::Engine&)) { return [fn](eng::Engine& e, AdEmpty&) { fn(e); }; };
    // The same for member functions of the facade; here the engine argument is ignored.
    auto facade = [](void (AdEmpty::*fn)()) {
        return [fn](eng::Engine&, AdEmpty& f) { (f.*fn)(); };
    };
    // Names are compared exactly, so differences count: SignoutOnlyAccount calls
    // "SignOutOnlyAccount" with a capital O, and Btn_CloseNativeAd calls "DestroyNativeAd" but
    // logs "CloseNativeAd".
    return {
        {"ADShowKaiPing", op(&AS::ADShowKaiPing), "ADShowKaiPing", {}, "ADShowKaiPing"},
        {"ADShowBanner", op(&AS::ADShowBanner), "ADShowBanner", {}, "ADShowBanner"},
        {"ADShowReward", [](eng::Engine& e, AdEmpty&) { AS::ADShowReward(e, "宝箱激励"); },
         "ADShowReward", "宝箱激励", "ADShowReward:宝箱激励"},
        {"ADShowNative", op(&AS::ADShowNative), "ADShowNative", {}, "ADShowNative"},
        {"ADShowNative_IntervalTime",
         op(&AS::ADShowNative_IntervalTime),
         "ADShowNative_IntervalTime",
         {},
         "ADShowNative_IntervalTime"},
        {"ADShowNative_IntervalNumber",
         op(&AS::ADShowNative_IntervalNumber),
         "ADShowNative_IntervalNumber",
         {},
         "ADShowNative_IntervalNumber"},
        {"ADShowChaPing", op(&AS::ADShowChaPing), "ADShowChaPing", {}, "ADShowChaPing"},
        {"ADShowQuit", op(&AS::ADShowQuit), "ADShowQuit", {}, {}},
        {"ADShowMoreExciting",
         op(&AS::ADShowMoreExciting),
         "MoreExciting",
         {},
         "ADShowMoreExciting"},
        {"ADShowMobileType", op(&AS::ADShowMobileType), "ADShowMobileType", {}, "ADShowMobileType"},
        {"YinSiZhengCe", op(&AS::YinSiZhengCe), "YinSiZhengCe", {}, "YinSiZhengCe"},
        {"CloseAD", op(&AS::CloseAD), "CloseAD", {}, {}},
        {"OpenAD", op(&AS::OpenAD), "OpenAD", {}, {}},
        {"SignoutOnlyAccount", facade(&AdEmpty::SignoutOnlyAccount), "SignOutOnlyAccount", {}, {}},
        {"Btn_DisableShowBanner",
         facade(&AdEmpty::Btn_DisableShowBanner),
         "DisableShowBanner",
         {},
         "DisableShowBanner"},
        {"Btn_EnableShowBanner",
         facade(&AdEmpty::Btn_EnableShowBanner),
         "EnableShowBanner",
         {},
         "EnableShowBanner"},
        {"Btn_CloseNativeAd",
         facade(&AdEmpty::Btn_CloseNativeAd),
         "DestroyNativeAd",
         {},
         "CloseNativeAd"},
    };
}

class CallTable : public test::FacadeFixture {};

TEST_F(CallTable, EveryOperationWritesItsLogLineFirstThenCallsItsHostMethod) {
    installHost();
    AdEmpty& f = makeFacade();
    for (const Row& r : callTable()) {
        SCOPED_TRACE(r.name);
        host->calls.clear();
        engine.log().clearEntries();
        r.run(engine, f);
        // Must stop the test when it fails, as the lines below read calls[0].
        ASSERT_EQ(host->calls.size(), 1u);
        EXPECT_EQ(host->calls[0].method, r.hostMethod);
        EXPECT_EQ(host->calls[0].arg, r.arg);
        if (r.logLine) {
            // The host notes how many log lines exist at the moment it is called. With the log
            // cleared above, 1 means that the line was already there; 0 would mean it came after
            // the call.
            ASSERT_EQ(host->calls[0].logLinesBefore, 1u);  // written before the call
            EXPECT_EQ(engine.log().entries()[0].text, *r.logLine);
        } else {
            EXPECT_EQ(engine.log().entries().size(), 0u);
        }
    }
}

TEST_F(CallTable, OffTheDeviceEveryOperationLogsAndGoesOnWithoutError) {
    // No bridge at all, and a bridge whose host throws from everything.
    AdEmpty& f = makeFacade();
    // Round 0 runs before any bridge is installed; round 1 adds a host that throws, so the
    // exception has to be caught before it reaches the caller.
    for (int round = 0; round < 2; ++round) {
        if (round == 1) {
            installHost();
            host->throwEverything = true;
        }
        for (const Row& r : callTable()) {
            SCOPED_TRACE(r.name);
            engine.log().clearEntries();
            EXPECT_NO_THROW(r.run(engine, f));
            if (r.logLine) {
                EXPECT_TRUE(engine.log().contains(*r.logLine));
            }
        }
    }
}

}  // namespace
