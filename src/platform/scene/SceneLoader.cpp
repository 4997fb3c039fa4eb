/*
 * Scene and template files become live objects, built first and activated later. A requested load
 * waits in a single pending slot until it is applied, while the immediate loads go straight to the
 * replacement unless the engine is walking its objects. Building creates the objects and applies
 * their entries, then runs the deferred steps once the file's objects exist. The old scene is
 * destroyed after that has succeeded, and activation comes last. Instantiating a template and
 * cloning an object use the same build path, with a clone going through a JSON description of the
 * original.
 */
#include "platform/scene/SceneLoader.h"

#include <fstream>
#include <set>

#include "platform/core/Assert.h"
#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/resources/Resources.h"

namespace eng {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// State shared by the entries of one file while they are built. A template gets a Ctx of its own,
// linked through outer, so its paths, errors and deferred steps stay apart from those of the file
// that uses it.
struct SceneLoader::Ctx {
    std::string file;
    const Ctx* outer = nullptr;                  // the file whose entry named this template
    int depth = 0;                               // objects being built, counted through templates
    Object* templateRoot = nullptr;              // relative paths resolve from here (templates)
    std::vector<Object*>* sceneRoots = nullptr;  // roots built by this load (scene files)
    // Steps put off until the file's objects exist, so that one object can refer to another that
    // comes later.
    std::vector<std::function<void()>> deferred;
};

namespace {

// Building recurses per level; deeper files are refused before they can exhaust the stack.
constexpr int kMaxNesting = 100;

// Other keys are refused, so a misspelt one is reported instead of ignored. A new key belongs here
// as well as in applyEntry.
const std::set<std::string, std::less<>> kObjectKeys = {
    "name",       "tag",      "layer",    "active",   "position",   "rotation", "scale",
    "components", "children", "template", "override", "persistent", "comment"};

// The first living root with the name wins; roots already dead but still listed are passed over.
Object* findRootIn(const std::vector<Object*>& roots, std::string_view name) {
    for (Object* r : roots)
        if (r->name() == name && r->lifeToken()->alive) return r;
    return nullptr;
}

// Absolute path ("/A/B" or "A/B") among some roots, inactive objects included.
Object* resolveAbsolute(const std::vector<Object*>& roots, std::string_view path) {
    // "/A/B/C" looks for a root "A" and then asks it for the child "B/C".
    while (!path.empty() && path.front() == '/')
        path.remove_prefix(1);
    auto slash = path.find('/');
    Object* root = findRootIn(roots, path.substr(0, slash));
    if (!root) return nullptr;
    return slash == std::string_view::npos ? root : root->findChild(path.substr(slash + 1));
}

}  // namespace

SceneLoader::SceneLoader(Engine& engine) : engine_(engine) {}

// Fills two parallel lists, names and files, whose positions are the build indices. Problems are
// logged rather than thrown, and a malformed list leaves both empty instead of half filled.
void SceneLoader::loadBuildList() {
    buildList_.clear();
    buildFiles_.clear();
    fs::path file = engine_.assetsDir() / "scenes" / "build.json";
    std::ifstream in(file);
    if (!in) {
        engine_.log().error(file.string() + ": no build list");
        return;
    }
    try {
        Json j = Json::parse(in);
        const Json& scenes = j.at("scenes");
        for (std::size_t i = 0; i < scenes.size(); ++i) {
            const Json& s = scenes[i];
            // An entry is a name or an object: "Menu" means Menu.json, while an object may give a
            // \"file\" that differs from its name.
            std::string name =
                s.is_string() ? s.get<std::string>() : s.at("name").get<std::string>();
            std::string f = s.is_object() && s.contains("file") ? s.at("file").get<std::string>()
                                                                : name + ".json";
            // Kept in the list with no file, so the other scenes keep their build indices.
            if (!Resources::isSafeRelative(f)) {
                engine_.log().error(
                    DataError(file.string(), "scenes[" + std::to_string(i) + "]",
                              "scene file path \"" + f + "\" leaves the scenes folder")
                        .what());
                f.clear();
            }
            buildList_.push_back(name);
            buildFiles_.push_back(f);
        }
    } catch (const std::exception& e) {
        buildList_.clear();
        buildFiles_.clear();
        engine_.log().error(std::string("build list: ") + e.what());
    }
}

// With duplicate names the first index is returned; an unknown name gives -1.
int SceneLoader::indexOf(std::string_view name) const {
    for (std::size_t i = 0; i < buildList_.size(); ++i)
        if (buildList_[i] == name) return static_cast<int>(i);
    return -1;
}

// The index is used unchecked, so the callers compare it with the build list beforehand.
fs::path SceneLoader::sceneFile(int index) const {
    const std::string& f = buildFiles_[static_cast<std::size_t>(index)];
    const fs::path folder = engine_.assetsDir() / "scenes";
    // This path serves the error messages. An entry with no file shows its scene name instead.
    const fs::path named = folder / fs::u8path(f.empty() ? buildList_[std::size_t(index)] : f);
    if (f.empty())
        throw DataError(named.string(), "", "its build list entry leaves the scenes folder");
    // A link in the scenes folder must not lead out of it, as for templates and pictures.
    auto inside = Resources::resolveUnder(folder, f);
    if (!inside)
        throw DataError(named.string(), "", "the scene file leads outside the scenes folder");
    return *inside;
}

// Held until the next load by build index, which uses it up.
void SceneLoader::setStartScene(std::variant<std::string, int> scene) {
    startScene_ = scene;
}

void SceneLoader::load(std::string_view name) {
    int index = indexOf(name);
    if (index < 0) {
        engine_.log().error("scene \"" + std::string(name) +
                            "\" is not in the build list; nothing loaded");
        return;
    }
    load(index);
}

// Nothing is loaded here; the request waits for applyPendingLoad. There is one slot, so a later
// request replaces an earlier one.
void SceneLoader::load(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= static_cast<int>(buildList_.size())) {
        engine_.log().error("scene index " + std::to_string(buildIndex) +
                            " is outside the build list; nothing loaded");
        return;
    }
    Request r{buildList_[static_cast<std::size_t>(buildIndex)], buildIndex, {}};
    if (startScene_) {
        // The boot scene's first load goes to the scene asked for on the command line.
        auto target = *startScene_;
        startScene_.reset();
        // A start scene that is unknown or out of range leaves the request on the scene the caller
        // asked for.
        int idx = std::holds_alternative<int>(target) ? std::get<int>(target)
                                                      : indexOf(std::get<std::string>(target));
        if (idx >= 0 && idx < static_cast<int>(buildList_.size()))
            r = {buildList_[static_cast<std::size_t>(idx)], idx, {}};
        // Lets replaceScene set the frame origin once the new scene is in place and before its
        // objects are activated.
        r.startsRun = true;
        engine_.setFrameOriginPending(true);
    }
    pending_ = r;
}

