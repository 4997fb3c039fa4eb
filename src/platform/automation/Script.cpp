/*
 * Turns JSON lines into input events and hands them to the engine at their frames. Parsing throws
 * DataError at the first bad line, then sorts the lines by frame, so feeding needs only a cursor
 * that moves forward. Each feed first advances a stroke in progress, then sends the lines that are
 * due. World positions and clicks on UI elements go through two callbacks that the owner sets.
 */
#include "platform/automation/Script.h"

#include "platform/resources/Resources.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/core/Codec.h"
#include "platform/core/Engine.h"
#include "platform/core/Errors.h"

namespace eng {

using Json = nlohmann::json;

namespace {

// Names must match exactly, including case. On an unknown name out is left as it was.
bool parseKey(const std::string& name, Key& out) {
    static const std::pair<const char*, Key> kKeys[] = {
        {"Delete", Key::Delete}, {"Escape", Key::Escape}, {"Backspace", Key::Backspace},
        {"Return", Key::Return}, {"Space", Key::Space},   {"F11", Key::F11},
        {"F12", Key::F12}};
    for (auto& [n, k] : kKeys)
        if (name == n) {
            out = k;
            return true;
        }
    return false;
}

// Relies on fail throwing: if it returned, the code would go on to index a value that may not be
// an array.
glm::vec2 readPoint(const Json& j, const std::function<void(const std::string&)>& fail) {
    if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number())
        fail("expected a point [x, y], got " + shown(j));
    glm::vec2 p(j[0].get<float>(), j[1].get<float>());
    // Checked after the conversion, because 1e300 is a valid JSON number but does not fit a float.
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) fail("expected finite coordinates");
    return p;
}

}  // namespace

Script Script::load(const std::filesystem::path& file) {
    std::string why;
    const std::optional<std::string> text = Resources::readRegularFile(file, why);
    if (!text) throw DataError(file.string(), "", "cannot read the script: " + why);
    return parse(*text, file.string());
}

