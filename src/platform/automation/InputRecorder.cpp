#include "platform/automation/InputRecorder.h"

#include "platform/core/Engine.h"

namespace eng {

InputRecorder::~InputRecorder() {
    close();
}

bool InputRecorder::open(const std::string& path) {
    close();
    file_ = std::fopen(path.c_str(), "wb");
    failed_ = false;
    hasPosition_ = false;
    return file_ != nullptr;
}

void InputRecorder::line(long long frame, const char* what, const glm::vec2* screen) {
    if (!file_) return;
    // Screen pixels exactly as latched (%.9g keeps every float): the replay is the same input,
    // not one rounded through the camera.
    int n =
        screen ? std::fprintf(file_, "{\"frame\":%lld,\"pointer\":\"%s\",\"screen\":[%.9g,%.9g]}\n",
                              frame, what, double(screen->x), double(screen->y))
               : std::fprintf(file_, "{\"frame\":%lld,\"pointer\":\"%s\"}\n", frame, what);
    if (n < 0) failed_ = true;
}

void InputRecorder::capture(Engine& engine) {
    const long long frame = engine.time().runFrame();
    if (!file_ || engine.frameOriginPending() || frame < 0) return;
    const Input& in = engine.input();
    const glm::vec2 at = in.pointerPosition();
    const bool moved = !hasPosition_ || at != last_;
    if (in.pointerDown()) {
        line(frame, "down", &at);
        if (in.pointerUp()) line(frame, "up", nullptr);  // a tap within one frame
    } else if (in.pointerUp()) {
        line(frame, "up", moved ? &at : nullptr);
    } else if (moved) {
        line(frame, "move", &at);
    }
    hasPosition_ = true;
    last_ = at;
    if (std::fflush(file_) != 0) failed_ = true;  // a window closed by force keeps what it had
}

bool InputRecorder::close() {
    if (!file_) return !failed_;
    if (std::fclose(file_) != 0) failed_ = true;
    file_ = nullptr;
    return !failed_;
}

}  // namespace eng
