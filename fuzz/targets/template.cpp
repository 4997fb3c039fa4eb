// Bytes as a template file: instantiated twice (the second time from the cache), and used from
// a scene file with its own name and position. A bad template ends in a DataError naming it.
#include "FuzzProbe.h"

namespace {

struct Scratch {
    fuzz::ScratchDir dir{"template"};
    Scratch() {
        fuzz::writeAssets(dir.path() / "assets");
        fuzz::writeFile(dir.path() / "uses.json", R"({"objects": [
  {"template": "fuzz/input", "name": "Used", "position": [2, 3], "active": true},
  {"name": "Holder", "components": [{"type": "Probe", "peer": "/Used"}]}
]})");
    }
};

const fuzz::ScratchDir& scratch() {
    static const Scratch s;
    return s.dir;
}

}  // namespace

BRIMFUL_FUZZ_TARGET(template) {
    const std::filesystem::path root = scratch().path();
    const std::filesystem::path file = root / "assets" / "templates" / "fuzz" / "input.json";
    fuzz::writeFile(file, fuzz::asText(data, size));

    eng::Engine engine(fuzz::engineConfig(root));
    fuzz::Probe::registerType(engine.registry());
    const auto expectNamed = [&](const eng::DataError& e) {
        if (!fuzz::within(root, e.file()))
            fuzz::broken("template", "error names no file of this load: " + std::string(e.what()));
    };
    try {
        for (int i = 0; i < 2; ++i) {
            eng::Object& o = engine.scenes().instantiate("fuzz/input");
            engine.runFrame();
            engine.destroy(o);
        }
    } catch (const eng::DataError& e) {
        expectNamed(e);
    } catch (const eng::MissingObjectError& e) {
        // A template naming a template that does not exist is a DataError, not this.
        fuzz::broken("template", std::string("a missing template escaped: ") + e.what());
    }
    engine.runFrame();
    try {
        engine.scenes().loadFileNow(root / "uses.json");
    } catch (const eng::DataError& e) {
        expectNamed(e);
    }
    engine.runFrame();
    return 0;
}
