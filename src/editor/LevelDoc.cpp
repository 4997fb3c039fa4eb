/*
 * Converts a level between its scene JSON and the editor's LevelDoc of pieces, hint strokes and
 * extras. fromScene() guesses a piece for an entry, rebuilds that piece's JSON with pieceEntry()
 * and accepts the guess only if the two agree; otherwise the original JSON is kept as an extra,
 * which toScene() writes back untouched. So what guessPiece() reads and what pieceEntry() writes
 * must change together, or entries in existing files turn from editable pieces into extras. The
 * remaining functions give the editor piece defaults, hit tests, grid snapping and a basic
 * completeness test.
 */
#include "editor/LevelDoc.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Errors.h"

using Json = nlohmann::json;

namespace {

struct KindInfo {
    PieceKind kind;
    const char* key;
    const char* label;
    const char* baseName;  // object name, numbered per kind
};

// info() indexes this table by the enum's value, so the rows must stand in the order of PieceKind,
// and a new kind needs its row at the matching place.
const KindInfo kKinds[] = {
    {PieceKind::Glass, "glass", "杯子", "Glass"},
    {PieceKind::WaterTap, "waterTap", "水龙头", "Tap"},
    {PieceKind::LavaTap, "lavaTap", "岩浆", "LavaTap"},
    {PieceKind::GasTap, "gasTap", "气体", "GasTap"},
    {PieceKind::Box, "box", "木箱", "Box"},
    {PieceKind::Ramp, "ramp", "斜坡", "Ramp"},
    {PieceKind::Peg, "peg", "柱子", "Peg"},
    {PieceKind::Heater, "heater", "加热板", "Heater"},
    {PieceKind::Star, "star", "星星", "Star"},
    {PieceKind::Mover, "mover", "移动块", "Mover"},
};

const KindInfo& info(PieceKind k) {
    return kKinds[static_cast<int>(k)];
}

// Numbers as short decimals: files stay readable and a save of an unchanged level is the same file.
double tidy(float v) {
    // Widening 0.8f gives 0.800000011920929; rounding to four decimals in double brings it back to
    // 0.8.
    return std::round(static_cast<double>(v) * 10000.0) / 10000.0;
}

Json vec3(glm::vec2 v, float z = 0.0f) {
    return Json::array({tidy(v.x), tidy(v.y), tidy(z)});
}

// Turns counter-clockwise for positive degrees: (0, -20) turned by 90 becomes (20, 0).
glm::vec2 rotated(glm::vec2 v, float degrees) {
    const float a = glm::radians(degrees);
    const float c = std::cos(a), s = std::sin(a);
    return {c * v.x - s * v.y, s * v.x + c * v.y};
}

Json boxShape(float friction) {
    return {{"type", "BoxShape2D"}, {"material", {{"friction", friction}, {"bounciness", 0.0}}}};
}

Json sprite(const char* path, int pixelsPerUnit, int order) {
    Json s = {{"type", "SpriteView"}, {"sprite", path}, {"pixelsPerUnit", pixelsPerUnit}};
    // Order 0 is left out, so an entry that spells out a sortingOrder of 0 does not match its
    // rebuilt form and stays an extra.
    if (order) s["sortingOrder"] = order;
    return s;
}

// The turn goes into the force vector and not into a rotation. Null for sprite or state leaves
// that part out, which is how a water tap is written.
Json tapEntry(const Piece& p, const char* sprite, float force, const char* state) {
    Json gen = {{"type", "ParticleGenerator"},
                {"particleForce", vec3(rotated({0.0f, force}, p.rotation))}};
    if (state) gen["particlesState"] = state;
    Json comps = Json::array();
    if (sprite) comps.push_back({{"type", "SpriteView"}, {"sprite", sprite}});
    comps.push_back(gen);
    return {{"template", "level/Tap"}, {"components", comps}};
}

// Two entries are the same piece when they differ only in the object's name and in rounding.
bool sameEntry(const Json& a, const Json& b) {
    // Numbers are compared before types, so an integer 1 equals a float 1.0; differences from
    // 0.001 upwards count.
    if (a.is_number() && b.is_number()) return std::abs(a.get<double>() - b.get<double>()) < 1e-3;
    if (a.type() != b.type()) return false;
    if (a.is_array()) {
        // Order matters in arrays: the same components listed in another sequence make the entry
        // an extra.
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!sameEntry(a[i], b[i])) return false;
        return true;
    }
    if (a.is_object()) {
        // contains() must come first, as reading a missing key from a const object is undefined.
        // The second loop then catches keys that only b has; without it, settings the editor does
        // not know would be lost on saving.
        for (auto& [k, v] : a.items())
            if (k != "name" && (!b.contains(k) || !sameEntry(v, b[k]))) return false;
        for (auto& [k, v] : b.items())
            if (k != "name" && !a.contains(k)) return false;
        return true;
    }
    return a == b;
}

