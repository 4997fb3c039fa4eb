/*
 * Turns the events queued since the last latch into one frame's input state. The per-frame results
 * are cleared first, then the queue is replayed in arrival order and emptied. Held keys, pointer
 * position and focus carry over between frames.
 */
#include "platform/input/Input.h"

namespace eng {

void Input::latch() {
    down_ = up_ = false;
    wheel_ = 0.0f;
    focusLost_ = false;
    keyDown_.fill(false);
    keyUp_.fill(false);
    keyPresses_.fill(0);
    typed_.clear();
    textInput_ = textInputNext_;
    for (const Event& e : events_) {
        switch (e.kind) {
            case Ev::Down:
                position_ = e.pos;
                // Only a press from the released state counts. Down then Up in one batch leaves
                // down_ and up_ both true and held_ false, so a quick tap is still seen.
                if (!held_) {
                    down_ = true;
                    pressPosition_ = e.pos;
                }
                held_ = true;
                break;
            case Ev::Move:
                position_ = e.pos;
                break;
            case Ev::Up:
                if (held_) up_ = true;
                held_ = false;
                break;
            case Ev::KeyDown:
                if (!keyHeld_[index(e.key)]) {
                    keyDown_[index(e.key)] = true;
                    ++keyPresses_[index(e.key)];
                }
                keyHeld_[index(e.key)] = true;
                break;
            case Ev::KeyRepeat:
                if (keyHeld_[index(e.key)]) ++keyPresses_[index(e.key)];
                break;
            case Ev::KeyUp:
                if (keyHeld_[index(e.key)]) keyUp_[index(e.key)] = true;
                keyHeld_[index(e.key)] = false;
                break;
            case Ev::Text:
                typed_ += e.text;
                break;
            case Ev::Wheel:
                wheel_ += e.pos.y;
                break;
            case Ev::Focus:
                // Focus travels in pos.x, 1 for gained and 0 for lost.
                if (focused_ && e.pos.x == 0.0f) focusLost_ = true;
                focused_ = e.pos.x != 0.0f;
                break;
        }
    }
    events_.clear();
}

}  // namespace eng
