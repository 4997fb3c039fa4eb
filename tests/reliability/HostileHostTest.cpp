// exec: hosts that try to hold the game: answers to other calls, floods of valid messages or of
// garbage, answers that come just before the time limit, a process that leaves as a daemon.
// Whatever they do, the calls of one frame together wait no longer than the call limit, a frame's
// poll stays short and its log bounded, and nothing of the host outlives it.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <thread>

#include "GameProcess.h"
#include "platform/host/ExecHost.h"
#include "support/QuietEngine.h"

namespace reliability {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto kLimit = 300ms;
// Far below what the faults cost (as long as the host writes; one limit per call), far above
// what a loaded machine adds to a limit.
constexpr auto kSlack = 700ms;

constexpr const char* kHost = R"PY(
import json, os, sys, time
mode, pidfile = sys.argv[1], sys.argv[2]
out = sys.stdout.buffer
def line(obj): out.write(json.dumps(obj).encode() + b"\n"); out.flush()
try:
    if mode == "garbage_flood":
        while True: out.write(b"y\n" * 4096)
    if mode == "message_flood":
        m = json.dumps({"type": "message", "object": "Nobody", "method": "Take"}).encode() + b"\n"
        while True: out.write(m * 512)
    if mode == "daemon":
        if os.fork() == 0:
            os.setsid()
            if os.fork() == 0:
                open(pidfile + ".tmp", "w").write(str(os.getpid()))
                os.rename(pidfile + ".tmp", pidfile)
                time.sleep(120)
            os._exit(0)
    for raw in sys.stdin.buffer:
        req = json.loads(raw)
        if "id" not in req: continue
        if mode == "other_ids":
            while True: line({"type": "reply", "id": req["id"] + 1000, "ok": True})
        if mode == "slow_answers": time.sleep(0.24)
        rep = {"type": "reply", "id": req["id"], "ok": True}
        if req["type"] == "read": rep["value"] = "VIVO"
        line(rep)
except (BrokenPipeError, ConnectionResetError):
    pass
)PY";

struct Hostile {
    const char* name;
    const char* said;  // part of an error the game must log or a call must give ("" for none)
};

const Hostile kHostiles[] = {
    {"other_ids", "no reply from the host program"},
    {"message_flood", ""},
    {"garbage_flood", "more bad lines dropped"},
    {"slow_answers", "no reply from the host program"},
    {"daemon", ""},
};

class HostileHost : public ::testing::TestWithParam<Hostile> {
  protected:
    TempDir dir{std::string("hostile-") + GetParam().name};
    eng::Engine engine{test::quietConfig()};
    std::unique_ptr<eng::ExecHost> host;

    void start() {
        std::ofstream(dir.path / "host.py") << kHost;
        // The engine's clock tells the host's frames apart, as in the game.
        host = std::make_unique<eng::ExecHost>(engine.log(),
                                               "exec python3 " + (dir.path / "host.py").string() +
                                                   " " + GetParam().name + " " +
                                                   (dir.path / "daemon.pid").string(),
                                               kLimit, "android", &engine.time());
    }
    // A frame as the bridge makes it: the clock moves on, the host is polled.
    void frame() {
        engine.runFrame();
        std::vector<eng::HostMessage> got;
        host->poll(got, 32);
    }
    // Failing is allowed; holding the game is not.
    template <class Step>
    void tryHost(Step step) {
        try {
            step();
        } catch (const eng::HostError& e) {
            errors.push_back(e.what());
        }
    }
    std::vector<std::string> errors;
    // In the log or in the error of a call.
    bool said(const std::string& text) {
        for (const std::string& e : errors)
            if (e.find(text) != std::string::npos) return true;
        return engine.log().contains(text);
    }
};

TEST_P(HostileHost, NeitherHoldsAFrameNorFloodsTheLogNorOutlivesTheGame) {
    const Hostile& h = GetParam();
    start();
    const std::string mode = h.name;

    // The boot's read and a frame of ten calls (ten loop dialogs asking for a native ad) share
    // one limit: the host cannot multiply it.
    for (int n = 0; n < 2; ++n) {
        const auto begin = Clock::now();
        tryHost([&] { (void)host->readStaticText("platformName"); });
        for (int i = 0; i < 10; ++i)
            tryHost([&] { host->call("ADShowNative", std::nullopt); });
        EXPECT_LT(Clock::now() - begin, kLimit + kSlack) << "frame " << n;
        frame();
    }

    // Frames that only poll stay short however much the host writes, and log a few lines each.
    // At least 20 of them, and until what is asked for has been said (a host on a loaded
    // machine may take a while to start).
    const auto pollStart = Clock::now();
    for (int n = 0; n < 20 || (*h.said && !said(h.said) && Clock::now() - pollStart < 5s); ++n) {
        const std::size_t before = engine.log().entries().size();
        const auto begin = Clock::now();
        frame();
        EXPECT_LT(Clock::now() - begin, kSlack) << "poll frame " << n;
        EXPECT_LE(engine.log().entries().size() - before,
                  std::size_t(eng::ExecHost::kMaxLoggedBadLinesPerFrame) + 2);
        std::this_thread::sleep_for(2ms);
    }
    if (*h.said) {
        EXPECT_TRUE(said(h.said)) << h.said;
    }

    if (mode == "daemon") {
        const fs::path pidFile = dir.path / "daemon.pid";
        for (int i = 0; i < 400 && !fs::exists(pidFile); ++i)
            std::this_thread::sleep_for(10ms);
        ASSERT_TRUE(fs::exists(pidFile));
        const pid_t daemon = std::stoi(readText(pidFile));
        ASSERT_EQ(::kill(daemon, 0), 0) << "the daemon runs while the host does";
        host.reset();
        // Adopted by init once killed, so it may linger a moment as a zombie.
        bool gone = false;
        for (int i = 0; i < 200 && !gone; ++i) {
            const std::string stat = readText("/proc/" + std::to_string(daemon) + "/stat");
            const std::size_t close = stat.rfind(')');
            gone = stat.empty() || (close != std::string::npos && stat[close + 2] == 'Z');
            if (!gone) std::this_thread::sleep_for(10ms);
        }
        EXPECT_TRUE(gone) << "the daemon outlived its host";
        if (!gone) ::kill(daemon, SIGKILL);
    }
}

INSTANTIATE_TEST_SUITE_P(Hosts, HostileHost, ::testing::ValuesIn(kHostiles),
                         [](const ::testing::TestParamInfo<Hostile>& i) {
                             return std::string(i.param.name);
                         });

}  // namespace
}  // namespace reliability
