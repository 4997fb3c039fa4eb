#pragma once
// Collects per-frame timings of a run and writes a summary (percentiles) as JSON.
#include <chrono>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/core/FrameTimes.h"

namespace eng {

class Engine;

class TimingReport {
  public:
    /// Starts recording every frame of the engine (and, with a window, each frame's present).
    explicit TimingReport(Engine& engine);
    ~TimingReport();
    TimingReport(const TimingReport&) = delete;
    TimingReport& operator=(const TimingReport&) = delete;

    /// Extra per-frame figures from services (physics split, counts), sampled after each frame.
    void addSampler(std::function<void(std::map<std::string, double>& figures)> sampler);
    /// Records work done outside a frame (the start scene's load before the first frame) as an
    /// entry of its own, so that a stall there shows like any frame's.
    void recordOutsideFrame(double ms);

    nlohmann::json summary() const;
    bool write(const std::string& path) const;

    /// mean, p50, p95, p99, max of a series.
    static nlohmann::json stats(std::vector<double> values);
    static nlohmann::json stats(const std::vector<float>& values);
    /// Peak resident memory of this process in megabytes.
    static double peakMemoryMb();

  private:
    // One frame as reported, in floats: a long run keeps every frame.
    struct Row {
        float total, input, messages, fixedComponents, fixedServices, starts, frameSteps, scheduled,
            destroyAndLoad, render;
        float present;  // the present that followed it (0 headless)
    };
    void record(const FrameTimes& ft);
    Engine& engine_;
    std::vector<Row> frames_;
    std::string renderer_, device_;
    std::map<std::string, std::vector<float>> series_;
    std::map<std::string, double> figures_;  // reused each frame
    std::vector<std::function<void(std::map<std::string, double>&)>> samplers_;
    std::chrono::steady_clock::time_point start_;
    double startGameTime_ = 0.0;
};

}  // namespace eng
