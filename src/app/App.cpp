/*
 * Turns the options into a configured engine, installs the services, loads the first scene and
 * runs frames until the window closes, the game asks to quit or the run's bound is reached. The
 * order is fixed: engineConfigFor, then the engine, setUpGame, startScene and the loop, with the
 * requested output files finished after it. Each helper prints its own reason on stderr, so
 * callers only pass the failure on. runApp returns 0 for success, 1 when rendering cannot be set
 * up, 2 for a bad option, scene or file, and 3 when the boot scene never hands over.
 */
#include "app/App.h"
#include "ads/AdvertisingSystem.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "game/GameTypes.h"
#include "level/LiquidFlow.h"
#include "level/LostDrops.h"
#include "platform/audio/AudioService.h"
#include "platform/automation/InputRecorder.h"
#include "platform/automation/Script.h"
#include "platform/automation/Snapshot.h"
#include "platform/automation/TimingReport.h"
#include "platform/core/Engine.h"
#include "platform/host/HostBridge.h"
#include "platform/physics2d/Physics2D.h"
#include "platform/prefs/Preferences.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderService.h"
#include "platform/scene/SceneLoader.h"
#include "platform/ui/UiEvents.h"
#include "platform/world3d/World3D.h"

namespace fs = std::filesystem;

namespace {

// Both halves must be read to their last character: "540x960" passes, "540x960p" and "540x" do
// not. from_chars accepts a minus sign, hence the test for sizes above 0. On failure w and h may
// already have been written, so the caller must not use them.
bool parseScreen(const std::string& text, int& w, int& h) {
    auto x = text.find('x');
    if (x == std::string::npos) return false;
    auto a = std::from_chars(text.data(), text.data() + x, w);
    auto b = std::from_chars(text.data() + x + 1, text.data() + text.size(), h);
    return a.ec == std::errc() && b.ec == std::errc() && a.ptr == text.data() + x &&
           b.ptr == text.data() + text.size() && w > 0 && h > 0 && w <= 16384 && h <= 16384;
}

// True only for text that is wholly a number fitting an int, so startScene's std::stoi on the same
// text cannot throw. A minus sign is accepted; the range check there refuses the negative index.
bool isInteger(const std::string& s) {
    int v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return !s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size();
}

}  // namespace

std::string windowTitleFor(const std::string& scene) {
    // Levels are named by their number; every other screen shows the game's name alone.
    const bool level = !scene.empty() && scene.find_first_not_of("0123456789") == std::string::npos;
    return level ? "杯满满 - 关卡 " + scene : "杯满满";
}

bool startScene(eng::Engine& engine, const std::string& scene) {
    auto& scenes = engine.scenes();
    // The size test wants at least one character before the extension. A scene file is loaded by
    // itself and skips the build list and the boot scene.
    bool isFile = scene.size() > 5 && scene.substr(scene.size() - 5) == ".json";
    if (isFile) {
        scenes.loadFileNow(scene);
        return true;
    }
    scenes.loadBuildList();
    if (scenes.buildList().empty()) {
        std::fprintf(stderr, "brimful: the build list is empty; nothing to run\n");
        return false;
    }
    if (!scene.empty()) {
        // Level names are numbers too: a name of the build list wins over an index.
        int index = scenes.indexOf(scene);
        // Only a name the list does not hold is tried as an index: "12" means the scene named 12
        // if there is one, else entry 12 of the list.
        if (index < 0 && isInteger(scene)) index = std::stoi(scene);
        if (index < 0 || index >= static_cast<int>(scenes.buildList().size())) {
            std::fprintf(stderr, "brimful: no scene \"%s\" in the build list\n", scene.c_str());
            return false;
        }
        // Entry 0 is the boot scene, which is loaded below in any case. Another index is only
        // noted as the start scene, and frame counting waits until the boot scene has handed over
        // to it.
        if (index != 0) {
            scenes.setStartScene(index);
            engine.setFrameOriginPending(true);  // boot frames count negative
        }
    }
    scenes.loadNow(0);
    return true;
}

int engineConfigFor(const AppOptions& o, eng::EngineConfig& cfg) {
    cfg.headless = o.headless;
    cfg.logAll = o.logAll;
    cfg.echoDebug = o.logAll || o.verbose;
    cfg.seed = o.seed;
    cfg.platform = o.platform;
    // An empty folder option leaves the configuration's own default in place.
    if (!o.assetsDir.empty()) cfg.assetsDir = o.assetsDir;
    if (!o.dataDir.empty()) cfg.dataDir = o.dataDir;
    if (!parseScreen(o.screen, cfg.screen.width, cfg.screen.height)) {
        std::fprintf(stderr, "brimful: --screen wants WxH, such as 540x960\n");
        return 2;
    }
    eng::parseOrientation(o.orientation, cfg.screen.orientation);
    return 0;
}