void SceneLoader::applyPendingLoad() {
    if (!pending_) return;
    // The slot is emptied before the load runs, so a load requested by the new scene's own code is
    // kept for the next call instead of being wiped.
    Request r = *pending_;
    pending_.reset();
    try {
        replaceScene(r);
    } catch (const DataError& e) {
        // The replacement builds before it destroys, so after a file error the old scene is still
        // there to go on with.
        engine_.log().error(std::string("scene not loaded: ") + e.what());
    }
}

// Returns true when the request has been put in the pending slot; the caller must then return
// without loading.
bool SceneLoader::deferIfWalking(const Request& r) {
    const bool walking = engine_.frameWalkInProgress();
    // Replacing the scene now would free the objects the engine is walking.
    ENG_ASSERT(!walking, "scene \"" + (r.file.empty() ? r.name : r.file.string()) +
                             "\" loaded at once during a frame walk; it loads at the frame's end");
    if (walking) pending_ = r;
    return walking;
}

void SceneLoader::loadFileNow(const fs::path& file) {
    // Index -1 marks a scene that is not taken from the build list.
    if (deferIfWalking({"", -1, file})) return;
    replaceScene({"", -1, file});
}

void SceneLoader::loadFile(const fs::path& file) {
    pending_ = Request{"", -1, file};  // named from the file when it loads
}

