/*
 * Runs the host bridge against real child processes, mostly small shell scripts that speak a
 * protocol of one JSON object per line. Calls go out through the bridge and wait for a reply up to
 * a time limit, while messages from the child are queued and reach the Mailbox component during a
 * frame. The tests cover proper answers, children that fail in various ways, bad lines and floods.
 * What was dropped is checked through the engine's log.
 */
#include "platform/host/ExecHost.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/host/HostBridge.h"
#include "support/QuietEngine.h"

namespace {

using namespace std::chrono_literals;

class Mailbox : public eng::Component {
  public:
    std::vector<std::string> got;
    void Take(const std::string& arg) { got.push_back(arg); }
};

// A test must call start() first, since box and bridge are null until then.
struct ExecFixture : ::testing::Test {
    eng::Engine engine{test::quietConfig()};
    Mailbox* box = nullptr;
    eng::HostBridge* bridge = nullptr;

    void start(const std::string& command, std::chrono::milliseconds timeout = 2000ms) {
        engine.registry().add<Mailbox>("Mailbox").receiver("Take", &Mailbox::Take);
        box = &engine.createObject("Box").add<Mailbox>();
        eng::HostConfig c{.kind = eng::HostKind::Exec,
                          .command = command,
                          .platform = eng::RunningPlatform::Android};
        c.callTimeout = timeout;
        bridge = &eng::HostBridge::install(engine, c);
    }
    // Counts log entries that contain the text, not occurrences: an entry holding it twice still
    // adds one.
    int logged(const std::string& text) {
        int n = 0;
        for (auto& l : engine.log().entries())
            n += l.text.find(text) != std::string::npos;
        return n;
    }
};

#ifdef BRIMFUL_DEVHOST
TEST_F(ExecFixture, TheDevelopmentHostProgramAnswersCallsReadsAndRewards) {
    start(std::string(BRIMFUL_DEVHOST) +
          " --no-console --store MI --auto award --lacks ADShowQuit --facade Box");
    // Adding the same type again gives it a further receiver, which the Box component created in
    // start() answers to as well.
    engine.registry().add<Mailbox>("Mailbox").receiver("ReceiveRewardFromAndroid", &Mailbox::Take);

    EXPECT_EQ(bridge->readStaticText("platformName").value, "MI");
    EXPECT_EQ(bridge->readBool("EnableAD").value, true);
    EXPECT_FALSE(bridge->readBool("NoSuchField"));
    EXPECT_FALSE(bridge->call("ADShowQuit"));
    EXPECT_TRUE(bridge->call("ADShowBanner"));
    EXPECT_TRUE(bridge->call("ADShowReward", "Reward"));
    // The answer follows the reply, so it is there by the next frame.
    engine.runFrame();
    EXPECT_EQ(box->got, std::vector<std::string>{"Reward"});
}
#endif

TEST_F(ExecFixture, AHostThatDiesHangsOrAnswersGarbageMakesCallsFail) {
    struct Row {
        const char* name;
        const char* script;
        const char* logged;  // part of an error line that names the problem ("" for none)
    };
    // In the scripts that answer, the first read takes the hello line and the second the call,
    // whose id is 1. The closing exec sleep keeps the child alive with its output open, so those
    // rows test the bad answer and not an early exit.
    const Row rows[] = {
        {"exits", "exit 0", "host program: "},
        {"garbage", "read l; echo 'not json'; exec sleep 5", "host program line 1: not a JSON"},
        {"no ok",
         "read l; read l; echo '{\"type\":\"reply\",\"id\":1,\"ok\":\"yes\"}'; exec sleep 5", ""},
        {"hangs", "exec sleep 5", ""},
        {"refuses",
         "read l; read l; echo '{\"type\":\"reply\",\"id\":1,\"ok\":false}'; exec sleep 5", ""},
        {"missing command", "/nonexistent/host-program", "host program: "},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Each row gets its own engine and child, so a failed host cannot affect the next row.
        eng::Engine e(test::quietConfig());
        eng::HostConfig c{.kind = eng::HostKind::Exec,
                          .command = r.script,
                          .platform = eng::RunningPlatform::Android};
        // The hanging child sleeps for 5 s, so the call ends by this limit and not by the child's
        // exit.
        c.callTimeout = 300ms;
        auto& b = eng::HostBridge::install(e, c);
        eng::HostOutcome first;
        EXPECT_NO_THROW(first = b.call("ADShowReward", "Reward"));
        EXPECT_FALSE(first.ok);
        EXPECT_FALSE(first.error.empty());
        // Later calls fail too, without waiting the whole time limit again.
        eng::HostOutcome second = b.call("ADShowBanner");
        EXPECT_FALSE(second.ok);
        EXPECT_FALSE(b.readStaticText("platformName"));
        // A call that timed out marks the host as stuck, and later calls are refused with this
        // error.
        if (std::string(r.name) == "hangs") {
            EXPECT_NE(second.error.find("has not answered an earlier call"), std::string::npos);
        }
        EXPECT_NO_THROW(e.runFrame());
        if (*r.logged) {
            EXPECT_TRUE(e.log().contains(r.logged));
        }
    }
}

TEST_F(ExecFixture, OverlongAndMalformedLinesAreDroppedAndTheRestStillArrives) {
    // The script sends three lines: 70000 x characters, a message without a method, and a valid
    // message. The bare echo ends the first line; without it the second would run on from the x
    // characters.
    start(
        "read l; head -c 70000 /dev/zero | tr '\\0' x; echo; "
        "echo '{\"type\":\"message\",\"object\":\"Box\"}'; "
        "echo '{\"type\":\"message\",\"object\":\"Box\",\"method\":\"Take\",\"arg\":\"ok\"}'; "
        "exec sleep 5");
    // Poll until the child has written; each frame takes what has arrived so far.
    for (int i = 0; i < 400 && box->got.empty(); ++i) {
        engine.runFrame();
        // With 5 ms a turn, 400 turns give up after about 2 s, so a silent child fails the checks
        // below and does not hang the test.
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_EQ(box->got, std::vector<std::string>{"ok"});
    EXPECT_EQ(logged("host program line 1: longer than"), 1);
    EXPECT_EQ(logged("host program line 2: a message needs"), 1);
}

TEST_F(ExecFixture, AFloodIsKeptBoundedAndDeliveredAFewPerFrame) {
    // The messages come before the reply, so the call itself collects them all.
    start(
        "read hello; read call; i=0; while [ $i -lt 300 ]; do "
        "echo '{\"type\":\"message\",\"object\":\"Box\",\"method\":\"Take\",\"arg\":\"m\"}'; "
        "i=$((i+1)); done; echo '{\"type\":\"reply\",\"id\":1,\"ok\":true}'; exec sleep 5");
    ASSERT_TRUE(bridge->call("ADShowBanner"));
    engine.runFrame();
    EXPECT_EQ(box->got.size(), eng::HostBridge::kMaxMessagesPerFrame);
    for (int i = 0; i < 20; ++i)
        engine.runFrame();
    EXPECT_EQ(box->got.size(), eng::ExecHost::kMaxPendingMessages);
    // Of 300 messages 256 are kept, so 44 are lost, and one log entry reports them all together.
    EXPECT_EQ(logged("44 messages dropped"), 1);
}

}  // namespace
