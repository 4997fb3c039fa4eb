#include "platform/automation/TimingReport.h"

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numeric>

#include "platform/core/Engine.h"
#include "platform/render/RenderService.h"

namespace eng {

using Json = nlohmann::json;

TimingReport::TimingReport(Engine& engine)
    : engine_(engine),
      start_(std::chrono::steady_clock::now()),
      startGameTime_(engine.time().timePrecise()) {
    engine_.setFrameRecorder([this](const FrameTimes& ft) {
        const auto begin = std::chrono::steady_clock::now();
        frames_.push_back(ft);
        presentMs_.push_back(0.0);
        // One map for the whole run, and the series of each of its figures looked up only when
        // a new figure appears: the report's cost stays far below the frame's.
        for (auto& [k, v] : figures_)
            v = 0.0;
        figures_["objects"] = static_cast<double>(engine_.objectCount());
        for (auto& s : samplers_)
            s(figures_);
        figures_["timingMs"] = 0.0;
        if (seriesOf_.size() != figures_.size()) {
            seriesOf_.clear();
            for (auto& [k, v] : figures_) {
                std::vector<double>& series = series_[k];
                series.resize(frames_.size() - 1, 0.0);  // a figure that appears late
                seriesOf_.push_back(&series);
            }
        }
        std::size_t i = 0;
        for (auto& [k, v] : figures_)
            seriesOf_[i++]->push_back(v);
        // The report's own cost, so that a run shows what measuring it took.
        series_["timingMs"].back() =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin)
                .count();
    });
    if (auto* render = engine_.findService<RenderService>()) {
        renderer_ = render->rendererName();
        device_ = render->deviceName();
        // The present follows the frame's recording, so it belongs to the last frame recorded.
        render->setPresentRecorder([this](double ms) {
            if (!presentMs_.empty()) presentMs_.back() = ms;
        });
    }
}

TimingReport::~TimingReport() {
    engine_.setFrameRecorder(nullptr);
    if (auto* render = engine_.findService<RenderService>()) render->setPresentRecorder(nullptr);
}

void TimingReport::addSampler(std::function<void(std::map<std::string, double>&)> sampler) {
    samplers_.push_back(std::move(sampler));
}

Json TimingReport::stats(std::vector<double> v) {
    if (v.empty()) return {{"mean", 0}, {"p50", 0}, {"p95", 0}, {"p99", 0}, {"max", 0}};
    std::sort(v.begin(), v.end());
    auto pct = [&](double p) {
        std::size_t i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
        return v[std::min(i, v.size() - 1)];
    };
    double mean = std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size());
    return {{"mean", mean},
            {"p50", pct(0.5)},
            {"p95", pct(0.95)},
            {"p99", pct(0.99)},
            {"max", v.back()}};
}

double TimingReport::peakMemoryMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

Json TimingReport::summary() const {
    auto series = [&](auto member) {
        std::vector<double> v;
        v.reserve(frames_.size());
        for (std::size_t i = 0; i < frames_.size(); ++i)
            v.push_back(member(frames_[i], presentMs_[i]));
        return stats(std::move(v));
    };
    Json j;
    j["frames"] = frames_.size();
    j["renderer"] = renderer_;
    j["device"] = device_;
    j["frameMs"] = series([](const FrameTimes& f, double) { return f.total; });
    j["frameWithoutRenderMs"] =
        series([](const FrameTimes& f, double) { return f.total - f.render; });
    j["physicsMs"] = series([](const FrameTimes& f, double) { return f.fixedServices; });
    j["fixedComponentsMs"] = series([](const FrameTimes& f, double) { return f.fixedComponents; });
    j["componentStepsMs"] = series(
        [](const FrameTimes& f, double) { return f.starts + f.frameSteps + f.fixedComponents; });
    j["scheduledMs"] = series([](const FrameTimes& f, double) { return f.scheduled; });
    j["inputAndMessagesMs"] =
        series([](const FrameTimes& f, double) { return f.input + f.messages; });
    j["destroyAndLoadMs"] = series([](const FrameTimes& f, double) { return f.destroyAndLoad; });
    j["renderMs"] = series([](const FrameTimes& f, double) { return f.render; });
    j["presentMs"] = series([](const FrameTimes&, double present) { return present; });
    j["windowFrameMs"] =
        series([](const FrameTimes& f, double present) { return f.total + present; });
    Json extra = Json::object();
    for (auto& [k, v] : series_)
        extra[k] = stats(v);
    j["figures"] = std::move(extra);
    // Frame by frame, for windows of a run (before and after an event), to 3 decimals.
    auto rounded = [](double v) { return std::round(v * 1000.0) / 1000.0; };
    Json perFrame = Json::object();
    Json total = Json::array(), noRender = Json::array(), render = Json::array(),
         present = Json::array();
    for (std::size_t i = 0; i < frames_.size(); ++i) {
        total.push_back(rounded(frames_[i].total));
        noRender.push_back(rounded(frames_[i].total - frames_[i].render));
        render.push_back(rounded(frames_[i].render));
        present.push_back(rounded(presentMs_[i]));
    }
    perFrame["frameMs"] = std::move(total);
    perFrame["frameWithoutRenderMs"] = std::move(noRender);
    perFrame["renderMs"] = std::move(render);
    perFrame["presentMs"] = std::move(present);
    for (auto& [k, v] : series_) {
        Json a = Json::array();
        for (double x : v)
            a.push_back(rounded(x));
        perFrame[k] = std::move(a);
    }
    j["perFrame"] = std::move(perFrame);
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    double game = engine_.time().timePrecise() - startGameTime_;
    j["wallSeconds"] = wall;
    j["gameSeconds"] = game;
    j["gameSecondsPerWallSecond"] = wall > 0 ? game / wall : 0.0;
    j["peakMemoryMb"] = peakMemoryMb();
    return j;
}

bool TimingReport::write(const std::string& path) const {
    std::ofstream out(path);
    if (!out) return false;
    out << summary().dump(2) << '\n';
    return static_cast<bool>(out);
}

}  // namespace eng