// Unlike load(), a bad index throws here, because the caller expects the scene to be in place on
// return.
void SceneLoader::loadNow(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= static_cast<int>(buildList_.size()))
        throw DataError("build list", "index " + std::to_string(buildIndex), "no such scene");
    Request r{buildList_[static_cast<std::size_t>(buildIndex)], buildIndex, {}};
    if (deferIfWalking(r)) return;
    replaceScene(r);
}

Json SceneLoader::readSceneFile(const fs::path& file) const {
    std::string why;
    const std::optional<std::string> text = Resources::readRegularFile(file, why);
    if (!text) throw DataError(file.string(), "", "cannot read the scene file: " + why);
    Json entry;
    try {
        entry = Json::parse(*text);
    } catch (const Json::parse_error& e) {
        throw DataError(file.string(), "byte " + std::to_string(e.byte), e.what());
    } catch (const Json::out_of_range& e) {
        // A number too large for a double; the message quotes it.
        throw DataError(file.string(), "", e.what());
    }
    // The shape is checked before an object is built, so replaceScene can walk the array without
    // further tests.
    if (!entry.is_object() || !entry.contains("objects") || !entry["objects"].is_array())
        throw DataError(file.string(), "/",
                        "a scene file holds an object with an \"objects\" array");
    return entry;
}

// The order matters: read, build, run the deferred steps, destroy the old scene, then activate the
// new one. Old and new objects exist side by side until the old roots are destroyed.
void SceneLoader::replaceScene(const Request& r) {
    fs::path file = r.file.empty() ? sceneFile(r.index) : r.file;
    Json entry = readSceneFile(file);

    // Build the new scene with every step held back, so a bad file leaves the old scene as it is.
    std::vector<Object*> built;
    Ctx ctx;
    ctx.file = file.string();
    // The context sees this vector grow, so paths can find the roots already finished.
    ctx.sceneRoots = &built;
    try {
        for (const Json& o : entry["objects"])
            built.push_back(&buildObject(o, nullptr, ctx, ""));
        // Runs after the last root is built, so a path may name an object further down the file.
        for (auto& fn : ctx.deferred)
            fn();
    } catch (...) {
        // An object that failed halfway was already destroyed by buildObject and never entered
        // this list; what remains are the finished roots.
        for (Object* o : built)
            engine_.destroyNow(*o);
        throw;
    }

    {
        Engine::WalkGuard walk(engine_);
        // The roots are copied first because destroying changes the engine's list. A Ref turns
        // empty when its object goes, so a root destroyed along with another is skipped.
        std::vector<Ref<Object>> old;
        for (Object* o : engine_.roots())
            if (!o->persistent() && std::find(built.begin(), built.end(), o) == built.end())
                old.emplace_back(o);
        for (auto& o : old)
            if (o) engine_.destroyNow(*o);
    }
    engine_.freeDestroyed();

    // A file outside the build list is named by its "name", else by its file name.
    activeName_ = r.name;
    if (!r.file.empty() && r.name.empty())
        activeName_ = entry.contains("name") && entry["name"].is_string()
                          ? entry["name"].get<std::string>()
                          : file.stem().string();
    // Name, index, load count and clock change before activation, so code that runs during it sees
    // the new scene's values.
    activeIndex_ = r.index;
    activeFile_ = r.file;
    ++loadCount_;
    engine_.resetSceneClock();
    if (r.startsRun) engine_.setFrameOrigin();
    engine_.trace().write({{"event", "scene"}, {"name", activeName_}, {"index", activeIndex_}});
    Engine::WalkGuard walk(engine_);
    // Activating one root may destroy another, hence the Refs and the test before each call.
    std::vector<Ref<Object>> roots(built.begin(), built.end());
    for (auto& o : roots)
        if (o) engine_.activate(*o);
    // Walked by index with the size read again each time, so a service added during a callback
    // does not upset the loop.
    for (std::size_t i = 0; i < engine_.services_.size(); ++i)
        engine_.services_[i]->onSceneLoaded();
}