Script Script::parse(const std::string& text, const std::string& name) {
    Script s;
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        // Blank lines are counted too, so the number in an error matches the line in the file.
        ++number;
        // getline removes only the line feed, so a file with Windows line ends still has a
        // carriage return here.
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        if (raw.find_first_not_of(" \t") == std::string::npos) continue;
        // Throws out of parse, so the code after each check can take the checked condition as met.
        auto fail = [&](const std::string& what) {
            throw DataError(name, "line " + std::to_string(number), what);
        };
        Json j;
        try {
            j = Json::parse(raw);
        } catch (const Json::exception& e) {  // also a number too large for a double
            fail(std::string("not JSON: ") + e.what());
        }
        if (!j.is_object()) fail("each line is a JSON object");
        if (!j.contains("frame") || !j["frame"].is_number_integer())
            fail("a line needs a whole \"frame\" number");
        ScriptLine l;
        l.lineNumber = number;
        l.frame = j["frame"].get<std::int64_t>();
        if (l.frame < 0) fail("frames are counted from 0");
        // Each contains gives 0 or 1, so the sum is the number of actions named: a line with both
        // pointer and click gives 2 and is refused, as is one with none.
        int kinds = j.contains("pointer") + j.contains("click") + j.contains("key") +
                    j.contains("message") + j.contains("draw") + j.contains("focus") +
                    j.contains("type");
        if (kinds != 1)
            fail("a line holds exactly one of pointer, click, key, type, message, draw, focus");
        // Catches misspelt keys. It looks at top-level names only, and a known key that the line's
        // kind does not use, such as speed on a click, is accepted and ignored.
        for (auto& [k, v] : j.items())
            if (k != "frame" && k != "pointer" && k != "world" && k != "screen" && k != "click" &&
                k != "key" && k != "up" && k != "message" && k != "draw" && k != "speed" &&
                k != "focus" && k != "type")
                fail("unknown key \"" + k + "\"");
        if (j.contains("pointer")) {
            // A value that is not a string becomes empty text and so ends in the fail branch
            // below.
            std::string p = j["pointer"].is_string() ? j["pointer"].get<std::string>() : "";
            if (p == "down")
                l.kind = ScriptLine::Kind::PointerDown;
            else if (p == "move")
                l.kind = ScriptLine::Kind::PointerMove;
            else if (p == "up")
                l.kind = ScriptLine::Kind::PointerUp;
            else
                fail("pointer is \"down\", \"move\" or \"up\"");
            bool hasWorld = j.contains("world"), hasScreen = j.contains("screen");
            if (hasWorld && hasScreen) fail("give either world or screen, not both");
            // Only a release may omit the position; it then happens wherever the pointer is.
            if (l.kind != ScriptLine::Kind::PointerUp && !hasWorld && !hasScreen)
                fail("pointer down and move need a world or screen position");
            if (hasWorld || hasScreen) {
                l.positioned = true;
                l.world = hasWorld;
                l.position = readPoint(hasWorld ? j["world"] : j["screen"], fail);
            }
        } else if (j.contains("click")) {
            if (!j["click"].is_string() || j["click"].get<std::string>().empty())
                fail("click names a UI object path");
            l.kind = ScriptLine::Kind::Click;
            l.target = j["click"].get<std::string>();
        } else if (j.contains("key")) {
            // parseKey writes l.key as part of the check, so both key kinds have their key set
            // from here on.
            if (!j["key"].is_string() || !parseKey(j["key"].get<std::string>(), l.key))
                fail("unknown key name " + shown(j["key"]));
            if (j.contains("up") && !j["up"].is_boolean()) fail("\"up\" is true or false");
            // Without "up" the line is a whole tap; with "up" true it only releases the key.
            l.kind = j.value("up", false) ? ScriptLine::Kind::KeyUp : ScriptLine::Kind::Key;
        } else if (j.contains("type")) {
            // The parser has already refused text that is not UTF-8.
            if (!j["type"].is_string()) fail("type is the text to type");
            l.kind = ScriptLine::Kind::Type;
            l.text = j["type"].get<std::string>();
            // The limit counts UTF-8 bytes, not characters: an accented letter may take 2.
            if (l.text.size() > ScriptLine::kMaxTypedBytes)
                fail("type is at most " + std::to_string(ScriptLine::kMaxTypedBytes) + " bytes");
        } else if (j.contains("focus")) {
            if (!j["focus"].is_boolean()) fail("\"focus\" is true or false");
            l.kind = ScriptLine::Kind::Focus;
            l.focused = j["focus"].get<bool>();
        } else if (j.contains("message")) {
            const Json& m = j["message"];
            if (!m.is_object() || !m.contains("object") || !m["object"].is_string() ||
                !m.contains("method") || !m["method"].is_string())
                fail("message needs \"object\" and \"method\" texts");
            l.kind = ScriptLine::Kind::Message;
            l.object = m["object"].get<std::string>();
            l.method = m["method"].get<std::string>();
            if (m.contains("arg")) {
                if (!m["arg"].is_string()) fail("message \"arg\" is a text");
                l.arg = m["arg"].get<std::string>();
            }
        } else {
            const Json& d = j["draw"];
            if (!d.is_array() || d.size() < 2) fail("draw needs at least two points");
            l.kind = ScriptLine::Kind::Draw;
            for (const Json& p : d)
                l.points.push_back(readPoint(p, fail));
            if (j.contains("speed")) {
                // Compared as a float, so a value such as 1e-60, which rounds to zero, is refused
                // too. At speed zero a stroke would never reach its end.
                if (!j["speed"].is_number() || !(j["speed"].get<float>() > 0.0f))
                    fail("speed is a positive number of world units per second");
                l.speed = j["speed"].get<float>();
            }
        }
        s.lines_.push_back(std::move(l));
    }
    // The stable sort keeps lines of the same frame in file order, so a press written before its
    // release is also fed before it.
    std::stable_sort(s.lines_.begin(), s.lines_.end(),
                     [](const ScriptLine& a, const ScriptLine& b) { return a.frame < b.frame; });
    return s;
}

