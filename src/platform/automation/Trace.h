#pragma once
// The trace: JSON lines, each stamped with the run frame and game time.
#include <cstdint>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

namespace eng {

class Time;

class Trace {
  public:
    explicit Trace(const Time& t) : time_(t) {}
    ~Trace();
    /// Starts writing to a file; false (and nothing written) when it cannot be opened.
    bool open(const std::string& path);
    bool active() const { return file_ != nullptr; }
    /// Whether a line could not be written (a full disk, a closed device); the run should say so.
    bool failed() const { return failed_; }
    /// Adds "frame" and "time" and writes one line; does nothing when no trace is open.
    void write(nlohmann::json event);
    void close();
    /// Keeps lines back while the run's frame numbering is not known yet (boot before the
    /// start scene); release() writes them with their frames counted from `origin`.
    void hold() { holding_ = true; }
    void release(std::int64_t origin);

  private:
    void emit(nlohmann::json& event, std::int64_t frame);
    const Time& time_;
    std::FILE* file_ = nullptr;
    bool holding_ = false;
    bool failed_ = false;
    std::vector<std::pair<std::int64_t, nlohmann::json>> held_;
};

}  // namespace eng
