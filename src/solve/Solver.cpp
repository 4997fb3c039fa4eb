/*
 * Searches a level for winning strokes by playing many candidates side by side, then replays the
 * best one for the reported figures. solveLevel reads the level's shape, builds one Search and
 * hands it to runThreads or runProcesses. Both repeat the same cycle: the sampler proposes a
 * ticket, its strokes are played, and the outcome is recorded, which steers later proposals.
 * Threads share the Search under a mutex; with processes only the parent updates it, and
 * candidates and outcomes cross pipes as lines of text.
 */
#include "solve/Solver.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "app/Verify.h"
#include "solve/Search.h"

namespace solve {

namespace {

// Figures with the digits that mean something (a division keeps 0.859 from printing 0.85900001).
double rounded(double v, int digits) {
    // With 3 digits, 0.85900001 becomes 859.00001, then 859, then 0.859.
    const double scale = std::pow(10.0, digits);
    return std::round(v * scale) / scale;
}

using Clock = std::chrono::steady_clock;
// Also the longest wait in either loop, so in process mode it bounds how late a cancel is noticed.
constexpr auto kProgressEvery = std::chrono::milliseconds(250);

// The search's state, shared by the workers and the caller's thread.
struct Search {
    // A sampler generation is three plays per job but at least 12: 2 jobs give 12, 8 jobs give 24.
    Search(const LevelShape& shape, const SolveOptions& o, int jobs)
        : sampler(shape, o.seed, std::max(12, 3 * jobs)), options(o) {}

    Sampler sampler;
    // A reference, so the options must outlive the search; solveLevel keeps its own copy for that.
    const SolveOptions& options;
    // The budget counts from here, after the level's shape has been read.
    Clock::time_point start = Clock::now();
    long long plays = 0, wins = 0;
    int bestStars = 0, bestInGlass = 0;
    double firstWin = -1.0;
    double bestScore = -1.0;
    std::vector<Stroke> best;
    Outcome bestOutcome;

