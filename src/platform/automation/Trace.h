#pragma once
// The trace: JSON lines, each stamped with the run frame and game time.
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

namespace eng {

class Time;

class Trace {
  public:
    explicit Trace(const Time& t) : time_(t) {}
    ~Trace();
    /// Starts writing to a file; false (and nothing written) when it cannot be opened.
    bool open(const std::string& path);
    bool active() const { return file_ != nullptr; }
    /// Adds "frame" and "time" and writes one line; does nothing when no trace is open.
    void write(nlohmann::json event);
    void close();

  private:
    const Time& time_;
    std::FILE* file_ = nullptr;
};

}  // namespace eng