// The lines are sorted, so the last one has the highest frame. An empty script gives -1, which no
// real line can have.
std::int64_t Script::lastFrame() const {
    return lines_.empty() ? -1 : lines_.back().frame;
}

glm::vec2 Script::toScreen(glm::vec2 p, bool world) const {
    return world && worldToScreen ? worldToScreen(p) : p;
}

void Script::feed(Engine& engine) {
    // No line is consumed while the frame origin is pending, so lines for frame 0 wait for it.
    if (engine.frameOriginPending()) return;
    Input& in = engine.input();
    const std::int64_t frame = engine.time().runFrame() + 1;  // the frame about to run
    // Strokes advance by the fixed step, not by measured time: speed 8 with a step of 0.02 moves
    // 0.16 world units per frame.
    const float dt = engine.time().fixedDeltaTime();

    if (drawing_) {
        // Move the finger along the polyline at the line's speed, one step per frame.
        drawn_ += drawing_->speed * dt;
        const auto& pts = drawing_->points;
        float left = drawn_;
        // The end point holds unless the walk below stops earlier, which means the drawn length
        // has passed the whole polyline.
        glm::vec2 at = pts.back();
        bool done = true;
        // Spends the drawn length segment by segment. For points (0,0), (1,0), (1,2) and a length
        // of 1.5, the first segment uses 1 and the remaining 0.5 is a quarter of the second,
        // giving (1,0.5).
        for (std::size_t i = 1; i < pts.size(); ++i) {
            float len = glm::length(pts[i] - pts[i - 1]);
            // Landing exactly on the last point is not yet done; the release then comes a frame
            // later. The test on len avoids a division by zero when a point is repeated.
            if (left <= len) {
                at = len > 0 ? pts[i - 1] + (pts[i] - pts[i - 1]) * (left / len) : pts[i];
                done = false;
                break;
            }
            left -= len;
        }
        // The move comes before the release, so the stroke is let go at its final point.
        in.feedPointerMove(toScreen(at, true));
        if (done) {
            in.feedPointerUp();
            // Must come last, since pts refers to points inside drawing_.
            drawing_.reset();
        }
    }

    // Lines whose frame has already passed are sent as well, not skipped. The cursor moves on
    // before the line is handled, so each line is fed once.
    while (next_ < lines_.size() && lines_[next_].frame <= frame) {
        const ScriptLine& l = lines_[next_++];
        switch (l.kind) {
            case ScriptLine::Kind::PointerDown:
                in.feedPointerDown(toScreen(l.position, l.world));
                break;
            case ScriptLine::Kind::PointerMove:
                in.feedPointerMove(toScreen(l.position, l.world));
                break;
            case ScriptLine::Kind::PointerUp:
                if (l.positioned) in.feedPointerMove(toScreen(l.position, l.world));
                in.feedPointerUp();
                break;
            case ScriptLine::Kind::Click:
                // An unset callback counts as a missing element. The error is logged and the
                // script carries on.
                if (!click || !click(l.target))
                    engine.log().error("script line " + std::to_string(l.lineNumber) +
                                       ": no UI element \"" + l.target + "\" to click");
                break;
            case ScriptLine::Kind::Key:
                // A tap: down and up in the same frame, so the key reads as pressed once.
                in.feedKeyDown(l.key);
                in.feedKeyUp(l.key);
                break;
            case ScriptLine::Kind::KeyUp:
                in.feedKeyUp(l.key);
                break;
            case ScriptLine::Kind::Type:
                in.feedText(l.text);
                break;
            case ScriptLine::Kind::Focus:
                in.feedFocus(l.focused);
                break;
            case ScriptLine::Kind::Message:
                engine.postMessage(l.object, l.method, l.arg);
                break;
            case ScriptLine::Kind::Draw:
                // Only the press at the first point happens in this frame. The stroke step above
                // has already run, so movement starts with the next feed.
                drawing_ = l;
                drawn_ = 0.0f;
                in.feedPointerDown(toScreen(l.points.front(), true));
                break;
        }
    }
}

}  // namespace eng
