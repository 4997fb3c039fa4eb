/*
 * Plays levels headless with scripted finger strokes and judges each by the number of particles in
 * the glass. playLevel is the core: it gives every play its own engine and data folder, steps the
 * level frame by frame and fills a LevelVerdict. runVerify feeds it the level's hint strokes and
 * expects a win; runThrowaway feeds it fixed careless strokes and expects none. Both spread their
 * plays over threads through forEachInOrder, where each play writes only its own slot of a vector
 * sized beforehand, and the printing stays on the calling thread.
 */
#include "app/Verify.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <glm/glm.hpp>
#include <mutex>
#include <sstream>
#include <thread>

#include "ads/AdEmpty.h"
#include "level/GamePlayManager.h"
#include "level/GlassFill.h"
#include "level/LevelOutcome.h"
#include "level/ParticleGenerator.h"
#include "platform/automation/Script.h"
#include "platform/core/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderService.h"
#include "platform/scene/SceneLoader.h"
#include "progress/HintScript.h"

namespace fs = std::filesystem;

namespace {

// The whole text must be a number that fits an int: "12" passes, "12a" and the empty name do not.
bool isNumber(const std::string& s) {
    int v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return !s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// A fresh preferences folder per level, so no level starts with another's progress or hints.
fs::path freshDataDir() {
    // The process id keeps two runs of the program apart and the counter keeps the plays of one
    // run apart: the first play of process 4711 gets brimful-verify-4711-0.
    static std::atomic<int> runs = 0;  // plays may run on several threads
    fs::path d = fs::temp_directory_path() /
                 ("brimful-verify-" + std::to_string(::getpid()) + "-" + std::to_string(runs++));
    std::error_code ec;
    // Clears what an earlier process with the same id may have left; setUpGame creates the folder
    // again.
    fs::remove_all(d, ec);
    return d;
}

// Degrees from b to a the short way round, 0 to 180.
float angleBetween(float a, float b) {
    // For 350 and 10 the difference is 340, which is over half a turn, so the result is 20.
    const float d = std::fmod(std::abs(a - b), 360.0f);
    return d > 180.0f ? 360.0f - d : d;
}

// The particles the taps emitted in the frame just run, the glass's count and the ink.
void countFrame(GamePlayManager& gm, const GlassFill& fill, std::vector<float>& lastSpawn,
                LevelVerdict& v) {
    // A changed spawn stamp means one new particle. lastSpawn runs parallel to waterTap, and the
    // exact comparison is right because the stored value is a plain copy of the stamp.
    for (std::size_t i = 0; i < gm.waterTap.size(); ++i) {
        eng::Object* tap = gm.waterTap[i].get();
        auto* gen = tap ? tap->get<ParticleGenerator>() : nullptr;
        if (!gen || gen->lastSpawnTime == lastSpawn[i]) continue;
        lastSpawn[i] = gen->lastSpawnTime;
        ++v.emitted;
    }
    v.inGlass = fill.trigCont;
    v.inkLeft = gm.inkLevel();
}

// Runs work(i) for every i below n, `jobs` at once; `done(i)` is called on the calling thread in
// order of i as soon as work(0..i) have finished. The first item runs alone: the physics library
// fills its table of contact makers at its first contact, unguarded.
void forEachInOrder(std::size_t n, int jobs, const std::function<void(std::size_t)>& work,
                    const std::function<void(std::size_t)>& done) {
    // work must not let an exception out: on a worker thread that would end the whole process.
    if (n == 0) return;
    work(0);
    done(0);
    std::mutex m;
    std::condition_variable finished;
    std::vector<bool> ready(n, false);
    // Item 0 is already done, so the shared counter starts at 1; each next++ hands an index to
    // exactly one worker.
    std::atomic<std::size_t> next = 1;
    std::vector<std::thread> workers;
    // At least one worker is started, or the waiting loop below would never end.
    for (int j = 0; j < std::max(jobs, 1); ++j)
        workers.emplace_back([&] {
            for (std::size_t i = next++; i < n; i = next++) {
                work(i);
                // The lock is needed even though each item has its own flag, because vector<bool>
                // packs several flags into one word. It also makes the results of work(i) visible
                // to the thread that calls done(i). The work itself runs outside the lock.
                std::lock_guard lock(m);
                ready[i] = true;
                finished.notify_all();
            }
        });
    for (std::size_t i = 1; i < n; ++i) {
        {
            std::unique_lock lock(m);
            // The condition covers an item that finished before the wait began, as well as
            // wake-ups meant for other items.
            finished.wait(lock, [&] { return ready[i]; });
        }
        done(i);
    }
    for (auto& w : workers)
        w.join();
}

// Removes the level's preferences folder however the run ends.
struct DataDirGuard {
    fs::path dir;
    ~DataDirGuard() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

}  // namespace

// The hint strokes as "draw" script lines, one after the other: each hint object with a
// HintScript, in scene order, through the world positions of its points.
std::string hintScript(const GamePlayManager& gm, long long firstFrame, int& strokes) {
    // firstFrame is the frame of the first stroke; strokes is set to the number of lines written,
    // which is 0 when no hint can be used.
    std::ostringstream s;
    // Nine significant digits are enough to bring a float back exactly.
    s.precision(9);
    long long frame = firstFrame;
    strokes = 0;
    for (const auto& ref : gm.Hint) {
        eng::Object* hint = ref.get();
        // A stroke needs two points, so a hint with fewer is passed over and not counted.
        if (!hint || !hint->get<HintScript>() || hint->childCount() < 2) continue;
        float length = 0.0f;
        s << "{\"frame\":" << frame << ",\"draw\":[";
        for (int i = 0; i < hint->childCount(); ++i) {
            glm::vec3 p = hint->child(i).position();
            // The length sets the time the finger needs, at 60 frames a second: a stroke of 1.5 s
            // takes 90 frames, and the next one starts 94 frames after this one began.
            if (i) length += glm::length(glm::vec2(p) - glm::vec2(hint->child(i - 1).position()));
            s << (i ? "," : "") << "[" << p.x << "," << p.y << "]";
        }
        s << "],\"speed\":" << kVerifyFingerSpeed << "}\n";
        // The next stroke starts a few frames after this finger is lifted.
        frame += static_cast<long long>(std::ceil(length / kVerifyFingerSpeed * 60.0f)) + 4;
        ++strokes;
    }
    return s.str();
}

// Returns early with v.started still false when the level cannot be brought up, which verdictLine
// reports as not started. The caller's options are copied; headless and the data folder are
// replaced in the copy, so a play never touches the player's own progress.
LevelVerdict playLevel(const AppOptions& base, const std::string& level, const LevelPlay& play) {
    LevelVerdict v;
    v.level = level;
    AppOptions o = base;
    o.headless = true;
    // Declared ahead of the engine and so destroyed after it: the folder goes only when the
    // preferences inside it are no longer in use.
    DataDirGuard dataDir{freshDataDir()};
    o.dataDir = dataDir.dir.string();
    eng::EngineConfig cfg;
    if (engineConfigFor(o, cfg)) return v;
    cfg.echoLog = o.logAll;
    // Statics outlive an engine: every level starts as a fresh process would.
    AdEmpty::platform = AdEmpty::platformName::VIVO;
    {
        eng::Engine engine(cfg);
        eng::RenderService* render = nullptr;
        if (setUpGame(engine, o, render)) return v;
        try {
            // Only names: a number that names no level would otherwise start some other scene
            // by its build index.
            const bool isFile = level.size() > 5 && level.substr(level.size() - 5) == ".json";
            // A level file needs no entry in the build list; startScene loads it directly.
            if (!isFile) {
                engine.scenes().loadBuildList();
                if (engine.scenes().indexOf(level) < 0) {
                    std::fprintf(stderr, "brimful: no level \"%s\" in the build list\n",
                                 level.c_str());
                    return v;
                }
            }
            if (!startScene(engine, level)) return v;
            const double dt = engine.time().fixedDeltaTime();
            const long long kBootLimit = 60LL * 60;
            // Boot frames are run without input and are not counted in v.frames. The limit is a
            // minute of game time at 60 steps a second.
            for (long long n = 0; engine.frameOriginPending(); ++n) {
                if (n >= kBootLimit) {
                    std::fprintf(stderr, "brimful: %s: the boot scene never loaded it\n",
                                 level.c_str());
                    return v;
                }
                engine.runFrame(dt);
            }
            engine.runFrame(dt);  // level frame 0: the level's start
            v.frames = 1;
            // Held as Refs because the level may leave its scene during play; the loop tests them
            // again after each frame.
            eng::Ref<GamePlayManager> gm = engine.findOfType<GamePlayManager>();
            eng::Ref<GlassFill> fill = engine.findOfType<GlassFill>();
            if (!gm || !fill) {
                std::fprintf(stderr, "brimful: %s is not a level (no GamePlayManager or glass)\n",
                             level.c_str());
                return v;
            }
            v.started = true;
            // Frame 0 has just run, so the first stroke is due at frame 2. The strokes are made
            // only now because they depend on where the level's objects stand. Without a script
            // function an empty script is parsed and the level plays untouched.
            eng::Script script = eng::Script::parse(
                play.script ? play.script(*gm, engine.time().runFrame() + 2, v.strokes) : "",
                level + " strokes");
            script.worldToScreen = [&engine](glm::vec2 w) {
                eng::Camera* cam = eng::Camera::main(engine);
                return cam ? cam->worldToScreen(glm::vec3(w, 0.0f)) : w;
            };
            // A tap emits at most one particle a frame, always stamping its spawn time.
            std::vector<float> lastSpawn;
            // The baseline for countFrame, so a stamp from before the loop is not counted as a new
            // particle. A tap without a generator still gets an entry, which keeps the indices in
            // step with waterTap.
            for (auto& tap : gm->waterTap) {
                auto* gen = tap ? tap->get<ParticleGenerator>() : nullptr;
                lastSpawn.push_back(gen ? gen->lastSpawnTime : 0.0f);
            }
            eng::Ref<eng::Object> glass = gm->Glass;
            // The pose to measure against: glassMoved and glassTurned hold the greatest distance
            // and turn from here, not the sum of all movement.
            const glm::vec2 glassAt = glass ? glm::vec2(glass->position()) : glm::vec2(0.0f);
            const float glassAngle = glass ? glass->eulerAngles().z : 0.0f;
            long long endFrame = play.frameLimit;
            // v.frames starts at 1 because frame 0 has run; inside the loop it is the index of the
            // current frame, and after a full loop the number of frames run.
            for (; v.frames < endFrame; ++v.frames) {
                // The input goes in before the step it belongs to; everything below reads the
                // state after that step.
                script.feed(engine);
                engine.runFrame(dt);
                if (!gm || !fill) break;  // the level left its scene
                if (glass && !v.won) {
                    v.glassMoved =
                        std::max(v.glassMoved, glm::length(glm::vec2(glass->position()) - glassAt));
                    v.glassTurned =
                        std::max(v.glassTurned, angleBetween(glass->eulerAngles().z, glassAngle));
                }
                if (!v.won) countFrame(*gm, *fill, lastSpawn, v);  // read at the win
                // Entered once, at the first frame with enough particles. A win at frame 400 with
                // framesAfterWin 0 sets endFrame to 401, so the loop ends right there; the min
                // keeps extra frames within the limit.
                if (!v.won && fill->trigCont >= GlassFill::kWinCount) {
                    v.won = true;
                    v.winFrame = v.frames;
                    v.stars = fill->Star;
                    endFrame = std::min(play.frameLimit, v.frames + 1 + play.framesAfterWin);
                }
                if (play.watch && !play.watch(engine, v)) {
                    // break skips the loop's own increment, so the frame just run is counted by
                    // hand.
                    ++v.frames;
                    break;
                }
            }
            // Taken while the engine still stands. A picture that cannot be written is only
            // reported; the verdict is not changed by it.
            if (!play.screenshot.empty() && render && !render->saveScreenshot(play.screenshot))
                std::fprintf(stderr, "brimful: cannot write the screenshot %s\n",
                             play.screenshot.c_str());
        } catch (const std::exception& e) {
            std::fprintf(stderr, "brimful: %s: %s\n", level.c_str(), e.what());
            // An error takes back a win but leaves started as it was, so a level that broke during
            // play is reported as not won.
            v.won = false;
        }
    }
    return v;
}

// Plays the level with its own hint strokes for at most kVerifyFrames. No frames follow a win, so
// the picture shows the winning frame; an empty picture path takes none.
LevelVerdict verifyLevel(const AppOptions& options, const std::string& level,
                         const std::string& picture) {
    LevelPlay play;
    play.screenshot = picture;
    play.framesAfterWin = 0;
    play.script = [](const GamePlayManager& gm, long long firstFrame, int& strokes) {
        return hintScript(gm, firstFrame, strokes);
    };
    play.frameLimit = kVerifyFrames;
    return playLevel(options, level, play);
}

std::string verdictLine(const LevelVerdict& v) {
    // snprintf cuts a longer line at this size and still ends it properly.
    char line[320];
    if (!v.started)
        std::snprintf(line, sizeof line, "level %s: FAILED, could not be started", v.level.c_str());
    else if (v.won)
        std::snprintf(line, sizeof line,
                      "level %s: won at frame %lld, %d stars, ink left %d %%, %d particles "
                      "emitted, %d hint stroke%s, glass moved %.3f, turned %.1f°",
                      v.level.c_str(), v.winFrame, v.stars,
                      static_cast<int>(std::floor(v.inkLeft * 100.0f)), v.emitted, v.strokes,
                      v.strokes == 1 ? "" : "s", double(v.glassMoved), double(v.glassTurned));
    else
        std::snprintf(line, sizeof line,
                      "level %s: FAILED, not won in %lld frames (%d particles in the glass), ink "
                      "left %d %%, %d particles emitted, %d hint stroke%s, glass moved %.3f, "
                      "turned %.1f°",
                      v.level.c_str(), v.frames, v.inGlass,
                      static_cast<int>(std::floor(v.inkLeft * 100.0f)), v.emitted, v.strokes,
                      v.strokes == 1 ? "" : "s", double(v.glassMoved), double(v.glassTurned));
    return line;
}

// Appends the build list's numbered names in list order, using an engine without services just to
// read the list. A return other than 0 is the exit code, with the reason already printed.
int numberedLevels(const AppOptions& options, std::vector<std::string>& levels) {
    eng::EngineConfig cfg;
    if (int code = engineConfigFor(options, cfg)) return code;
    cfg.echoLog = false;
    eng::Engine engine(cfg);
    engine.scenes().loadBuildList();
    for (const std::string& name : engine.scenes().buildList())
        if (isNumber(name)) levels.push_back(name);
    if (levels.empty()) {
        std::fprintf(stderr, "brimful: the build list names no level\n");
        return 2;
    }
    return 0;
}

int runVerify(const AppOptions& options, const std::vector<std::string>& requested, int jobs,
              const std::string& picturesDir) {
    std::vector<std::string> levels = requested;
    if (levels.empty())
        if (int code = numberedLevels(options, levels)) return code;
    if (!picturesDir.empty()) {
        std::error_code ec;
        // An existing folder is no error here. Checking before the plays saves a long run whose
        // pictures could not be stored.
        fs::create_directories(picturesDir, ec);
        if (ec) {
            std::fprintf(stderr, "brimful: cannot make the folder %s: %s\n", picturesDir.c_str(),
                         ec.message().c_str());
            return 2;
        }
    }
    // Sized once before the threads start, so each can write its own element without a lock and no
    // element moves.
    std::vector<LevelVerdict> verdicts(levels.size());
    // Changed only in the done callback, which runs on the calling thread, so plain ints will do.
    int passed = 0, failed = 0;
    forEachInOrder(
        levels.size(), jobs,
        [&](std::size_t i) {
            std::string picture;
            // The picture is named after the level without folder or extension: both
            // "levels/12.json" and "12" give 12.png.
            if (!picturesDir.empty())
                picture = (fs::path(picturesDir) / (fs::path(levels[i]).stem().string() + ".png"))
                              .string();
            verdicts[i] = verifyLevel(options, levels[i], picture);
        },
        [&](std::size_t i) {
            std::printf("%s\n", verdictLine(verdicts[i]).c_str());
            // Flushed line by line, so progress shows at once even when the output goes to a pipe.
            std::fflush(stdout);
            (verdicts[i].won ? passed : failed)++;
        });
    std::printf("%d passed, %d failed\n", passed, failed);
    return failed ? 1 : 0;
}

// ---- Throwaway strokes ----------------------------------------------------------------------

namespace {

// Inside the part of the field a finger may draw in: clear of the bars at the top and of the
// screen's edges.
glm::vec2 onField(glm::vec2 p) {
    // A point at (3, 2.9) becomes (2.75, 2); points inside the bounds are unchanged.
    return {std::clamp(p.x, -2.75f, 2.75f), std::clamp(p.y, -4.75f, 2.0f)};
}

// Where a throwaway stroke is placed: the first water tap (else the first tap) and the glass.
bool placesOf(const GamePlayManager& gm, glm::vec2& tap, glm::vec2& glass) {
    // The first tap with a generator is kept as the fallback; the first one giving water replaces
    // it and ends the search.
    const eng::Object* chosen = nullptr;
    for (const auto& ref : gm.waterTap) {
        const eng::Object* t = ref.get();
        auto* gen = t ? t->get<ParticleGenerator>() : nullptr;
        if (!gen) continue;
        if (!chosen) chosen = t;
        if (gen->particlesState == DynamicParticle::STATES::WATER) {
            chosen = t;
            break;
        }
    }
    const eng::Object* g = gm.Glass.get();
    // tap and glass are left unset on failure, so the caller must look at the result before using
    // them.
    if (!chosen || !g) return false;
    tap = glm::vec2(chosen->position());
    glass = glm::vec2(g->position());
    return true;
}

// One script line in the form hintScript writes, with the same finger speed.
std::string drawLine(long long frame, const std::vector<glm::vec2>& points) {
    std::ostringstream s;
    s.precision(6);
    s << "{\"frame\":" << frame << ",\"draw\":[";
    for (std::size_t i = 0; i < points.size(); ++i)
        s << (i ? "," : "") << "[" << points[i].x << "," << points[i].y << "]";
    s << "],\"speed\":" << kVerifyFingerSpeed << "}\n";
    return s.str();
}

}  // namespace

// The list is built at the first call and then shared; C++ makes that first construction happen
// once even with several threads. Its order matters to runThrowaway, which refers to strokes by
// index and settles ties in favour of the earlier one.
const std::vector<ThrowawayStroke>& throwawayStrokes() {
    using Points = std::vector<glm::vec2>;
    static const std::vector<ThrowawayStroke> strokes = {
        {"a dab in the top-left corner",
         [](glm::vec2, glm::vec2) {
             return Points{{-2.75f, 2.0f}, {-2.6f, 2.0f}};
         }},
        {"a dab in the top-right corner",
         [](glm::vec2, glm::vec2) {
             return Points{{2.6f, 2.0f}, {2.75f, 2.0f}};
         }},
        {"a dab on the floor",
         [](glm::vec2, glm::vec2) {
             return Points{{-0.1f, -4.7f}, {0.05f, -4.7f}};
         }},
        {"a flat line under the tap",
         [](glm::vec2 tap, glm::vec2) {
             // Runs from 0.6 left to 0.6 right of the tap, 0.5 below it. For a tap at (0, 3) the
             // height of 2.5 is outside the field, so the line lies at 2.
             return Points{onField(tap + glm::vec2(-0.6f, -0.5f)),
                           onField(tap + glm::vec2(0.6f, -0.5f))};
         }},
        // The glass's mouth is 0.95 above its root.
        {"a straight line from the tap into the glass",
         [](glm::vec2 tap, glm::vec2 glass) {
             // Ends 1.2 above the glass's root and so 0.25 above its mouth, unless the field's
             // bounds move the point.
             return Points{onField(tap + glm::vec2(0.0f, -0.4f)),
                           onField(glass + glm::vec2(0.0f, 1.2f))};
         }},
    };
    return strokes;
}

// Tries every throwaway stroke on every level, each in a play of its own. Here a win is the bad
// outcome: the exit code is 1 if some level was won this way or could not be started.
int runThrowaway(const AppOptions& options, const std::vector<std::string>& requested, int jobs) {
    std::vector<std::string> levels = requested;
    if (levels.empty())
        if (int code = numberedLevels(options, levels)) return code;
    const auto& strokes = throwawayStrokes();
    struct Play {
        std::size_t level, stroke;
        LevelVerdict verdict;
    };
    // Filled completely before the threads start, so the references handed to playOne stay valid.
    // With five strokes, level 2 of the list (counted from 0) owns entries 10 to 14.
    std::vector<Play> plays;
    for (std::size_t l = 0; l < levels.size(); ++l)
        for (std::size_t s = 0; s < strokes.size(); ++s)
            plays.push_back({l, s, {}});

    // Writes only p's own verdict; options, levels and strokes are shared between the threads and
    // only read.
    auto playOne = [&](Play& p) {
        LevelPlay play;
        play.script = [&](const GamePlayManager& gm, long long firstFrame, int& count) {
            glm::vec2 tap, glass;
            // A level without a usable tap or glass gets an empty script and a count of 0, so it
            // is played with no stroke at all.
            count = 0;
            if (!placesOf(gm, tap, glass)) return std::string();
            count = 1;
            return drawLine(firstFrame, strokes[p.stroke].points(tap, glass));
        };
        play.frameLimit = kVerifyFrames;
        // Once the level is lost it cannot be won any more.
        play.watch = [](eng::Engine& engine, const LevelVerdict&) {
            eng::Ref<LevelOutcome> outcome = engine.findOfType<LevelOutcome>();
            // Returning false ends the play. A level with no LevelOutcome is played on to the win
            // or the frame limit.
            return !(outcome && outcome->failed);
        };
        p.verdict = playLevel(options, levels[p.level], play);
    };
    // Nothing is printed as plays finish, because a level's report needs the verdicts of all its
    // strokes.
    forEachInOrder(
        plays.size(), jobs, [&](std::size_t i) { playOne(plays[i]); }, [](std::size_t) {});

    // One report per level, in order: every stroke that won it, else the closest miss.
    int wonBy = 0, broken = 0;
    for (std::size_t l = 0; l < levels.size(); ++l) {
        const Play* closest = nullptr;
        bool started = true, won = false;
        for (const Play& p : plays) {
            if (p.level != l) continue;
            const LevelVerdict& v = p.verdict;
            // One play that did not start is enough to count the whole level as not started.
            started = started && v.started;
            if (v.won) {
                std::printf("level %s: WON by %s, at frame %lld\n", v.level.c_str(),
                            strokes[p.stroke].name, v.winFrame);
                won = true;
            }
            // The first play is taken whatever its count; after that only a higher count replaces
            // it, so the earlier stroke stays on a tie.
            if (!closest || v.inGlass > closest->verdict.inGlass) closest = &p;
        }
        // Not started comes before won, so each level adds to at most one of the two counts.
        if (!started) {
            std::printf("level %s: FAILED, could not be started\n", levels[l].c_str());
            ++broken;
        } else if (won) {
            ++wonBy;
        } else if (closest) {
            std::printf(
                "level %s: not won by a throwaway stroke (at most %d particles in the "
                "glass, by %s)\n",
                levels[l].c_str(), closest->verdict.inGlass, strokes[closest->stroke].name);
        }
        std::fflush(stdout);
    }
    std::printf("%zu levels, %d won by a throwaway stroke, %d could not be started\n",
                levels.size(), wonBy, broken);
    return wonBy || broken ? 1 : 0;
}