// Order matters here: the types come before any scene that could use them, the data folder before
// the preferences file inside it, and the renderer before the UI that connects to it. render is
// set only once the renderer is installed, so a caller may use it only after a return of 0.
int setUpGame(eng::Engine& engine, const AppOptions& o, eng::RenderService*& render) {
    registerGameTypes(engine.registry());
    std::error_code ec;
    fs::create_directories(engine.dataDir(), ec);
    engine.addService(std::make_unique<eng::Preferences>(engine, engine.dataDir() / "prefs.db"));
    try {
        eng::WindowOptions window;
        window.width = engine.screen().width;
        window.height = engine.screen().height;
        render = &eng::RenderService::install(
            engine, o.headless ? eng::RenderMode::Headless : eng::RenderMode::Window, window);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "brimful: cannot open a window (%s); try --headless\n", e.what());
        return 1;
    }
    eng::AudioService::install(engine, !o.headless);
    // Installed up front: a service added lazily inside another service's hook would change
    // the list being walked.
    eng::Physics2D::install(engine);
    eng::World3D::install(engine);
    eng::UiEvents& ui = eng::UiEvents::of(engine);
    ui.connect(*render);
    // Both conversions look up the main camera at each call, because a scene change can replace
    // it. With no camera the coordinates pass through unchanged, dropping z one way and setting it
    // to 0 the other.
    ui.setWorldView({[&engine](glm::vec3 w) {
                         eng::Camera* cam = eng::Camera::main(engine);
                         return cam ? cam->worldToScreen(w) : glm::vec2(w);
                     },
                     [&engine](glm::vec2 p) {
                         eng::Camera* cam = eng::Camera::main(engine);
                         return cam ? cam->screenToWorld(p) : glm::vec3(p, 0.0f);
                     }});

    // The facade reads the host's fields when it is created, so the bridge comes before any scene.
    std::string hostError;
    auto host = eng::parseHostOption(o.host, &hostError);
    auto platform = eng::parseRunningPlatform(o.platform);
    // The host is judged first: its parser's message is printed if it failed, and only a good host
    // leaves --platform as the culprit.
    if (!host || !platform) {
        std::fprintf(stderr, "brimful: %s\n", host ? "bad --platform" : hostError.c_str());
        return 2;
    }
    host->dev = AdvertisingSystem::devHostTable(o.hostStore);
    host->packages = o.hostPackages;
    host->platform = *platform;
    eng::HostBridge::install(engine, *host);
    return 0;
}