// Coordinates far outside any play field are refused before they are narrowed to float.
constexpr double kMaxCoordinate = 1.0e4;

// Accepts values from -10000 to 10000 inclusive; place names the entry in the error, so a bad file
// can be mended by hand.
float readNumber(const Json& v, const std::string& file, const std::string& place) {
    if (!v.is_number()) throw eng::DataError(file, place, "expected a number");
    const double d = v.get<double>();
    if (!std::isfinite(d) || std::abs(d) > kMaxCoordinate)
        throw eng::DataError(file, place, "a number out of range");
    return static_cast<float>(d);
}

glm::vec2 readVec2(const Json& v, const std::string& file, const std::string& place) {
    // A single number fills both axes, so 2 reads as (2, 2). In an array, elements past the second
    // are ignored here; a z that differs from the written one is caught later by sameEntry().
    if (v.is_number()) return glm::vec2(readNumber(v, file, place));
    if (!v.is_array() || v.size() < 2)
        throw eng::DataError(file, place, "expected a number or [x, y]");
    return {readNumber(v[0], file, place), readNumber(v[1], file, place)};
}

const Json* componentOf(const Json& entry, std::string_view type) {
    if (!entry.contains("components") || !entry["components"].is_array()) return nullptr;
    for (const Json& c : entry["components"])
        if (c.is_object() && c.value("type", "") == type) return &c;
    return nullptr;
}

