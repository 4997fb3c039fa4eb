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

    nlohmann::json summary() const;
    bool write(const std::string& path) const;

    /// mean, p50, p95, p99, max of a series.
    static nlohmann::json stats(std::vector<double> values);
    /// Peak resident memory of this process in megabytes.
    static double peakMemoryMb();

  private:
    Engine& engine_;
    std::vector<FrameTimes> frames_;
    std::vector<double> presentMs_;  // one a frame: the present that followed it (0 headless)
    std::string renderer_, device_;
    std::map<std::string, std::vector<double>> series_;
    std::map<std::string, double> figures_;       // this frame's, by name
    std::vector<std::vector<double>*> seriesOf_;  // the series of each figure, in map order
    std::vector<std::function<void(std::map<std::string, double>&)>> samplers_;
    std::chrono::steady_clock::time_point start_;
    double startGameTime_ = 0.0;
};

}  // namespace eng
