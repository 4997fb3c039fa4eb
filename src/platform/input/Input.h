#pragma once
// The primary pointer and the keys, as seen by the game for the current frame.
// Feeders (the input script, the window) queue events; the engine latches them once a frame.
#include <array>
#include <glm/glm.hpp>
#include <string>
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
    /// Where the pointer went down at its latest press: moves that arrive in the same frame as
    /// the press (a quick drag on a slow frame) move pointerPosition() but not this.
    glm::vec2 pointerPressPosition() const { return pressPosition_; }
    bool keyDown(Key k) const { return keyDown_[index(k)]; }
    bool keyHeld(Key k) const { return keyHeld_[index(k)]; }
    bool keyUp(Key k) const { return keyUp_[index(k)]; }
    /// How often the key went down during this frame, the keyboard's repeats of a held key
    /// included (a held backspace erases on).
    int keyPresses(Key k) const { return keyPresses_[index(k)]; }
    /// UTF-8 text typed during this frame (the window sends it only while text input is on).
    const std::string& typedText() const { return typed_; }
    /// A text field held the keyboard as this frame began: its keys are typing, not commands.
    bool textInput() const { return textInput_; }
    /// Asked by a text field when it takes or lets go of the keyboard; takes effect at the next
    /// latch, so every component of one frame sees the same owner of the keys.
    void requestTextInput(bool on) { textInputNext_ = on; }
    /// What the window follows with its own text input (on: the system may show an IME).
    bool textInputRequested() const { return textInputNext_; }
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
    /// The keyboard's own repeat of a held key.
    void feedKeyRepeat(Key k) { events_.push_back({Ev::KeyRepeat, {}, k}); }
    void feedText(std::string utf8) {
        events_.push_back({Ev::Text, {}, Key::Count, std::move(utf8)});
    }
    void feedWheel(float notches) { events_.push_back({Ev::Wheel, {0.0f, notches}, Key::Count}); }
    void feedFocus(bool focused) {
        events_.push_back({Ev::Focus, {focused ? 1.0f : 0.0f, 0.0f}, Key::Count});
    }

    /// Applies the queued events as this frame's state (frame phase 1).
    void latch();

  private:
    enum class Ev { Down, Move, Up, KeyDown, KeyUp, KeyRepeat, Wheel, Focus, Text };
    struct Event {
        Ev kind;
        glm::vec2 pos;
        Key key;
        std::string text = {};
    };
    static std::size_t index(Key k) { return static_cast<std::size_t>(k); }
    std::vector<Event> events_;
    bool down_ = false, held_ = false, up_ = false;
    glm::vec2 position_{0.0f};
    glm::vec2 pressPosition_{0.0f};
    float wheel_ = 0.0f;
    bool focused_ = true, focusLost_ = false;
    std::array<bool, static_cast<std::size_t>(Key::Count)> keyDown_{}, keyHeld_{}, keyUp_{};
    std::array<int, static_cast<std::size_t>(Key::Count)> keyPresses_{};
    std::string typed_;
    bool textInput_ = false, textInputNext_ = false;
};

}  // namespace eng