    // Out of time or cancelled: plays under way are cut short (a three-star win lets them end).
    bool overBudget(const std::atomic<bool>* cancel) const {
        return (cancel && cancel->load()) || elapsed() >= options.seconds;
    }
    double elapsed() const { return std::chrono::duration<double>(Clock::now() - start).count(); }
    // Asks whether to stop handing out candidates, where overBudget cuts short those being played.
    // Plays under way when maxPlays is reached still count, so with 4 jobs a limit of 100 can end
    // at 103.
    bool enough(const std::atomic<bool>* cancel) const {
        if (cancel && cancel->load()) return true;
        if (elapsed() >= options.seconds) return true;
        if (options.maxPlays > 0 && plays >= options.maxPlays) return true;
        return !options.untilBudget && bestStars == 3 && plays >= options.minPlays;
    }
    void record(const Sampler::Ticket& t, const std::vector<Stroke>& strokes, const Outcome& o) {
        // A play cut short is neither counted nor reported, as its low score would teach the
        // sampler something false.
        if (o.abandoned) return;
        ++plays;
        const double score = o.score();
        sampler.report(t, score);
        bestInGlass = std::max(bestInGlass, o.inGlass);
        if (o.won) {
            ++wins;
            bestStars = std::max(bestStars, o.stars);
            if (firstWin < 0) firstWin = elapsed();
        }
        // Strictly greater, so the earliest of equally good candidates is kept.
        if (score > bestScore) {
            bestScore = score;
            best = strokes;
            bestOutcome = o;
        }
    }
    SolveProgress progress() const {
        return {plays, wins, bestStars, bestInGlass, elapsed(), options.seconds};
    }
};

void runThreads(Search& search, const std::string& level, const LevelShape& shape, int jobs,
                const ProgressFn& progress, const std::atomic<bool>* cancel) {
    // The first play runs here, before any worker: Box2D fills its table of contact makers at
    // its first contact, unguarded, and two threads must not do that at once.
    {
        Sampler::Ticket t = search.sampler.propose();
        std::vector<Stroke> strokes = search.sampler.strokesOf(t);
        search.record(t, strokes, playCandidate(search.options.app, level, shape, strokes));
    }
    // Guards `search` and `running`. Plays run outside it, so workers hold each other up only
    // while proposing and recording.
    std::mutex m;
    std::condition_variable idle;
    int running = jobs;
    std::vector<std::thread> threads;
    for (int j = 0; j < jobs; ++j)
        threads.emplace_back([&] {
            for (;;) {
                Sampler::Ticket t;
                std::vector<Stroke> strokes;
                {
                    std::lock_guard lock(m);
                    if (search.enough(cancel)) break;
                    t = search.sampler.propose();
                    strokes = search.sampler.strokesOf(t);
                }
                // The abandon check runs without the lock. That works because overBudget reads
                // only the start time, the options and the atomic flag, none of which record
                // changes.
                Outcome o = playCandidate(search.options.app, level, shape, strokes,
                                          [&] { return search.overBudget(cancel); });
                std::lock_guard lock(m);
                search.record(t, strokes, o);
            }
            std::lock_guard lock(m);
            --running;
            idle.notify_all();
        });
    {
        std::unique_lock lock(m);
        while (running > 0) {
            // The timeout doubles as the progress tick, and a spurious wake does no harm since the
            // loop tests `running` again. The callback runs with the mutex held, so it sees
            // consistent counts but should return quickly.
            idle.wait_for(lock, kProgressEvery);
            if (progress) progress(search.progress());
        }
    }
    // A worker lowers `running` shortly before its thread ends, so the join is still needed before
    // the mutex and the condition go out of scope.
    for (auto& t : threads)
        t.join();
}

// One forked worker: reads candidates a line at a time, answers with their outcomes.
[[noreturn]] void workerProcess(int in, int out, const Search& search, const std::string& level,
                                const LevelShape& shape) {
    // A read may bring part of a line or more than one, so what follows the newline is kept for
    // the next round.
    std::string buffer;
    char chunk[4096];
    for (;;) {
        std::size_t nl;
        while ((nl = buffer.find('\n')) == std::string::npos) {
            ssize_t n = ::read(in, chunk, sizeof chunk);
            // End of input is the normal way to finish: the parent has closed its end. _exit skips
            // the exit handlers and stdio buffers inherited from the parent.
            if (n <= 0) ::_exit(0);
            buffer.append(chunk, std::size_t(n));
        }
        std::string line = buffer.substr(0, nl);
        buffer.erase(0, nl + 1);
        // The fork copied the start time and the options, so the time budget runs out here as in
        // the parent. The cancel flag is passed as null because a change in the parent's memory
        // does not reach this process.
        std::string answer =
            encodeOutcome(playCandidate(search.options.app, level, shape, decodeStrokes(line),
                                        [&] { return search.overBudget(nullptr); })) +
            "\n";
        // A write may take only part of the text, so the rest is sent from where it stopped.
        for (std::size_t done = 0; done < answer.size();) {
            ssize_t n = ::write(out, answer.data() + done, answer.size() - done);
            if (n <= 0) ::_exit(1);
            done += std::size_t(n);
        }
    }
}

// Returns false when the reader is gone; this relies on SIGPIPE being ignored, as the signal would
// otherwise end the process.
bool writeLine(int fd, const std::string& line) {
    for (std::size_t done = 0; done < line.size();) {
        ssize_t n = ::write(fd, line.data() + done, line.size() - done);
        if (n <= 0) return false;
        done += std::size_t(n);
    }
    return true;
}

// Each pass gives every idle worker a candidate, waits for answers and records those that are
// complete. Returns false only if no worker could be started; with fewer than `jobs` the search
// still runs.
bool runProcesses(Search& search, const std::string& level, const LevelShape& shape, int jobs,
                  const ProgressFn& progress, const std::atomic<bool>* cancel) {
    struct Worker {
        pid_t pid = -1;
        int to = -1, from = -1;
        std::string buffer;
        bool busy = false;
        // Ticket and strokes stay here while the worker plays, because the answer carries only the
        // outcome. That works as long as a worker has one candidate at a time.
        Sampler::Ticket ticket;
        std::vector<Stroke> strokes;
    };
    std::vector<Worker> workers(static_cast<std::size_t>(jobs));
    // A worker that died must not kill the search with SIGPIPE.
    auto oldPipe = std::signal(SIGPIPE, SIG_IGN);
    // Empties the stdio buffers before forking, so that no child holds a copy of pending text that
    // could be printed twice.
    std::fflush(nullptr);
    for (auto& w : workers) {
        int down[2], up[2];
        if (::pipe(down) != 0) break;
        if (::pipe(up) != 0) {
            ::close(down[0]);
            ::close(down[1]);
            break;
        }
        pid_t pid = ::fork();
        if (pid == 0) {
            // The child inherits the parent's ends of the earlier workers' pipes. If it kept their
            // write ends open, those workers would not see end of input when the parent closes its
            // own, and the waitpid below would hang.
            for (auto& other : workers) {
                if (other.to >= 0) ::close(other.to);
                if (other.from >= 0) ::close(other.from);
            }
            ::close(down[1]);
            ::close(up[0]);
            workerProcess(down[0], up[1], search, level, shape);
        }
        ::close(down[0]);
        ::close(up[1]);
        if (pid < 0) {
            ::close(down[1]);
            ::close(up[0]);
            break;
        }
        w.pid = pid;
        w.to = down[1];
        w.from = up[0];
    }
    // Drops the slots whose worker was never started, so the loops below meet only real processes.
    std::erase_if(workers, [](const Worker& w) { return w.pid < 0; });
    const bool any = !workers.empty();
    auto lastProgress = Clock::now();
    for (;;) {
        // Only busy workers are killed; idle ones are waiting in read and leave once their pipe is
        // closed below.
        if (cancel && cancel->load()) {
            // Workers cannot see the flag: their plays are ended with them.
            for (auto& w : workers)
                if (w.busy) ::kill(w.pid, SIGKILL);
            break;
        }
        // Once true, no new candidates go out, but the loop runs on until the busy workers have
        // answered.
        const bool stop = search.enough(cancel);
        for (auto& w : workers)
            if (!w.busy && !stop && w.to >= 0) {
                w.ticket = search.sampler.propose();
                w.strokes = search.sampler.strokesOf(w.ticket);
                w.busy = writeLine(w.to, encodeStrokes(w.strokes) + "\n");
            }
        std::vector<pollfd> fds;
        for (auto& w : workers)
            if (w.busy) fds.push_back({w.from, POLLIN, 0});
        // Nothing is being played: either the search is over or no worker could take a candidate.
        if (fds.empty()) break;
        ::poll(fds.data(), fds.size(), int(kProgressEvery.count()));
        for (auto& w : workers) {
            if (!w.busy) continue;
            // Asks each worker again without waiting, so the read below cannot block on one that
            // has nothing to say. A hang-up also counts as ready and shows as a read of 0 bytes.
            pollfd probe{w.from, POLLIN, 0};
            if (::poll(&probe, 1, 0) <= 0) continue;
            char chunk[512];
            ssize_t n = ::read(w.from, chunk, sizeof chunk);
            if (n <= 0) {  // the worker died: its candidate is lost, the others go on
                w.busy = false;
                ::close(w.to);
                // Marks the worker as unusable: it gets no more candidates, and the cleanup does
                // not close the descriptor twice.
                w.to = -1;
                continue;
            }
            w.buffer.append(chunk, std::size_t(n));
            std::size_t nl = w.buffer.find('\n');
            // Only part of the answer has come; it stays in the buffer and the worker stays busy.
            if (nl == std::string::npos) continue;
            search.record(w.ticket, w.strokes, decodeOutcome(w.buffer.substr(0, nl)));
            w.buffer.erase(0, nl + 1);
            w.busy = false;
        }
        if (progress && Clock::now() - lastProgress >= kProgressEvery) {
            progress(search.progress());
            lastProgress = Clock::now();
        }
    }
    for (auto& w : workers) {
        // Closing comes before waitpid, since end of input is what makes an idle worker exit.
        // Waiting then reaps each child, leaving no zombies in a calling program that runs on.
        if (w.to >= 0) ::close(w.to);
        ::close(w.from);
        int status = 0;
        ::waitpid(w.pid, &status, 0);
    }
    // The signal's handling belongs to the whole process, so the caller's setting is put back.
    std::signal(SIGPIPE, oldPipe);
    // A last report, so the caller ends with the final counts and not those of the latest tick.
    if (progress) progress(search.progress());
    return any;
}

}  // namespace

// `won` is set only from the replay at the end; each earlier return leaves it false. `error` tells
// why, except when the search simply found no win.
SolveResult solveLevel(const std::string& level, const SolveOptions& options,
                       const ProgressFn& progress, const std::atomic<bool>* cancel) {
    SolveResult r;
    r.level = level;
    SolveOptions o = options;
    o.app.headless = true;
    // Candidate plays must not write the screenshot; the path from `options` is used for the
    // replay alone.
    o.app.screenshot.clear();
    // hardware_concurrency may return 0 when the count is unknown, hence at least one job.
    const int jobs = o.jobs > 0 ? o.jobs : int(std::max(1u, std::thread::hardware_concurrency()));
    std::optional<LevelShape> shape = readLevelShape(o.app, level, r.error);
    if (!shape) return r;
    r.started = true;

    Search search(*shape, o, jobs);
    if (o.workers == Workers::Processes) {
        if (!runProcesses(search, level, *shape, jobs, progress, cancel)) {
            r.error = "cannot start worker processes";
            return r;
        }
    } else {
        runThreads(search, level, *shape, jobs, progress, cancel);
    }
    r.plays = search.plays;
    r.wins = search.wins;
    r.firstWinSeconds = search.firstWin;
    // Taken before the replay, so the plays per second describe the search alone.
    r.seconds = search.elapsed();
    r.playsPerSecond = r.seconds > 0 ? double(r.plays) / r.seconds : 0.0;
    r.strokes = search.best;
    r.script = strokesScript(search.best);
    r.inGlass = search.bestOutcome.inGlass;
    // Without a win there is nothing to replay, but the best attempt's strokes, script and
    // particle count are already in the result.
    if (!search.bestOutcome.won) return r;

    // The best play once more, as its script alone: what is reported is what replays.
    LevelPlay replay;
    replay.script = [&r](const GamePlayManager&, long long, int& count) {
        count = static_cast<int>(r.strokes.size());
        return r.script;
    };
    replay.framesAfterWin = 60;
    replay.screenshot = options.app.screenshot;
    LevelVerdict v = playLevel(o.app, level, replay);
    // The replay's figures replace those of the search, even when it does not win.
    r.won = v.won;
    r.stars = v.stars;
    r.inkLeft = v.inkLeft;
    r.inGlass = v.inGlass;
    r.winFrame = v.winFrame;
    if (!v.won) r.error = "the best play did not win when replayed";
    return r;
}

std::string summaryJson(const SolveResult& r) {
    nlohmann::json j;
    j["level"] = r.level;
    j["won"] = r.won;
    j["stars"] = r.stars;
    j["inkLeft"] = rounded(r.inkLeft, 3);
    j["inGlass"] = r.inGlass;
    j["winFrame"] = r.winFrame;
    // An explicit array prints as [] when there are no strokes; a default json value would print
    // as null.
    nlohmann::json strokes = nlohmann::json::array();
    for (const Stroke& s : r.strokes) {
        nlohmann::json points = nlohmann::json::array();
        for (glm::vec2 p : s.points)
            points.push_back({rounded(p.x, 4), rounded(p.y, 4)});
        // Pairs that begin with a string make an object here, while the two plain numbers of a
        // point make an array.
        strokes.push_back({{"points", points}, {"speed", rounded(s.speed, 2)}});
    }
    j["strokes"] = strokes;
    j["plays"] = r.plays;
    j["wins"] = r.wins;
    j["winsPer1000"] = rounded(r.winsPer1000(), 1);
    // No win is written as null, so that -1 is not read as a time.
    j["firstWinSeconds"] = r.firstWinSeconds < 0 ? nlohmann::json(nullptr)
                                                 : nlohmann::json(rounded(r.firstWinSeconds, 2));
    j["seconds"] = rounded(r.seconds, 2);
    j["playsPerSecond"] = rounded(r.playsPerSecond, 1);
    if (!r.error.empty()) j["error"] = r.error;
    return j.dump(1);
}

}  // namespace solve
