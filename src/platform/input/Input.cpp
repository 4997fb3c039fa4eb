#include "platform/input/Input.h"

namespace eng {

void Input::latch() {
    down_ = up_ = false;
    wheel_ = 0.0f;
    focusLost_ = false;
    keyDown_.fill(false);
    keyUp_.fill(false);
    for (const Event& e : events_) {
        switch (e.kind) {
            case Ev::Down:
                position_ = e.pos;
                if (!held_) down_ = true;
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
                if (!keyHeld_[index(e.key)]) keyDown_[index(e.key)] = true;
                keyHeld_[index(e.key)] = true;
                break;
            case Ev::KeyUp:
                if (keyHeld_[index(e.key)]) keyUp_[index(e.key)] = true;
                keyHeld_[index(e.key)] = false;
                break;
            case Ev::Wheel:
                wheel_ += e.pos.y;
                break;
            case Ev::Focus:
                if (focused_ && e.pos.x == 0.0f) focusLost_ = true;
                focused_ = e.pos.x != 0.0f;
                break;
        }
    }
    events_.clear();
}

}  // namespace eng
