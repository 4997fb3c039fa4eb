#pragma once
// Input scripts: JSON lines, each naming the run frame at which it happens. Read once at start
// (a malformed line is rejected with its line number), then fed into the engine frame by frame.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/input/Input.h"

namespace eng {

class Engine;

struct ScriptLine {
    enum class Kind {
        PointerDown,
        PointerMove,
        PointerUp,
        Click,
        Key,
        KeyUp,
        Message,
        Draw,
        Focus,
        Type
    };
    /// The longest text one "type" line may hold.
    static constexpr std::size_t kMaxTypedBytes = 4096;
    std::int64_t frame = 0;
    int lineNumber = 0;
    Kind kind = Kind::PointerMove;
    bool world = false;       // position in world units (else screen pixels)
    bool positioned = false;  // pointer up: a position was given (moves there first)
    glm::vec2 position{0};    // pointer lines
    std::string target;       // click: UI object path
    std::string text;         // type: UTF-8 text, as the keyboard would send it
    Key key = Key::Delete;
    bool focused = true;              // focus: the window gains (true) or loses (false) the focus
    std::string object, method, arg;  // message
    std::vector<glm::vec2> points;    // draw: world polyline
    float speed = 8.0f;               // draw: world units per second
};

class Script {
  public:
    /// Parses a script file; throws DataError naming the file and line.
    static Script load(const std::filesystem::path& file);
    /// Parses script text; `name` is used in errors.
    static Script parse(const std::string& text, const std::string& name);

    /// Converts world positions to screen pixels (set from the main camera); identity if unset.
    std::function<glm::vec2(glm::vec2)> worldToScreen;
    /// Presses and releases at the centre of a UI element; false when there is no such element.
    std::function<bool(const std::string& path)> click;

    /// Feeds the lines of the frame about to run into the engine's input (call before runFrame).
    void feed(Engine& engine);
    /// Every line has been fed and no stroke is still being drawn.
    bool finished() const { return next_ >= lines_.size() && !drawing_; }
    std::int64_t lastFrame() const;
    const std::vector<ScriptLine>& lines() const { return lines_; }

  private:
    glm::vec2 toScreen(glm::vec2 p, bool world) const;
    std::vector<ScriptLine> lines_;
    std::size_t next_ = 0;
    // A "draw" line in progress: the polyline and how far along it the finger is.
    std::optional<ScriptLine> drawing_;
    float drawn_ = 0.0f;
};

}  // namespace eng
