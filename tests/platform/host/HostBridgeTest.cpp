/*
 * Tests the layer between the game and its host: option parsing, the running platform, calls and
 * field reads, and messages coming back. A call or read returns an outcome that tests as false on
 * failure, so no exception from the host reaches the caller. Messages travel the other way: the
 * bridge polls the host during a frame and passes each one to a receiver registered on the named
 * object. RecordingHost scripts the host side for the failure and delivery tests, while the
 * DevHost tests use the built-in host that answers from a table.
 */
#include "platform/host/HostBridge.h"

#include <gtest/gtest.h>

#include "platform/host/RecordingHost.h"
#include "support/QuietEngine.h"

namespace {

// A component with one receiver of each kind and one ordinary method.
class Mailbox : public eng::Component {
  public:
    std::vector<std::string> got;
    void Take(const std::string& arg) { got.push_back("Take:" + arg); }
    void Ping() { got.push_back("Ping"); }
    void Secret(const std::string& arg) { got.push_back("Secret:" + arg); }
};

// Secret is registered as a plain method, so its name is known to the registry yet a host message
// must not reach it.
void registerMailbox(eng::Registry& r) {
    r.add<Mailbox>("Mailbox")
        .receiver("Take", &Mailbox::Take)
        .receiver("Ping", &Mailbox::Ping)
        .method("Secret", &Mailbox::Secret);
}

TEST(HostOption, ParsesTheFourHostsAndRejectsTheRest) {
    struct Row {
        const char* text;
        bool ok;
        eng::HostKind kind;
        const char* command;
    };
    // Names match exactly, including case. For exec, everything after the colon is kept as the
    // command, spaces and arguments included, and a blank command is refused.
    const Row rows[] = {
        {"none", true, eng::HostKind::None, ""},
        {"dev", true, eng::HostKind::Dev, ""},
        {"dev-fail", true, eng::HostKind::DevFail, ""},
        {"exec:tools/host --store MI", true, eng::HostKind::Exec, "tools/host --store MI"},
        {"exec:", false, eng::HostKind::None, ""},
        {"exec:   ", false, eng::HostKind::None, ""},
        {"Dev", false, eng::HostKind::None, ""},
        {"", false, eng::HostKind::None, ""},
        {"devx", false, eng::HostKind::None, ""},
    };
    for (const Row& r : rows) {
        std::string error;
        auto c = eng::parseHostOption(r.text, &error);
        ASSERT_EQ(c.has_value(), r.ok) << r.text;
        if (r.ok) {
            EXPECT_EQ(c->kind, r.kind) << r.text;
            EXPECT_EQ(c->command, r.command) << r.text;
        } else {
            // The message has to name the option, so that a user can tell which argument was
            // wrong.
            EXPECT_NE(error.find("--host"), std::string::npos) << r.text;
        }
    }
}

TEST(RunningPlatform, ComesFromTheBridgeOrElseTheEngineConfig) {
    for (const char* name : {"desktop", "android", "editor-windows", "editor-linux"})
        EXPECT_STREQ(eng::runningPlatformName(*eng::parseRunningPlatform(name)), name);
    EXPECT_FALSE(eng::parseRunningPlatform("Android"));

    // With no bridge installed, the platform text in the engine config decides.
    eng::Engine bare(test::quietConfig({.platform = "editor-linux"}));
    EXPECT_TRUE(eng::runningInEditor(bare));
    EXPECT_FALSE(eng::runningOnAndroid(bare));

    eng::Engine e(test::quietConfig());
    eng::HostBridge::install(
        e, eng::HostConfig{.kind = eng::HostKind::None, .platform = eng::RunningPlatform::Android});
    // The bridge's platform is the one that counts here, although its host kind is None.
    EXPECT_TRUE(eng::runningOnAndroid(e));
    EXPECT_FALSE(eng::runningInEditor(e));
}

TEST(HostBridge, FailuresOfEveryKindComeBackAsOutcomesNeverAsExceptions) {
    eng::Engine e(test::quietConfig());
    // No bridge at all, then a bridge without an activity, then a host that throws.
    EXPECT_FALSE(eng::callHost(e, "ADShowBanner"));
    EXPECT_FALSE(eng::readHostStaticText(e, "platformName"));

    auto owned = std::make_unique<test::RecordingHost>();
    // The bridge takes ownership below, so the raw pointer is taken before the move and is valid
    // only while the bridge keeps the host.
    test::RecordingHost* host = owned.get();
    auto& bridge = eng::HostBridge::install(e, std::move(owned), eng::RunningPlatform::Android);

    host->throwEverything = true;
    eng::HostOutcome out;
    EXPECT_NO_THROW(out = bridge.call("ADShowReward", "Reward"));
    EXPECT_FALSE(out.ok);
    // The text of the host's exception is passed on unchanged as the error.
    EXPECT_EQ(out.error, "host blew up");
    EXPECT_NO_THROW(EXPECT_FALSE(bridge.readBool("EnableAD")));
    EXPECT_NO_THROW(e.runFrame());  // polling throws too
    EXPECT_TRUE(e.log().contains("reading messages failed"));

    host->throwEverything = false;
    // The host now throws an int, which a handler for std::exception alone would let through.
    host->throwForeign = true;
    EXPECT_NO_THROW(EXPECT_FALSE(bridge.call("ADShowBanner")));
    EXPECT_NO_THROW(EXPECT_FALSE(bridge.readStaticText("platformName")));

    host->throwForeign = false;
    host->lacks = {"ADShowQuit"};
    EXPECT_FALSE(bridge.call("ADShowQuit"));
    EXPECT_TRUE(bridge.call("ADShowBanner"));  // the others still work
    host->texts["platformName"] = "OPPO";
    EXPECT_EQ(bridge.readStaticText("platformName").value, "OPPO");
}

// An engine with a "Box" mailbox and a recording host whose outbox the tests fill.
struct MailboxFixture : ::testing::Test {
    eng::Engine e{test::quietConfig()};
    Mailbox* mailbox = nullptr;
    test::RecordingHost* host = nullptr;
    // The host is handed over last; its raw pointer stays behind so that tests can fill the outbox
    // between frames.
    void SetUp() override {
        registerMailbox(e.registry());
        mailbox = &e.createObject("Box").add<Mailbox>();
        auto owned = std::make_unique<test::RecordingHost>();
        host = owned.get();
        eng::HostBridge::install(e, std::move(owned), eng::RunningPlatform::Android);
    }
};

TEST_F(MailboxFixture, MessagesReachOnlyRegisteredReceiversOfExistingObjects) {
    Mailbox& box = *mailbox;

    // Only the first two arrive. Ping takes no argument, so its text is discarded. The others fail
    // in turn on a method that is no receiver, a lifecycle name, an unknown object, a path where a
    // plain name is needed, and an empty method.
    host->outbox = {{"Box", "Take", "Reward"},
                    {"Box", "Ping", "ignored"},
                    {"Box", "Secret", "x"},
                    {"Box", "onDestroy", ""},
                    {"Nobody", "Take", "x"},
                    {"/Box", "Take", "by path"},
                    {"Box", "", ""}};
    e.runFrame();
    EXPECT_EQ(box.got, (std::vector<std::string>{"Take:Reward", "Ping"}));
    int dropped = 0;
    for (auto& l : e.log().entries())
        dropped += l.text.find("host message not delivered") != std::string::npos;
    // Seven messages less two delivered leaves five, each with its own log entry.
    EXPECT_EQ(dropped, 5);
}

TEST_F(MailboxFixture, TakesABoundedNumberOfMessagesPerFrame) {
    Mailbox& box = *mailbox;
    // With 70 messages the three checks pass only for a limit from 24 to 35: two full frames must
    // not exceed 70, and three must cover it.
    for (int i = 0; i < 70; ++i)
        host->outbox.push_back({"Box", "Ping", ""});
    const std::size_t perFrame = eng::HostBridge::kMaxMessagesPerFrame;
    e.runFrame();
    EXPECT_EQ(box.got.size(), perFrame);
    e.runFrame();
    EXPECT_EQ(box.got.size(), 2 * perFrame);
    e.runFrame();
    EXPECT_EQ(box.got.size(), 70u);
}

// A table as the game fills it.
eng::DevHostTable answers() {
    eng::DevHostTable t;
    // The row gives the method asked for, the object that gets the answer and the receiver called
    // on it.
    t.replies.push_back({"ADShowReward", "AdEmpty", "ReceiveRewardFromAndroid"});
    t.flags["EnableAD"] = true;
    return t;
}

TEST(DevHost, AnswersRewardRequestsOnTheNextFrameAndOffersItsFields) {
    struct Row {
        eng::HostKind kind;
        std::string store;
        std::string expectedAnswer;
    };
    // The Dev host sends the call's own argument back as the answer, while DevFail replaces it
    // with "fail".
    const Row rows[] = {{eng::HostKind::Dev, "MI", "宝箱激励"},
                        {eng::HostKind::DevFail, "", "fail"}};
    for (const Row& r : rows) {
        eng::Engine e(test::quietConfig());
        registerMailbox(e.registry());
        eng::HostConfig config{.kind = r.kind, .platform = eng::RunningPlatform::Android};
        config.dev = answers();
        // Sends the answer to this test's mailbox object in place of the one named in the table.
        config.dev.replies[0].object = "Box";
        if (!r.store.empty()) config.dev.texts["platformName"] = r.store;
        // The reward receiver is bound to Take, so the entry carries the prefix "Take:"; the check
        // below therefore searches within it.
        e.registry().add<Mailbox>("Mailbox").receiver("ReceiveRewardFromAndroid", &Mailbox::Take);
        auto& box = e.createObject("Box").add<Mailbox>();
        auto& bridge = eng::HostBridge::install(e, config);

        EXPECT_TRUE(bridge.call("ADShowReward", "宝箱激励"));
        // The table has no reply for this method: the call is accepted but adds no message, so
        // just one arrives.
        EXPECT_TRUE(bridge.call("ADShowBanner"));
        EXPECT_TRUE(box.got.empty());  // not during the call
        e.runFrame();
        ASSERT_EQ(box.got.size(), 1u);
        EXPECT_NE(box.got[0].find(r.expectedAnswer), std::string::npos) << box.got[0];
        e.runFrame();
        EXPECT_EQ(box.got.size(), 1u);  // once

        auto store = bridge.readStaticText("platformName");
        // The DevFail row sets no store, so there the read must fail and not return an empty text.
        EXPECT_EQ(store.value.has_value(), !r.store.empty());
        if (store) {
            EXPECT_EQ(*store.value, r.store);
        }
        EXPECT_EQ(bridge.readBool("EnableAD").value, true);
        // Texts and flags are kept apart: a name given as a text cannot be read as a flag.
        EXPECT_FALSE(bridge.readBool("platformName"));
    }
}

TEST(DevHost, KnowsNoNameItsTableDoesNotGive) {
    eng::Engine e(test::quietConfig());
    e.registry().add<Mailbox>("Mailbox").receiver("ReceiveRewardFromAndroid", &Mailbox::Take);
    // The object and receiver named in answers() both exist here, so the silence comes from the
    // empty table and not from a missing addressee.
    auto& box = e.createObject("AdEmpty").add<Mailbox>();
    auto& bridge = eng::HostBridge::install(e, eng::HostConfig{.kind = eng::HostKind::Dev});
    EXPECT_TRUE(bridge.call("ADShowReward", "Reward")) << "every call is accepted";
    e.runFrame();
    e.runFrame();
    EXPECT_TRUE(box.got.empty());
    EXPECT_FALSE(bridge.readBool("EnableAD"));
    EXPECT_FALSE(bridge.readStaticText("platformName"));
}

// Asks for a reward in frame phase 1, before the messages of that frame are delivered.
class EarlyCaller : public eng::Service {
  public:
    explicit EarlyCaller(eng::Engine& e) : engine_(e) {}
    // Works once: the next input phase makes the call and clears it, so later frames send nothing.
    bool armed = false;
    void onInput() override {
        if (armed) eng::callHost(engine_, "ADShowReward", "Reward");
        armed = false;
    }

  private:
    eng::Engine& engine_;
};

TEST(DevHost, ACallEarlyInAFrameIsStillAnsweredOnlyOnTheNextFrame) {
    eng::Engine e(test::quietConfig());
    e.registry().add<Mailbox>("Mailbox").receiver("ReceiveRewardFromAndroid", &Mailbox::Take);
    auto& box = e.createObject("AdEmpty").add<Mailbox>();
    auto& caller = e.addService(std::make_unique<EarlyCaller>(e));
    eng::HostBridge::install(e, eng::HostConfig{.kind = eng::HostKind::Dev, .dev = answers()});
    e.runFrame();
    caller.armed = true;
    // The call is made before this frame delivers its messages, so an answer queued without delay
    // would already arrive here.
    e.runFrame();
    EXPECT_TRUE(box.got.empty());
    e.runFrame();
    EXPECT_EQ(box.got, std::vector<std::string>{"Take:Reward"});
}

}  // namespace