// The piece an entry would be, guessed from its template, tag and name; its placement read.
std::optional<Piece> guessPiece(const Json& e, const std::string& file, const std::string& place) {
    const std::string tmpl = e.value("template", "");
    const std::string name = e.value("name", "");
    const std::string tag = e.value("tag", "");
    std::optional<PieceKind> kind;
    float force = -20.0f;
    if (tmpl == "level/Glass") {
        kind = PieceKind::Glass;
    } else if (tmpl == "level/Tap") {
        const Json* gen = componentOf(e, "ParticleGenerator");
        const std::string state = gen ? gen->value("particlesState", "WATER") : "WATER";
        kind = state == "LAVA"  ? PieceKind::LavaTap
               : state == "GAS" ? PieceKind::GasTap
                                : PieceKind::WaterTap;
        // The sign gives the direction of an unturned jet, down for water and lava and up for gas.
        // These values must match those in pieceEntry().
        force = state == "LAVA" ? -10.0f : state == "GAS" ? 10.0f : -20.0f;
    } else if (!tmpl.empty()) {
        // Objects built on other templates are not pieces; the caller keeps them as extras.
        return std::nullopt;
    } else if (tag == "Hot") {
        kind = PieceKind::Heater;
    } else if (tag == "Obstacle") {
        kind = PieceKind::Box;
    } else if (componentOf(e, "TrignometricMovement")) {
        // The tests run from specific to vague. Ramps and pegs are written with the same
        // components, so only the name tells them apart, and whatever remains is tried as a peg.
        kind = PieceKind::Mover;
    } else if (name.find("Star") != std::string::npos) {
        kind = PieceKind::Star;
    } else if (name.rfind("Ramp", 0) == 0) {
        kind = PieceKind::Ramp;
    } else {
        kind = PieceKind::Peg;
    }
    // Starts from the kind's defaults, which stay in place for settings the entry lacks. A box
    // without a scale gets 0.8 here, is rebuilt with a scale and so fails the comparison.
    Piece p = makePiece(*kind, {0.0f, 0.0f});
    if (e.contains("position")) p.position = readVec2(e["position"], file, place + " position");
    if (e.contains("rotation")) {
        const Json& r = e["rotation"];
        if (r.is_array() && r.size() == 3)
            p.rotation = readNumber(r[2], file, place + " rotation");
        else
            p.rotation = readNumber(r, file, place + " rotation");
    } else if (p.kind == PieceKind::WaterTap || p.kind == PieceKind::LavaTap ||
               p.kind == PieceKind::GasTap) {
        // A tap's jet direction is its turn.
        const Json* gen = componentOf(e, "ParticleGenerator");
        if (gen && gen->contains("particleForce")) {
            // The turn is the angle from the unturned jet to this force. For water, (20, 0) lies
            // at 0 degrees and the unturned jet at -90, so the rotation is 90. The strength is not
            // read; a jet of another strength fails the comparison. A zero force has no direction
            // and leaves the turn alone.
            glm::vec2 f = readVec2((*gen)["particleForce"], file, place + " particleForce");
            if (glm::length(f) > 0.0f)
                p.rotation = static_cast<float>(tidy(glm::degrees(std::atan2(f.y, f.x)) -
                                                     glm::degrees(std::atan2(force, 0.0f))));
        }
    }
    if (e.contains("scale")) p.size = readVec2(e["scale"], file, place + " scale");
    if (const Json* m = componentOf(e, "TrignometricMovement")) {
        if (m->contains("Distance"))
            p.motionDistance = readVec2((*m)["Distance"], file, place + " Distance");
        // Only x is kept, since a piece has one frequency for both axes; an entry whose axes
        // differ does not match its rebuilt form.
        if (m->contains("MovementFrequency"))
            p.motionFrequency =
                readVec2((*m)["MovementFrequency"], file, place + " MovementFrequency").x;
        p.motionCircular = m->value("circular", false);
    }
    return p;
}

// Accepts only entries that consist of nothing but point positions and names. A hint line with
// other settings would lose them as a stroke, so it is refused here and ends among the extras.
bool isHintEntry(const Json& e) {
    if (e.value("template", "") != "level/HintLine") return false;
    for (auto& [k, v] : e.items())
        if (k != "template" && k != "children" && k != "name") return false;
    if (!e.contains("children") || !e["children"].is_array()) return false;
    for (const Json& c : e["children"]) {
        if (!c.is_object() || !c.contains("position")) return false;
        for (auto& [k, v] : c.items())
            if (k != "name" && k != "position") return false;
    }
    return true;
}

}  // namespace

const std::vector<PieceKind>& allPieceKinds() {
    // Built once from the table, on the first call; the returned reference stays valid for the
    // rest of the program.
    static const std::vector<PieceKind> kinds = [] {
        std::vector<PieceKind> v;
        for (const KindInfo& k : kKinds)
            v.push_back(k.kind);
        return v;
    }();
    return kinds;
}

std::string_view pieceKey(PieceKind kind) {
    return info(kind).key;
}

std::optional<PieceKind> pieceKindFromKey(std::string_view key) {
    for (const KindInfo& k : kKinds)
        if (key == k.key) return k.kind;
    return std::nullopt;
}

std::string_view pieceLabel(PieceKind kind) {
    return info(kind).label;
}

// Gives a new piece its starting size and turn; guessPiece() relies on the same defaults. Glasses
// and taps get a size of 1, which is never written to the file.
Piece makePiece(PieceKind kind, glm::vec2 position) {
    Piece p;
    p.kind = kind;
    p.position = position;
    switch (kind) {
        case PieceKind::Box:
            p.size = {0.8f, 0.8f};
            break;
        case PieceKind::Ramp:
            p.size = {2.0f, 0.25f};
            p.rotation = -15.0f;
            break;
        case PieceKind::Peg:
            p.size = {0.3f, 1.5f};
            break;
        case PieceKind::Heater:
            p.size = {1.2f, 0.4f};
            break;
        case PieceKind::Star:
            p.size = {0.45f, 0.45f};
            break;
        case PieceKind::Mover:
            p.size = {1.2f, 0.25f};
            break;
        default:
            p.size = {1.0f, 1.0f};
            break;
    }
    return p;
}