// The result refers to the cached entry. Callers hold it while nested templates are loaded, so the
// cache must keep its references valid as it grows. The file is set on a cache hit too, since
// errors and the self-containment check need it.
const Json& SceneLoader::templateEntry(std::string_view name, std::string& file) {
    if (auto it = templates_.find(name); it != templates_.end()) {
        file = it->second.first;
        return it->second.second;
    }
    // The templates folder comes first, so it wins when both folders have the name.
    auto path =
        Resources::resolveUnder(engine_.assetsDir() / "templates", std::string(name) + ".json");
    std::error_code ec;
    if (!path || !fs::is_regular_file(*path, ec)) {
        // Templates may also live among the resources (loaded by path at run time).
        path =
            Resources::resolveUnder(engine_.assetsDir() / "resources", std::string(name) + ".json");
        // A separate error type for a missing template lets buildObject report it at the entry
        // that named it.
        if (!path || !fs::is_regular_file(*path, ec))
            throw MissingObjectError("no template \"" + std::string(name) + "\"");
    }
    std::string why;
    const std::optional<std::string> text = Resources::readRegularFile(*path, why);
    if (!text) throw DataError(path->string(), "", "cannot read the template: " + why);
    Json j;
    try {
        j = Json::parse(*text);
    } catch (const Json::parse_error& e) {
        throw DataError(path->string(), "byte " + std::to_string(e.byte), e.what());
    } catch (const Json::out_of_range& e) {
        throw DataError(path->string(), "", e.what());
    }
    if (!j.is_object() || !j.contains("object") || !j["object"].is_object())
        throw DataError(path->string(), "/", "a template holds an \"object\"");
    file = path->string();
    // The slot is made after the checks above, so a broken file is not cached and is read again
    // next time.
    auto& slot = templates_[std::string(name)];
    slot = {file, std::move(j["object"])};
    return slot.second;
}

// Builds one object with its subtree and returns it without activating it. A template entry builds
// the template first and lays its own keys over the result; a plain entry creates the object
// directly. On failure the object made here is destroyed before the exception goes on.
Object& SceneLoader::buildObject(const Json& entry, Object* parent, Ctx& ctx,
                                 const std::string& parentPath) {
    if (!entry.is_object())
        throw DataError(ctx.file, parentPath + "/?", "an object entry must be a JSON object");
    std::string name =
        entry.contains("name") && entry["name"].is_string() ? entry["name"].get<std::string>() : "";
    std::string path = parentPath + "/" + (name.empty() ? "?" : name);
    // Checked before anything is created, so a wrong key costs no clean-up of this object.
    for (auto& [k, v] : entry.items())
        if (!kObjectKeys.count(k)) throw DataError(ctx.file, path, "unknown key \"" + k + "\"");
    // The depth counts the enclosing objects: the 100th level enters with 99 and is built, the
    // 101st enters with 100 and is refused.
    if (ctx.depth >= kMaxNesting)
        throw DataError(ctx.file, path,
                        "objects nested deeper than " + std::to_string(kMaxNesting) + " levels");
    // The destructor lowers the count again when an exception leaves the function as well.
    struct Level {
        int& depth;
        explicit Level(int& d) : depth(++d) {}
        ~Level() { --depth; }
    } level(ctx.depth);

    if (entry.contains("template")) {
        if (!entry["template"].is_string())
            throw DataError(ctx.file, path + " field \"template\"", "expected a template name");
        std::string tfile;
        std::string tname = entry["template"].get<std::string>();
        const Json* base = nullptr;
        try {
            base = &templateEntry(tname, tfile);
        } catch (const MissingObjectError& e) {
            throw DataError(ctx.file, path + " field \"template\"", e.what());
        }
        // An entry without a name of its own is the template's object, and is named so in errors.
        if (name.empty() && base->is_object() && base->contains("name") &&
            (*base)["name"].is_string())
            path = parentPath + "/" + (*base)["name"].get<std::string>();
        // Follows the chain of files being built: if A uses B and B uses A, the second A is found
        // here before the recursion can start.
        for (const Ctx* c = &ctx; c; c = c->outer)
            if (c->file == tfile)
                throw DataError(ctx.file, path + " field \"template\"",
                                "template \"" + tname + "\" contains itself");
        Ctx tctx;
        tctx.file = tfile;
        tctx.outer = &ctx;
        // Without the subtraction one object would count twice. An entry that raises the depth
        // from 3 to 4 starts its template at 3, and the template root brings it back to 4.
        tctx.depth = ctx.depth - 1;  // the template root is this entry's object
        Object& o = buildObject(*base, parent, tctx, "");
        // Also covers a template whose root comes from another template, where the plain branch
        // below has not set this root. The deferred steps resolve relative paths from it.
        tctx.templateRoot = &o;
        try {
            // The template's own steps run before the entry is applied, so they cannot overwrite
            // what the entry sets.
            for (auto& fn : tctx.deferred)
                fn();
            // Uses the outer context, so paths written in the entry resolve from the file that
            // holds it, not from the template.
            applyEntry(o, entry, ctx, path, true);
        } catch (...) {
            engine_.destroyNow(o);
            throw;
        }
        return o;
    }
    Object& o = engine_.createObject(name, parent, true);
    // Set before the entry is applied, so that relative paths work while fields load. Scene files
    // leave it null, and their paths start at the roots.
    if (!ctx.templateRoot && ctx.sceneRoots == nullptr) ctx.templateRoot = &o;
    try {
        applyEntry(o, entry, ctx, path, false);
    } catch (...) {
        engine_.destroyNow(o);  // leave no half-built object behind
        throw;
    }
    return o;
}

