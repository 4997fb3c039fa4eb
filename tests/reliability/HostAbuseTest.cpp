// An exec: host program that misbehaves, run through the game executable: floods, lines of
// megabytes, bytes that are no UTF-8, messages to anything but a receiver, calls it never
// answers. The game must neither crash nor freeze, and only registered receivers may be reached.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "GameProcess.h"

namespace reliability {
namespace {

// The host: answers every request properly unless it is to hang, after writing what its mode
// says. The marker message comes last, to show that the channel still works after the abuse.
constexpr const char* kHost = R"PY(
import json, os, signal, sys, time
mode = sys.argv[1]
out = sys.stdout.buffer
open(sys.argv[2], "w").write(str(os.getpid()))
def line(obj): out.write(json.dumps(obj).encode() + b"\n")
def msg(o, m, a=None):
    d = {"type": "message", "object": o, "method": m}
    if a is not None: d["arg"] = a
    line(d)
if mode == "flood":
    for _ in range(20000): msg("AdEmpty", "SetAdTagToTrue")
elif mode == "huge":
    out.write(b'{"type":"message","object":"AdEmpty","method":"SetAdTagToTrue","arg":"')
    out.write(b"x" * (6 << 20) + b'"}\n')
    out.write(b"y" * (3 << 20))  # no end of line yet: the next line ends it
    out.write(b"\n")
elif mode == "utf8":
    out.write(b'{"type":"message","object":"Ad\xffEmpty","method":"SetAdTagToTrue"}\n')
    out.write(b'{"type":"message","object":"AdEmpty","method":"SetAdTagToTrue","arg":"\xc3\x28"}\n')
    out.write(b"\xfe\xff\x00\x01 binary\r\n")
    msg("AdEmpty", "SetAdTagToTrue", "\udcff".encode("utf-8", "surrogatepass").decode("latin-1"))
elif mode == "strangers":
    msg("Nobody", "Anything")
    msg("AdEmpty", "NoSuchMethod", "x")
    msg("AdEmpty", "ADShowReward", "Reward")   # a method of the facade, not a receiver
    msg("HintButton", "Hint")                   # would spend a hint
    msg("RestartButton", "Reload")              # would reload the level
    msg("Main Camera", "onDestroy")
    line({"type": "invoke", "id": 1, "target": 0, "method": "x"})
    line({"type": "reply"})
msg("Marker", "AfterAbuse")
out.flush()
if mode == "hang":
    # Takes requests and never answers; stays until killed.
    signal.signal(signal.SIGTERM, signal.SIG_IGN)
    while True: time.sleep(1)
for raw in sys.stdin.buffer:
    req = json.loads(raw)
    if "id" not in req: continue
    rep = {"type": "reply", "id": req["id"], "ok": True}
    if req["type"] == "read":
        rep["value"] = "VIVO" if req["kind"] == "static-text" else True
    elif req["type"] in ("invoke", "get"):
        rep = {"type": "reply", "id": req["id"], "ok": False, "error": "none here"}
    line(rep)
    out.flush()
)PY";

struct Abuse {
    const char* mode;
    const char* logged;  // an error the game must log about it ("" for none asked)
};

const Abuse kAbuses[] = {
    {"flood", "messages dropped, more than 256 were waiting"},
    {"huge", "bytes; dropped"},
    {"utf8", "not a JSON object"},
    {"strangers", "unknown type \"invoke\""},
    {"hang", ""},
};

// The host answers calls only once it has written everything, marker included, so a call that
// gets its answer has read the marker first: the game waits for it (at most the call time limit),
// however fast its frames run and however slowly the host writes. A line that is no reply ends a
// call early, so the call is made on each of the first frames, more times than the host writes
// such lines. The loop dialog's call spends nothing and writes no preference.
constexpr int kWaitCalls = 6;
std::string waitForHostScript() {
    std::string lines;
    for (int f = 0; f < kWaitCalls; ++f)
        lines += R"({"frame": )" + std::to_string(f) +
                 R"(, "message": {"object": "AdEmpty", "method": "ShowLoopDialog"}})" + "\n";
    return lines;
}

TEST(HostAbuse, TheGameNeitherCrashesNorFreezesAndReachesOnlyReceivers) {
    constexpr int kFrames = 90;
    // All at once: a hanging host costs the call time limit, the others little.
    struct Run {
        std::unique_ptr<TempDir> dir;
        std::unique_ptr<GameProcess> game;
    };
    std::vector<Run> runs;
    for (const Abuse& a : kAbuses) {
        Run run{std::make_unique<TempDir>(std::string("host-") + a.mode), nullptr};
        const fs::path& d = run.dir->path;
        std::ofstream(d / "host.py") << kHost;
        std::ofstream(d / "wait.jsonl") << waitForHostScript();
        const std::string host = "exec:python3 " + (d / "host.py").string() + " " + a.mode + " " +
                                 (d / "host.pid").string();
        run.game = std::make_unique<GameProcess>(
            std::vector<std::string>{
                "--headless", "--scene", "1", "--platform", "android", "--host", host, "--frames",
                std::to_string(kFrames), "--script", (d / "wait.jsonl").string(), "--trace",
                (d / "t.jsonl").string(), "--snapshot", (d / "snap.json").string(), "--log-all",
                "--data-dir", (d / "data").string()},
            d / "output.txt");
        runs.push_back(std::move(run));
    }
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const Abuse& a = kAbuses[i];
        SCOPED_TRACE(a.mode);
        const TempDir& t = *runs[i].dir;
        const fs::path pidFile = t.path / "host.pid";
        RunResult r{runs[i].game->exitCode(), readText(t.path / "output.txt")};
        ASSERT_EQ(r.code, 0) << r.output.substr(0, 4000);
        Json snap = Json::parse(readText(t.path / "snap.json"));
        EXPECT_EQ(snap["time"]["frame"], kFrames - 1) << "every frame ran";

        auto trace = traceLines(t.path / "t.jsonl");
        std::map<long long, int> perFrame;
        bool marker = false;
        for (const Json& m : events(trace, "message")) {
            // The script's own message is no host message; a flood may still be arriving then.
            if (m["method"] == "ShowLoopDialog") continue;
            ++perFrame[m["frame"].get<long long>()];
            marker |= m["object"] == "Marker";
        }
        for (auto& [frame, n] : perFrame)
            EXPECT_LE(n, 32) << "frame " << frame;
        const std::string mode = a.mode;
        if (mode == "flood") {
            EXPECT_GT(perFrame.size(), 1u) << "a flood is spread over frames";
        } else if (mode != "hang") {
            bool waited = false;
            for (const Json& c : events(trace, "hostCall"))
                waited |= c["method"] == "ADShowNative" && c["ok"] == true;
            EXPECT_TRUE(waited) << "the call that waits for the host was answered";
            EXPECT_TRUE(marker) << "the channel works after the abuse";
        } else {
            bool timedOut = false;
            for (const Json& c : events(trace, "hostCall"))
                timedOut |= c["ok"] == false && c.value("error", "").find("no reply") == 0;
            for (const Json& c : events(trace, "hostRead"))
                timedOut |= c["ok"] == false && c.value("error", "").find("no reply") == 0;
            EXPECT_TRUE(timedOut) << "a call gave up waiting";
        }
        if (*a.logged) {
            EXPECT_NE(r.output.find(a.logged), std::string::npos);
        }

        // Nothing reached a method that is no receiver: no hint spent, no second load.
        EXPECT_TRUE(events(trace, "pref").empty());
        EXPECT_EQ(events(trace, "scene").size(), 2u) << "boot, then level 1 once";

        // The host is gone once the game is, even one that ignores its input closing.
        // A zombie is dead: only waiting for whoever adopted it to reap it.
        const std::string stat = readText("/proc/" + readText(pidFile) + "/stat");
        const std::size_t close = stat.rfind(')');
        EXPECT_TRUE(stat.empty() ||
                    (close != std::string::npos && stat.substr(close + 2, 1) == "Z"))
            << "the host lives on: " << stat;
    }
}

}  // namespace
}  // namespace reliability
