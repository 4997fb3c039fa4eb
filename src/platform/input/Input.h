#pragma once
// The primary pointer and the keys, as seen by the game for the current frame.
// Feeders (the input script, the window) queue events; the engine latches them once a frame.
#include <array>
#include <glm/glm.hpp>
#include <vector>

namespace eng {

enum class Key { Delete, Escape, Backspace, Return, Space, F11, F12, Count };

class Input {
  public:
    // Reading (game code).
    /// The pointer went down during this frame.
    bool pointerDown() const { return down_; }
    /// The pointer is down now (also in the frames where it went down).
    bool pointerHeld() const { return held_; }
    /// The pointer went up during this frame.
    bool pointerUp() const { return up_; }
    /// Screen pixels, origin bottom left, y up.
    glm::vec2 pointerPosition() const { return position_; }
    bool keyDown(Key k) const { return keyDown_[index(k)]; }
    bool keyHeld(Key k) const { return keyHeld_[index(k)]; }
    bool keyUp(Key k) const { return keyUp_[index(k)]; }
    /// Mouse wheel notches turned during this frame, positive away from the user.
    float wheel() const { return wheel_; }
    /// The window lost the keyboard focus or was minimised during this frame.
    bool focusLost() const { return focusLost_; }
    /// The window has the focus (always, headless, unless a script says otherwise).
    bool focused() const { return focused_; }

    // Feeding (script, window). Events take effect at the next latch.
    void feedPointerDown(glm::vec2 screen) { events_.push_back({Ev::Down, screen, Key::Count}); }
    void feedPointerMove(glm::vec2 screen) { events_.push_back({Ev::Move, screen, Key::Count}); }
    void feedPointerUp() { events_.push_back({Ev::Up, {}, Key::Count}); }
    void feedKeyDown(Key k) { events_.push_back({Ev::KeyDown, {}, k}); }
    void feedKeyUp(Key k) { events_.push_back({Ev::KeyUp, {}, k}); }
    void feedWheel(float notches) { events_.push_back({Ev::Wheel, {0.0f, notches}, Key::Count}); }
    void feedFocus(bool focused) {
        events_.push_back({Ev::Focus, {focused ? 1.0f : 0.0f, 0.0f}, Key::Count});
    }

    /// Applies the queued events as this frame's state (frame phase 1).
    void latch();

  private:
    enum class Ev { Down, Move, Up, KeyDown, KeyUp, Wheel, Focus };
    struct Event {
        Ev kind;
        glm::vec2 pos;
        Key key;
    };
    static std::size_t index(Key k) { return static_cast<std::size_t>(k); }
    std::vector<Event> events_;
    bool down_ = false, held_ = false, up_ = false;
    glm::vec2 position_{0.0f};
    float wheel_ = 0.0f;
    bool focused_ = true, focusLost_ = false;
    std::array<bool, static_cast<std::size_t>(Key::Count)> keyDown_{}, keyHeld_{}, keyUp_{};
};

}  // namespace eng