// Writes the keys that are present and leaves the rest alone, which is what lets an entry change
// parts of a template. With merge, a component entry goes to an existing component of its type
// instead of adding one. Overrides come last because they need the children in place.
void SceneLoader::applyEntry(Object& o, const Json& entry, Ctx& ctx, const std::string& path,
                             bool merge) {
    LoadContext lc;
    lc.engine = &engine_;
    lc.file = ctx.file;
    lc.objectPath = path;
    lc.deferred = &ctx.deferred;
    Ctx* c = &ctx;
    std::vector<Object*>* roots = ctx.sceneRoots;
    // The context is captured by pointer and its root read at call time, so a deferred step sees
    // the root set after building. The context must outlive these steps, and it does, since its
    // owner runs them.
    lc.resolveObject = [this, c, roots](const std::string& p) -> Object* {
        // In a template "." is the root and "Arm/Hand" is looked up below it. A relative path that
        // finds nothing gives null rather than a search among the engine's roots.
        if (!p.empty() && p.front() != '/' && c->templateRoot) {
            if (p == "." || p.empty()) return c->templateRoot;
            return c->templateRoot->findChild(p);
        }
        // During a scene load the old scene is still alive, so the new roots are searched first
        // and win over old ones of the same name. The engine's roots then cover persistent
        // objects.
        if (roots)
            if (Object* hit = resolveAbsolute(*roots, p)) return hit;
        return resolveAbsolute(engine_.roots(), p);
    };

    // The context is shared by the loads of this entry, so the field name is set just before each
    // use and goes into the error messages.
    auto field = [&](const char* key) -> LoadContext& {
        lc.field = key;
        return lc;
    };
    if (entry.contains("name")) {
        // Loaded into a local first, so that the name is checked before it reaches the object.
        std::string name;
        Codec<std::string>::load(name, entry["name"], field("name"));
        // Paths separate names with '/', so a name holding one could never be found by path.
        if (name.find('/') != std::string::npos)
            field("name").fail("an object name cannot contain '/'");
        o.name_ = std::move(name);
    }
    if (entry.contains("tag")) Codec<std::string>::load(o.tag_, entry["tag"], field("tag"));
    if (entry.contains("layer")) {
        const Json& l = entry["layer"];
        const auto count = static_cast<std::int64_t>(engine_.project().layers.size());
        // Stays -1 for a value that fits no branch, such as 2.5 or true, and then fails the range
        // check. Unsigned values are compared before the cast, because a huge one would change
        // sign.
        std::int64_t idx = -1;
        if (l.is_string())
            idx = engine_.project().layerIndex(l.get<std::string>());
        else if (l.is_number_integer() && !l.is_number_unsigned())
            idx = l.get<std::int64_t>();
        else if (l.is_number_unsigned() &&
                 l.get<std::uint64_t>() < static_cast<std::uint64_t>(count))
            idx = static_cast<std::int64_t>(l.get<std::uint64_t>());
        if (idx < 0 || idx >= count) field("layer").fail("unknown layer " + shown(l));
        o.layer_ = static_cast<int>(idx);
    }
    if (entry.contains("active"))
        Codec<bool>::load(o.activeSelf_, entry["active"], field("active"));
    if (entry.contains("position")) {
        glm::vec3 p = o.localPosition();
        Codec<glm::vec3>::load(p, entry["position"], field("position"));
        // The limit is checked before the transform is touched.
        refuseUnless(checks::within<3>(limits::kMaxCoordinate), p, entry["position"],
                     field("position"));
        o.setLocalPosition(p);
    }
    if (entry.contains("rotation")) {
        const Json& r = entry["rotation"];
        // A single number turns the object about z: 90 means (0, 0, 90).
        if (r.is_number()) {
            float z = 0;
            Codec<float>::load(z, r, field("rotation"));
            o.setLocalEulerAngles({0, 0, z});
        } else {
            glm::vec3 e(0.0f);
            Codec<glm::vec3>::load(e, r, field("rotation"));
            o.setLocalEulerAngles(e);
        }
    }
    if (entry.contains("scale")) {
        const Json& s = entry["scale"];
        // A single number scales the axes alike: 2 means (2, 2, 2). Negative values down to the
        // limit are accepted and mirror the object.
        if (s.is_number()) {
            float k = 1;
            Codec<float>::load(k, s, field("scale"));
            refuseUnless(checks::between(-limits::kMaxScale, limits::kMaxScale), k, s,
                         field("scale"));
            o.setLocalScale(glm::vec3(k));
        } else {
            glm::vec3 k = o.localScale();
            Codec<glm::vec3>::load(k, s, field("scale"));
            refuseUnless(checks::within<3>(limits::kMaxScale), k, s, field("scale"));
            o.setLocalScale(k);
        }
    }
    if (entry.contains("persistent")) {
        bool p = false;
        Codec<bool>::load(p, entry["persistent"], field("persistent"));
        // The flag counts for roots; on a child it is ignored, since a child goes with its root.
        if (p && !o.parent()) o.persistent_ = true;
    }
    // Cleared so that a later error does not name a field that has already been read.
    lc.field.clear();

    if (entry.contains("components")) {
        const Json& comps = entry["components"];
        if (!comps.is_array()) field("components").fail("expected an array of components");
        for (std::size_t i = 0; i < comps.size(); ++i) {
            const Json& cs = comps[i];
            std::string where = "components[" + std::to_string(i) + "]";
            if (!cs.is_object() || !cs.contains("type") || !cs["type"].is_string())
                field(where.c_str()).fail("a component needs a \"type\"");
            std::string typeName = cs["type"].get<std::string>();
            const TypeInfo* type = engine_.registry().find(typeName);
            if (!type) field(where.c_str()).fail("unknown component type \"" + typeName + "\"");
            Component* target = nullptr;
            // The first living component of the type is taken, so two entries of one type in an
            // override both reach the same component. Without merge each entry adds its own.
            if (merge)
                for (auto& existing : o.components_)
                    if (existing->type() == type && !existing->destroyed()) {
                        target = existing.get();
                        break;
                    }
            if (!target) {
                // A type without a make function can be changed where it already exists but not
                // created from a file.
                if (!type->make)
                    field(where.c_str()).fail("type \"" + typeName + "\" cannot be added");
                target = &o.addByType(*type);
            }
            for (auto& [key, value] : cs.items()) {
                if (key == "type" || key == "comment") continue;
                // Qualified with the type for error messages, as in "SpriteView.flipX".
                std::string fname = typeName + "." + key;
                // Handled apart from the type's own fields, since it is a flag of the Component
                // itself.
                if (key == "enabled") {
                    bool e = true;
                    Codec<bool>::load(e, value, field(fname.c_str()));
                    target->enabled_ = e;
                    continue;
                }
                const FieldInfo* f = type->field(key);
                if (!f) field(fname.c_str()).fail("unknown field of " + typeName);
                f->load(*target, value, field(fname.c_str()));
            }
            lc.field.clear();
        }
    }
    if (entry.contains("children")) {
        const Json& kids = entry["children"];
        if (!kids.is_array()) field("children").fail("expected an array of objects");
        // Under merge these are added to the children the template brought. Changing one of those
        // goes through "override" instead.
        for (const Json& k : kids)
            buildObject(k, &o, ctx, path);
    }
    if (entry.contains("override")) {
        const Json& ov = entry["override"];
        if (!ov.is_object()) field("override").fail("expected an object of child paths");
        // Keys are paths below this object: {"Arm/Hand": {"active": false}} changes one grandchild
        // and leaves the rest of the template as it was.
        for (auto& [childPath, childEntry] : ov.items()) {
            Object* target = o.findChild(childPath);
            if (!target) field("override").fail("no child \"" + childPath + "\" in the template");
            if (!childEntry.is_object())
                field("override").fail("expected an object for \"" + childPath + "\"");
            // Override entries do not pass through buildObject, so their keys are checked here.
            // The target already exists, which rules out naming a template for it.
            for (auto& [k, v] : childEntry.items())
                if (k == "template" || k == "override" || !kObjectKeys.count(k))
                    field("override").fail("key \"" + k + "\" cannot be overridden");
            applyEntry(*target, childEntry, ctx, path + "/" + childPath, true);
        }
    }
}

