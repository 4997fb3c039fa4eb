// Bytes as an input script: parsed, then fed into an engine for a bounded number of frames.
// A malformed script ends in a DataError naming the script and the line.
#include "platform/automation/Script.h"
#include "FuzzTarget.h"
#include "platform/core/Engine.h"

namespace {

constexpr int kMaxFrames = 64;  // a script may name frames far away; enough to run the strokes

const fuzz::ScratchDir& scratch() {
    static const fuzz::ScratchDir dir("script");
    return dir;
}

}  // namespace

BRIMFUL_FUZZ_TARGET(script) {
    const std::string name = "input.script";
    eng::Script s;
    try {
        s = eng::Script::parse(std::string(fuzz::asText(data, size)), name);
    } catch (const eng::DataError& e) {
        if (e.file() != name || e.place().rfind("line ", 0) != 0)
            fuzz::broken("script", "error names no line of the script: " + std::string(e.what()));
        return 0;
    }
    for (std::size_t i = 1; i < s.lines().size(); ++i)
        if (s.lines()[i - 1].frame > s.lines()[i].frame)
            fuzz::broken("script", "lines out of order");

    eng::EngineConfig config;
    config.assetsDir = scratch().path() / "assets";
    config.dataDir = scratch().path() / "data";
    config.echoLog = false;
    eng::Engine engine(config);
    s.worldToScreen = [](glm::vec2 p) { return p * 32.0f + glm::vec2(400.0f, 300.0f); };
    s.click = [](const std::string& path) { return path == "Canvas/Play"; };
    for (int i = 0; i < kMaxFrames && !s.finished(); ++i) {
        s.feed(engine);
        engine.runFrame();
    }
    return 0;
}
