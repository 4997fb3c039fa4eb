// Saved progress against a game killed at any moment: the game spends hints on level 1 over and
// over (each spend writes and flushes at once) and is killed with SIGKILL at many points; after
// each kill the file must open clean and hold every value the trace says was flushed.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <thread>

#include "GameProcess.h"
#include "platform/prefs/PrefStore.h"

namespace reliability {
namespace {

constexpr int kStartHints = 1000;  // each spend lowers it by one, so every flush is told apart
constexpr int kCycles = 40;        // a margin of play after the last kill point, for a busy machine
constexpr int kCycleFrames = 20;
constexpr int kKillPoints = 20;
constexpr int kAtOnce = 5;

// Keys the runs never touch; a kill must not lose them either.
const std::vector<std::pair<std::string, std::int32_t>> kKept = {
    {"1", 1}, {"2", 1}, {"Star1", 3}, {"HasBeenShowChestPanel", 1}};

struct Opened {
    std::vector<std::string> errors;
    bool backed = false;
    std::vector<std::pair<std::string, std::int32_t>> all;
};

Opened openStore(const fs::path& file) {
    Opened o;
    eng::PrefStore store;
    eng::PrefEvents ev;
    ev.error = [&](std::string_view m) { o.errors.emplace_back(m); };
    store.setEvents(ev);
    o.backed = store.open(file);
    o.all = store.all();
    store.setEvents({});
    return o;
}

void seed(const fs::path& dataDir) {
    fs::create_directories(dataDir);
    eng::PrefStore store;
    ASSERT_TRUE(store.open(dataDir / "prefs.db"));
    store.setInt("_Hint", kStartHints);
    for (auto& [k, v] : kKept)
        store.setInt(k, v);
    ASSERT_TRUE(store.flush());
}

std::vector<std::string> gameArgs(const fs::path& dir) {
    return {"--headless",
            "--scene",
            "1",
            "--host",
            "dev",
            "--frames",
            std::to_string(kCycles * kCycleFrames + 10),
            "--script",
            (dir / "s.jsonl").string(),
            "--trace",
            (dir / "t.jsonl").string(),
            "--data-dir",
            (dir / "data").string()};
}

// One run of the level per cycle: spend a hint, then restart the level.
void prepare(const fs::path& dir) {
    std::vector<Json> script;
    for (int c = 0; c < kCycles; ++c) {
        script.push_back({{"frame", c * kCycleFrames + 3}, {"click", "/Level/Canvas/HintButton"}});
        script.push_back(
            {{"frame", c * kCycleFrames + 10}, {"click", "/Level/Canvas/RestartButton"}});
    }
    writeScript(dir / "s.jsonl", script);
    seed(dir / "data");
}

std::size_t okFlushes(const std::vector<Json>& trace) {
    std::size_t n = 0;
    for (const Json& f : events(trace, "flush"))
        n += f.value("ok", false);
    return n;
}

struct KillRun {
    int point = 0;
    std::unique_ptr<TempDir> dir;
    std::unique_ptr<GameProcess> game;
    bool killed = false;
};

// Kill point k: odd ones the moment the k-th flush is asked for (inside or just after its
// transaction), even ones once the k-th flush is reported done (between writes).
bool reached(const KillRun& r) {
    auto trace = traceLines(r.dir->path / "t.jsonl");
    const std::size_t want = static_cast<std::size_t>((r.point + 1) / 2 + 1);
    return r.point % 2 ? events(trace, "flushRequest").size() >= want
                       : events(trace, "flush").size() >= want;
}

TEST(SaveKill, EveryFlushedValueSurvivesAKillAtAnyPoint) {
    // A run to the end shows what the script writes: one spend per cycle, each flushed.
    {
        TempDir ref("kill-ref");
        prepare(ref.path);
        RunResult r = runGame(gameArgs(ref.path), ref.path);
        ASSERT_EQ(r.code, 0) << r.output;
        auto trace = traceLines(ref.path / "t.jsonl");
        auto written = events(trace, "prefWritten");
        ASSERT_GE(written.size(), static_cast<std::size_t>(kKillPoints) + 2);
        for (std::size_t i = 0; i < written.size(); ++i) {
            ASSERT_EQ(written[i]["key"], "_Hint");
            ASSERT_EQ(written[i]["value"], kStartHints - 1 - static_cast<int>(i));
        }
        ASSERT_EQ(okFlushes(trace), written.size());
    }

    std::vector<KillRun> runs(kKillPoints);
    for (int i = 0; i < kKillPoints; ++i)
        runs[i].point = i + 1;
    for (int first = 0; first < kKillPoints; first += kAtOnce) {
        const int last = std::min(first + kAtOnce, kKillPoints);
        for (int i = first; i < last; ++i) {
            KillRun& r = runs[i];
            r.dir = std::make_unique<TempDir>("kill-" + std::to_string(r.point));
            prepare(r.dir->path);
            r.game =
                std::make_unique<GameProcess>(gameArgs(r.dir->path), r.dir->path / "output.txt");
            ASSERT_TRUE(r.game->started());
        }
        for (bool waiting = true; waiting;) {
            waiting = false;
            for (int i = first; i < last; ++i) {
                KillRun& r = runs[i];
                if (r.killed || !r.game->running()) continue;
                waiting = true;
                if (reached(r)) {
                    r.game->killNow();
                    r.killed = true;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        for (int i = first; i < last; ++i) {
            KillRun& r = runs[i];
            SCOPED_TRACE("kill point " + std::to_string(r.point));
            const int status = r.game->wait();
            ASSERT_TRUE(r.killed && WIFSIGNALED(status))
                << "the run ended before its kill point: " << readText(r.dir->path / "output.txt");

            const std::size_t n = okFlushes(traceLines(r.dir->path / "t.jsonl"));
            Opened o = openStore(r.dir->path / "data" / "prefs.db");
            EXPECT_TRUE(o.backed);
            EXPECT_TRUE(o.errors.empty()) << o.errors.front();
            std::map<std::string, std::int32_t> got(o.all.begin(), o.all.end());
            // The trace line of a flush follows its commit, so one more may have landed.
            const int traced = kStartHints - static_cast<int>(n);
            EXPECT_TRUE(got["_Hint"] == traced || got["_Hint"] == traced - 1)
                << "flushed " << n << " times; file holds " << got["_Hint"];
            for (auto& [k, v] : kKept)
                EXPECT_EQ(got[k], v) << k;
            EXPECT_EQ(got.size(), kKept.size() + 1);
        }
        for (int i = first; i < last; ++i)
            runs[i] = KillRun{};
    }
}

}  // namespace
}  // namespace reliability
