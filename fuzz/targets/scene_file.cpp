// Bytes as a scene file: loaded, run a frame, and every root copied. A bad file must end in a
// DataError naming the file it is about; anything else escaping is a fault.
#include "FuzzProbe.h"

namespace {

struct Scratch {
    fuzz::ScratchDir dir{"scene"};
    Scratch() { fuzz::writeAssets(dir.path() / "assets"); }
};

const fuzz::ScratchDir& scratch() {
    static const Scratch s;
    return s.dir;
}

}  // namespace

BRIMFUL_FUZZ_TARGET(scene_file) {
    const std::filesystem::path root = scratch().path();
    const std::filesystem::path file = root / "scene.json";
    fuzz::writeFile(file, fuzz::asText(data, size));

    eng::Engine engine(fuzz::engineConfig(root));
    fuzz::Probe::registerType(engine.registry());
    try {
        engine.scenes().loadFileNow(file);
    } catch (const eng::DataError& e) {
        if (e.file() != file.string() && !fuzz::within(root / "assets", e.file()))
            fuzz::broken("scene_file",
                         "error names no file of this load: " + std::string(e.what()));
        if (!engine.roots().empty())
            fuzz::broken("scene_file", "a failed load left objects behind");
        return 0;
    }
    engine.runFrame();
    // What was loaded can be described and built again.
    for (eng::Object* o : engine.roots()) {
        try {
            engine.scenes().clone(*o);
        } catch (const eng::DataError& e) {
            fuzz::broken("scene_file",
                         "a loaded object cannot be copied: " + std::string(e.what()));
        }
    }
    engine.runFrame();
    return 0;
}