// True for kinds whose size is saved as the object's scale; the others have a fixed size.
bool pieceScales(PieceKind kind) {
    return kind != PieceKind::Glass && kind != PieceKind::WaterTap && kind != PieceKind::LavaTap &&
           kind != PieceKind::GasTap;
}

// Half the width and height before rotation. abs() keeps a mirrored piece, with a negative size,
// from getting a negative extent.
glm::vec2 pieceHalfExtents(const Piece& p) {
    switch (p.kind) {
        case PieceKind::Glass:
            return {0.75f, 0.95f};
        case PieceKind::WaterTap:
        case PieceKind::LavaTap:
        case PieceKind::GasTap:
            return {0.3f, 0.3f};
        default:
            return glm::abs(p.size) * 0.5f;
    }
}

bool pieceContains(const Piece& p, glm::vec2 world) {
    // Turning the point back by the piece's rotation lets an upright box test do. The floor of
    // 0.12 keeps thin pieces easy to pick: one 0.1 thick has a half height of 0.05, raised to
    // 0.12.
    const glm::vec2 local = rotated(world - p.position, -p.rotation);
    // The glass root sits below its mouth: its outline spans 0.95 below to 0.95 above the root.
    const glm::vec2 half = glm::max(pieceHalfExtents(p), glm::vec2(0.12f));
    return std::abs(local.x) <= half.x && std::abs(local.y) <= half.y;
}

// The index goes only into the name, which sameEntry() ignores; fromScene() can therefore pass 0
// when it rebuilds an entry for comparison.
Json pieceEntry(const Piece& p, int index) {
    Json e;
    switch (p.kind) {
        case PieceKind::Glass:
            e = {{"template", "level/Glass"}};
            break;
        case PieceKind::WaterTap:
            e = tapEntry(p, nullptr, -20.0f, nullptr);
            break;
        case PieceKind::LavaTap:
            e = tapEntry(p, "sprites/hazards/lava_tap.svg", -10.0f, "LAVA");
            break;
        case PieceKind::GasTap:
            e = tapEntry(p, "sprites/hazards/gas_tap.svg", 10.0f, "GAS");
            break;
        case PieceKind::Box:
            e = {{"tag", "Obstacle"},
                 {"components",
                  {{{"type", "Body2D"}, {"bodyType", "static"}, {"autoMass", false}, {"mass", 60}},
                   boxShape(0.6f),
                   sprite("sprites/level/block.svg", 100, 1)}}};
            break;
        case PieceKind::Ramp:
        case PieceKind::Peg:
            e = {{"components", {boxShape(1.0f), sprite("sprites/level/wall.svg", 100, 0)}}};
            break;
        case PieceKind::Heater:
            e = {{"tag", "Hot"},
                 {"components", {boxShape(1.0f), sprite("sprites/hazards/heater.svg", 100, 1)}}};
            break;
        case PieceKind::Star:
            e = {{"components",
                  {{{"type", "CircleShape2D"}, {"trigger", true}, {"radius", 0.5}},
                   sprite("sprites/hazards/star.svg", 60, 4)}}};
            break;
        case PieceKind::Mover:
            // The one frequency goes to both x and y, so a circular mover keeps its axes in step.
            e = {{"components",
                  {boxShape(1.0f),
                   sprite("sprites/level/wall.svg", 100, 0),
                   {{"type", "TrignometricMovement"},
                    {"Distance", vec3(p.motionDistance)},
                    {"MovementFrequency", vec3(glm::vec2(p.motionFrequency))},
                    {"circular", p.motionCircular}}}}};
            break;
    }
    e["name"] = std::string(info(p.kind).baseName) + std::to_string(index);
    e["position"] = vec3(p.position);
    const bool isTap = p.kind == PieceKind::WaterTap || p.kind == PieceKind::LavaTap ||
                       p.kind == PieceKind::GasTap;
    // A tap stays upright: its turn is the direction of its jet.
    if (!isTap && tidy(p.rotation) != 0.0) e["rotation"] = tidy(p.rotation);
    if (pieceScales(p.kind)) e["scale"] = vec3(p.size, 1.0f);
    return e;
}