int runApp(const AppOptions& o) {
    eng::EngineConfig cfg;
    if (int code = engineConfigFor(o, cfg)) return code;

    // Parsed before the engine exists, so a bad script ends the run before any window opens.
    std::optional<eng::Script> script;
    if (!o.script.empty()) {
        try {
            script = eng::Script::load(o.script);
        } catch (const eng::DataError& e) {
            std::fprintf(stderr, "brimful: %s\n", e.what());
            return 2;
        }
    }

    eng::Engine engine(cfg);
    // Opened ahead of setUpGame, so an unwritable path is reported before the services are
    // installed.
    if (!o.trace.empty() && !engine.trace().open(o.trace)) {
        std::fprintf(stderr, "brimful: cannot write the trace %s\n", o.trace.c_str());
        return 2;
    }
    eng::RenderService* render = nullptr;
    if (int code = setUpGame(engine, o, render)) return code;
    if (script) {
        eng::UiEvents& ui = eng::UiEvents::of(engine);
        // Script strokes are given in world positions; the camera is looked up per point, as it
        // can change with the scene.
        script->worldToScreen = [&engine](glm::vec2 w) {
            eng::Camera* cam = eng::Camera::main(engine);
            return cam ? cam->worldToScreen(glm::vec3(w, 0.0f)) : w;
        };
        // The UI throws for a path that names no object; the script gets false instead and the run
        // goes on.
        script->click = [&ui](const std::string& path) {
            try {
                ui.click(path);
                return true;
            } catch (const eng::MissingObjectError&) {
                return false;
            }
        };
    }

    std::unique_ptr<eng::InputRecorder> recorder;
    if (!o.record.empty()) {
        recorder = std::make_unique<eng::InputRecorder>();
        if (!recorder->open(o.record)) {
            std::fprintf(stderr, "brimful: cannot write the recording %s\n", o.record.c_str());
            return 2;
        }
    }

    // Declared after the engine and so destroyed before it, since the report and its sampler refer
    // to the engine.
    std::unique_ptr<eng::TimingReport> timing;
    if (!o.timing.empty()) {
        timing = std::make_unique<eng::TimingReport>(engine);
        timing->addSampler([&engine](std::map<std::string, double>& f) {
            // Looked up each frame: the physics service appears with the first body.
            const auto* physics = engine.findService<eng::Physics2D>();
            // A service that does not exist yet gives zeros, so each frame's sample has the same
            // keys.
            const eng::Physics2DStats s = physics ? physics->stats() : eng::Physics2DStats{};
            f["physicsStepMs"] = s.stepMs;
            f["physicsCollideMs"] = s.collideMs;
            f["physicsSolveMs"] = s.solveMs;
            f["physicsToiMs"] = s.solveToiMs;
            f["physicsBroadphaseMs"] = s.broadphaseMs;
            f["physicsSyncMs"] = s.syncMs;
            f["physicsWriteBackMs"] = s.writeBackMs;
            f["contactDeliveryMs"] = s.deliverMs;
            f["contactEvents"] = s.contactEvents;
            const auto* flow = engine.findService<LiquidFlow>();
            f["liquidFlowMs"] = flow ? flow->lastStepMs() : 0.0;
            f["liquidPairs"] = flow ? flow->lastPairCount() : 0;
            f["sweptBodies"] = s.sweptBodies;
            f["bodies"] = s.bodyCount;
            f["awakeBodies"] = s.awakeBodyCount;
            f["colliders"] = s.colliderCount;
            f["contacts"] = s.contactCount;
            f["touchingContacts"] = s.touchingContactCount;
            // Counted by the service that watches every drop: walking all objects for their
            // tags was most of the report's own cost.
            const auto* drops = engine.findService<LostDrops>();
            f["particles"] = drops ? drops->count() : 0;
        });
    }

    try {
        // Timed like a frame: the boot scene's objects are made here, host reads included.
        const auto loadStart = std::chrono::steady_clock::now();
        // The reason has already been printed when this is false.
        if (!startScene(engine, o.scene)) return 2;
        if (timing)
            timing->recordOutsideFrame(std::chrono::duration<double, std::milli>(
                                           std::chrono::steady_clock::now() - loadStart)
                                           .count());
    } catch (const eng::PlatformError& e) {
        std::fprintf(stderr, "brimful: %s\n", e.what());
        return 2;
    }

    // Headless frames have a fixed length; a window's follow the clock. A run ends when the
    // window closes, or once the script is done and --frames is reached (headless without
    // either: 10 s of game time).
    const long long frames = o.frames ? *o.frames : (script || !o.headless ? 0 : 600);
    const bool bounded = o.headless || o.frames || script;
    const long long kBootLimit = 60LL * 60;  // a boot scene hands over within a minute
    // n counts all frames run, boot frames included, while done below counts only those since the
    // frame origin was settled.
    for (long long n = 0; !engine.quitRequested(); ++n) {
        bool pending = engine.frameOriginPending();
        if (pending && n >= kBootLimit) {
            std::fprintf(stderr, "brimful: the boot scene never loaded the start scene\n");
            return 3;
        }
        // runFrame is an index from 0, so the + 1 makes it a count: with --frames 600 the loop
        // ends after frame 599.
        long long done = pending ? 0 : engine.time().runFrame() + 1;
        // A finished script must also have had its last frame run: if that is frame 100, done has
        // to reach 101.
        bool scriptDone = !script || (script->finished() && done > script->lastFrame());
        // Tested before the next frame starts, so a bounded run gets no extra frame. Boot frames
        // never end it.
        if (bounded && !pending && scriptDone && done >= frames) break;
        if (!render->pumpEvents()) break;
        // Fed before the frame runs, so the input lands in that very frame; the recorder captures
        // after it.
        if (script) script->feed(engine);
        // A recording replays frame for frame only when each frame is one physics step.
        const bool fixed = o.headless || o.fixedStep || recorder;
        engine.runFrame(fixed ? engine.time().fixedDeltaTime() : render->frameSeconds());
        if (recorder) recorder->capture(engine);
        render->setWindowTitle(windowTitleFor(engine.scenes().activeName()));
        render->present();
    }

    // Taken after the loop, so it shows the state the last frame left. Each failed output ends the
    // run with 2.
    if (!o.screenshot.empty() && !render->saveScreenshot(o.screenshot)) {
        std::fprintf(stderr, "brimful: cannot write the screenshot %s\n", o.screenshot.c_str());
        return 2;
    }
    if (auto* prefs = engine.findService<eng::Preferences>()) prefs->flush();
    if (recorder && !recorder->close()) {
        std::fprintf(stderr, "brimful: cannot write the recording %s\n", o.record.c_str());
        return 2;
    }
    if (timing && !timing->write(o.timing)) {
        std::fprintf(stderr, "brimful: cannot write the timing report %s\n", o.timing.c_str());
        return 2;
    }
    if (!o.snapshot.empty() && !eng::writeSnapshot(engine, o.snapshot)) {
        std::fprintf(stderr, "brimful: cannot write the snapshot %s\n", o.snapshot.c_str());
        return 2;
    }
    if (!o.trace.empty()) {
        // Closed before the check, so a write that fails only at closing is still reported.
        engine.trace().close();
        if (engine.trace().failed()) {
            std::fprintf(stderr, "brimful: cannot write the trace %s\n", o.trace.c_str());
            return 2;
        }
    }
    return 0;
}
