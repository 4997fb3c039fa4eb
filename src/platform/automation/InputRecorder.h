#pragma once
// Writes the pointer as the game saw it, frame by frame, as an input script: replayed with
// --script (headless, same screen size), the same presses, paths and releases reach the game in
// the same frames. Frames must be fixed steps for the replay to match (a window's --fixed-step).
#include <cstdio>
#include <glm/glm.hpp>
#include <string>

namespace eng {

class Engine;

class InputRecorder {
  public:
    InputRecorder() = default;
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;
    ~InputRecorder();
    /// Starts a fresh script file; false when it cannot be written.
    bool open(const std::string& path);
    /// Records the frame just run (call after runFrame). Boot frames before the start scene
    /// are not recorded: a script does not reach them either.
    void capture(Engine& engine);
    /// Flushes and closes; false when a line could not be written.
    bool close();

  private:
    void line(long long frame, const char* what, const glm::vec2* screen);
    std::FILE* file_ = nullptr;
    bool failed_ = false;
    bool hasPosition_ = false;
    glm::vec2 last_{0.0f};
};

}  // namespace eng
