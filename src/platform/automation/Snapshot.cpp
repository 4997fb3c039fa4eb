/*
 * Builds a JSON picture of the engine's state and can write it to a file. takeSnapshot collects
 * the scene, screen, clocks and preferences, then calls describeObject for each root, which calls
 * itself for the children. The UI layout runs before the objects are described, because their
 * screen boxes are read from the UI service.
 */
#include "platform/automation/Snapshot.h"

#include <fstream>

#include "platform/core/Engine.h"
#include "platform/prefs/Preferences.h"
#include "platform/scene/SceneLoader.h"
#include "platform/ui/UiEvents.h"
#include "platform/ui/UiRect.h"

namespace eng {

using Json = nlohmann::json;

namespace {
Json vec(glm::vec3 v) {
    return {v.x, v.y, v.z};
}
}  // namespace

Json describeObject(const Object& o, Engine& engine) {
    Json j;
    j["path"] = o.path();
    j["name"] = o.name();
    j["tag"] = o.tag();
    j["layer"] = engine.project().layerName(o.layer());
    j["activeSelf"] = o.activeSelf();
    j["activeInHierarchy"] = o.activeInHierarchy();
    j["persistent"] = o.persistent();
    j["position"] = vec(o.position());
    j["eulerAngles"] = vec(o.eulerAngles());
    j["localPosition"] = vec(o.localPosition());
    j["localEulerAngles"] = vec(o.localEulerAngles());
    j["localScale"] = vec(o.localScale());
    // Where a UI element lies on the screen, in pixels from the bottom left: what a layout
    // check compares.
    if (const auto* rect = o.get<UiRect>())
        if (auto* ui = engine.findService<UiEvents>()) {
            // The key is written only for an object with a UiRect while a UI service exists, so
            // readers must expect it to be absent.
            const UiBox b = ui->screenBox(*rect);
            j["screenBox"] = {b.min.x, b.min.y, b.max.x, b.max.y};
        }
    Json comps = Json::array();
    for (auto& c : o.components()) {
        // Destroyed components can still be in the list; they are left out.
        if (c->destroyed()) continue;
        comps.push_back({{"type", c->typeName()},
                         {"enabled", c->enabled()},
                         {"fields", Registry::saveFields(*c)}});
    }
    j["components"] = std::move(comps);
    Json kids = Json::array();
    // Children marked as no longer alive are skipped along with everything below them.
    for (Object* k : o.children())
        if (k->lifeToken()->alive) kids.push_back(describeObject(*k, engine));
    j["children"] = std::move(kids);
    return j;
}

Json takeSnapshot(Engine& engine) {
    Json j;
    j["scene"] = {{"name", engine.scenes().activeName()}, {"index", engine.scenes().activeIndex()}};
    j["screen"] = {{"width", engine.screen().width}, {"height", engine.screen().height}};
    // Without this the boxes in the object tree could come from an earlier layout.
    if (auto* ui = engine.findService<UiEvents>()) ui->layout();
    const Time& t = engine.time();
    j["time"] = {{"frame", t.runFrame()},
                 {"frameCount", t.frameCount()},
                 {"time", t.timePrecise()},
                 {"realTime", t.realTimePrecise()},
                 {"sceneTime", t.sceneTime()},
                 {"timeScale", t.timeScale()},
                 {"fixedDeltaTime", t.fixedDeltaTime()},
                 {"targetFrameRate", t.targetFrameRate()},
                 {"vSyncCount", t.vSyncCount()}};
    // Created as an object so that a run without preferences gives {} and not null. The arrays for
    // components, children and objects are created the same way.
    Json prefs = Json::object();
    if (auto* p = engine.findService<Preferences>())
        for (auto& [k, v] : p->all())
            prefs[k] = v;
    j["preferences"] = std::move(prefs);
    Json objects = Json::array();
    for (Object* r : engine.roots())
        objects.push_back(describeObject(*r, engine));
    j["objects"] = std::move(objects);
    return j;
}

bool writeSnapshot(Engine& engine, const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    if (!out) return false;
    // The replace handler matters: by default dump throws on a string that is not valid UTF-8,
    // while here the bad bytes become replacement characters.
    out << takeSnapshot(engine).dump(2, ' ', false, Json::error_handler_t::replace) << '\n';
    // A full disk shows at the flush, not at the write into the buffer.
    out.flush();
    return static_cast<bool>(out);
}

}  // namespace eng
