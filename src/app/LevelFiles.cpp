/*
 * Moves level files into and out of the store in the data folder. An import is saved first and
 * judged afterwards, because verifyLevel plays the stored copy by its path; the verdict then
 * decides whether the copy is removed or kept with a mark. Both commands find the folder through
 * dataDirFor and return 0 or 1.
 */
#include "app/LevelFiles.h"

#include <cstdio>
#include <exception>

#include "app/Verify.h"
#include "editor/LevelStore.h"
#include "platform/core/Engine.h"

namespace {

// The data folder the game would use with these options.
std::filesystem::path dataDirFor(const AppOptions& o) {
    eng::EngineConfig cfg;
    engineConfigFor(o, cfg);
    // This engine is built only to work out the folder and goes away on return, so its log is kept
    // quiet.
    cfg.echoLog = false;
    eng::Engine engine(cfg);
    return engine.dataDir();
}

}  // namespace

int runImport(const AppOptions& o, const std::string& file, std::optional<std::string> name) {
    LevelStore store(dataDirFor(o));
    std::string kept;
    try {
        // The store may choose another name than the one asked for, so the steps below go by kept.
        // A throw here ends the import before there is a copy to judge.
        kept = store.importFile(file, std::move(name));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "brimful: not imported: %s\n", e.what());
        return 1;
    }
    const LevelVerdict v = verifyLevel(o, store.pathFor(kept).string());
    if (!v.started) {
        // The copy is already in the store by now, so a refusal has to take it out again.
        store.remove(kept);
        std::fprintf(stderr, "brimful: not imported: %s does not load as a level\n", file.c_str());
        return 1;
    }
    LevelMark m;
    // Failing to win is no refusal: the level stays, marked, and the import returns 0.
    m.state = v.won ? LevelMark::State::Won : LevelMark::State::Unwinnable;
    m.stars = v.stars;
    m.detail = verdictLine(v);
    store.setMark(kept, m);
    std::printf("imported \"%s\" as \"%s\" (%s)\n", file.c_str(), kept.c_str(),
                v.won ? "its hint wins it" : "its hint does not win it: marked");
    return 0;
}

int runExport(const AppOptions& o, const std::string& name, const std::string& file) {
    // The store reports failure by throwing; its message becomes the reason printed.
    try {
        LevelStore(dataDirFor(o)).exportLevel(name, file);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "brimful: not exported: %s\n", e.what());
        return 1;
    }
    std::printf("exported \"%s\" to %s\n", name.c_str(), file.c_str());
    return 0;
}