Json toScene(const LevelDoc& doc) {
    Json objects = Json::array();
    // The frame entry is made anew on each save, with the level's name as the text of its label.
    objects.push_back(
        {{"template", "level/Level"},
         {"override",
          {{"Canvas/LevelText", {{"components", {{{"type", "UiLabel"}, {"text", doc.name}}}}}}}}});
    // Counts each kind separately from 1, so two glasses and a box become Glass1, Glass2 and Box1.
    std::vector<int> counts(std::size(kKinds), 0);
    for (const Piece& p : doc.pieces)
        objects.push_back(pieceEntry(p, ++counts[static_cast<int>(p.kind)]));
    for (const Json& e : doc.extras)
        objects.push_back(e);
    for (const auto& stroke : doc.hints) {
        Json points = Json::array();
        for (std::size_t i = 0; i < stroke.size(); ++i) {
            // Appended, not "P" + to_string: GCC 12's -Wrestrict misfires on that at -O2.
            std::string name = "P";
            name += std::to_string(i);
            points.push_back({{"name", name}, {"position", vec3(stroke[i])}});
        }
        objects.push_back({{"template", "level/HintLine"}, {"children", points}});
    }
    return {{"name", doc.name}, {"objects", objects}};
}

LevelDoc fromScene(const Json& scene, const std::string& file) {
    if (!scene.is_object() || !scene.contains("objects") || !scene["objects"].is_array())
        throw eng::DataError(file, "/", "a scene file holds an object with an \"objects\" array");
    LevelDoc doc;
    doc.name = scene.value("name", "");
    bool frame = false;
    int i = 0;
    for (const Json& e : scene["objects"]) {
        const std::string place = "objects[" + std::to_string(i++) + "]";
        if (!e.is_object())
            throw eng::DataError(file, place, "an object entry must be a JSON object");
        // Only the first frame entry is dropped, as toScene() writes its own; a second one has an
        // unknown template and becomes an extra.
        if (!frame && e.value("template", "") == "level/Level") {
            frame = true;
            continue;
        }
        if (isHintEntry(e)) {
            std::vector<glm::vec2> stroke;
            for (const Json& c : e["children"])
                stroke.push_back(readVec2(c["position"], file, place + " hint point"));
            doc.hints.push_back(std::move(stroke));
            continue;
        }
        std::optional<Piece> p = guessPiece(e, file, place);
        // The round trip decides: a piece is editable only if saving it again would give back the
        // same entry.
        if (p && sameEntry(pieceEntry(*p, 0), e))
            doc.pieces.push_back(*p);
        else
            doc.extras.push_back(e);
    }
    if (!frame)
        throw eng::DataError(file, "/objects",
                             "not a level: no entry built on the \"level/Level\" template");
    return doc;
}

glm::vec2 snapTo(glm::vec2 p, float step) {
    // A step of zero or less turns snapping off and avoids a division by zero. With a step of
    // 0.25, 1.13 becomes 1.25.
    if (step <= 0.0f) return p;
    return glm::round(p / step) * step;
}

// Returns the first problem found, or an empty string when there is none.
std::string levelProblem(const LevelDoc& doc) {
    // Extras count by their template, because a glass or tap with settings the editor cannot show
    // is still there in the level.
    auto has = [&](std::initializer_list<PieceKind> kinds, const char* tmpl) {
        for (const Piece& p : doc.pieces)
            if (std::find(kinds.begin(), kinds.end(), p.kind) != kinds.end()) return true;
        for (const Json& e : doc.extras)
            if (e.value("template", "") == tmpl) return true;
        return false;
    };
    if (!has({PieceKind::Glass}, "level/Glass")) return "the level has no glass";
    if (!has({PieceKind::WaterTap, PieceKind::LavaTap, PieceKind::GasTap}, "level/Tap"))
        return "the level has no tap";
    return "";
}