// Builds an object outside a scene load and runs its deferred steps, but does not activate it. The
// caller can still place it and must then activate it.
Object& SceneLoader::buildHeld(const Json& entry, Object* parent, const std::string& file) {
    Ctx ctx;
    ctx.file = file;
    Object& o = buildObject(entry, parent, ctx, parent ? parent->path() : "");
    // Needed when the entry itself names a template, as the plain branch of buildObject then does
    // not set this root.
    ctx.templateRoot = &o;
    try {
        for (auto& fn : ctx.deferred)
            fn();
    } catch (...) {
        engine_.destroyNow(o);
        throw;
    }
    return o;
}

Object& SceneLoader::instantiate(std::string_view templatePath, Object* parent,
                                 std::optional<glm::vec3> position,
                                 std::optional<glm::quat> rotation) {
    std::string file;
    const Json& entry = templateEntry(templatePath, file);
    Object& o = buildHeld(entry, parent, file);
    // Placed before activation, so code that runs then sees the final position. Both values are in
    // world space, whatever the parent.
    if (position) o.setPosition(*position);
    if (rotation) o.setRotation(*rotation);
    engine_.activate(o);
    return o;
}

// Writes the same form that buildObject reads, so its keys must stay within kObjectKeys. The
// persistent flag is left out, so a clone does not inherit it.
Json SceneLoader::describe(const Object& o) const {
    Json entry;
    entry["name"] = o.name();
    entry["tag"] = o.tag();
    entry["layer"] = o.layer();
    entry["active"] = o.activeSelf();
    glm::vec3 p = o.localPosition(), e = o.localEulerAngles(), s = o.localScale();
    entry["position"] = {p.x, p.y, p.z};
    entry["rotation"] = {e.x, e.y, e.z};
    entry["scale"] = {s.x, s.y, s.z};
    Json comps = Json::array();
    for (auto& c : o.components()) {
        // Components that could not be created again from an entry are skipped, as applyEntry
        // would refuse them.
        if (c->destroyed() || !c->type() || !c->type()->make) continue;
        Json cs = Registry::saveFields(*c);
        // A null field is dropped, so the new component keeps its default. erase returns the next
        // position, which keeps the loop valid.
        for (auto it = cs.begin(); it != cs.end();)
            it = it.value().is_null() ? cs.erase(it) : std::next(it);
        cs["type"] = c->type()->name;
        cs["enabled"] = c->enabled();
        comps.push_back(std::move(cs));
    }
    entry["components"] = std::move(comps);
    Json kids = Json::array();
    // Children already due for destruction are not copied.
    for (Object* k : o.children())
        if (!k->destroyRequested()) kids.push_back(describe(*k));
    entry["children"] = std::move(kids);
    return entry;
}

// The original is described and built anew, so the copy shares no components with it. Relative
// paths in the copy resolve from its own root.
Object& SceneLoader::clone(const Object& original, Object* parent) {
    Object& o = buildHeld(describe(original), parent, "copy of " + original.path());
    // The description holds local values, which would be read as world values without a parent.
    // With a plain parent at x = 10 and a local x of 2, the copy would land at 2 instead of 12.
    if (!parent && original.parent()) {
        o.setPosition(original.position());
        o.setRotation(original.rotation());
    }
    engine_.activate(o);
    return o;
}

}  // namespace eng
