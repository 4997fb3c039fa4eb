/*
 * Collects the times of each frame and sums up a run as JSON. The constructor registers callbacks
 * with the engine and, if there is one, the render service. Each recorded frame adds a row and a
 * value to the column of every current figure, and the present callback later completes the last
 * row. Columns are padded to the number of rows, so an index means the same frame in both.
 */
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
    engine_.setFrameRecorder([this](const FrameTimes& ft) { record(ft); });
    // The render service is looked up only here, so it has to be installed before the report is
    // created for device names and present times to be recorded.
    if (auto* render = engine_.findService<RenderService>()) {
        renderer_ = render->rendererName();
        device_ = render->deviceName();
        // The present follows the frame's recording, so it belongs to the last frame recorded.
        render->setPresentRecorder([this](double ms) {
            if (!frames_.empty()) frames_.back().present = static_cast<float>(ms);
        });
    }
}

// Both callbacks hold this, so they are removed here; otherwise the next frame would call into a
// destroyed report.
TimingReport::~TimingReport() {
    engine_.setFrameRecorder(nullptr);
    if (auto* render = engine_.findService<RenderService>()) render->setPresentRecorder(nullptr);
}

void TimingReport::record(const FrameTimes& ft) {
    const auto begin = std::chrono::steady_clock::now();
    auto f = [](double v) { return static_cast<float>(v); };
    // The final 0 is the present time, which is not known yet and stays 0 if no present is
    // reported.
    frames_.push_back({f(ft.total), f(ft.input), f(ft.messages), f(ft.fixedComponents),
                       f(ft.fixedServices), f(ft.starts), f(ft.frameSteps), f(ft.scheduled),
                       f(ft.destroyAndLoad), f(ft.render), 0.0f});
    // Figures are zeroed, not removed, so one that no sampler sets in this frame is recorded as 0
    // and its column keeps growing.
    for (auto& [k, v] : figures_)
        v = 0.0;
    figures_["objects"] = static_cast<double>(engine_.objectCount());
    // Samplers write into the shared map and may add new names, which get their column below.
    for (auto& s : samplers_)
        s(figures_);
    for (auto& [k, v] : figures_) {
        std::vector<float>& column = series_[k];
        // A figure that appears late starts at 0 for the frames before it.
        column.resize(frames_.size() - 1, 0.0f);
        column.push_back(static_cast<float>(v));
    }
    // The report's own cost, so that a run shows what measuring it took.
    std::vector<float>& own = series_["timingMs"];
    // Taken after the samplers and columns, so their cost is included. The row was added above,
    // hence size minus 1 is the number of earlier frames.
    own.resize(frames_.size() - 1, 0.0f);
    own.push_back(static_cast<float>(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin)
            .count()));
}

// Adds a full row for work done between frames. It counts in the number of frames, and the
// samplers run for it too.
void TimingReport::recordOutsideFrame(double ms) {
    FrameTimes ft;
    ft.total = ms;
    ft.destroyAndLoad = ms;
    record(ft);
}

void TimingReport::addSampler(std::function<void(std::map<std::string, double>&)> sampler) {
    samplers_.push_back(std::move(sampler));
}

Json TimingReport::stats(const std::vector<float>& values) {
    return stats(std::vector<double>(values.begin(), values.end()));
}

// Works on its own copy, because sorting would destroy the frame order that the per-frame lists
// need.
Json TimingReport::stats(std::vector<double> v) {
    // Empty input must leave here: the mean would divide by zero and back() needs an element.
    if (v.empty()) return {{"mean", 0}, {"p50", 0}, {"p95", 0}, {"p99", 0}, {"max", 0}};
    std::sort(v.begin(), v.end());
    auto pct = [&](double p) {
        // Picks the nearest rank without interpolation. For 5 values p50 gives 0.5 * 4 + 0.5 =
        // 2.5, so index 2, and p95 gives 4.3, so index 4.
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
    // Zeroed first, so a failed call reports 0.
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

Json TimingReport::summary() const {
    // Applies one selector to each row and reduces the results to statistics. The present time is
    // passed separately as a double.
    auto series = [&](auto member) {
        std::vector<double> v;
        v.reserve(frames_.size());
        for (const Row& r : frames_)
            v.push_back(member(r, static_cast<double>(r.present)));
        return stats(std::move(v));
    };
    Json j;
    j["frames"] = frames_.size();
    j["renderer"] = renderer_;
    j["device"] = device_;
    j["frameMs"] = series([](const Row& f, double) { return f.total; });
    j["frameWithoutRenderMs"] = series([](const Row& f, double) { return f.total - f.render; });
    j["physicsMs"] = series([](const Row& f, double) { return f.fixedServices; });
    j["fixedComponentsMs"] = series([](const Row& f, double) { return f.fixedComponents; });
    // Includes the fixed component time that is also listed alone above, so these entries overlap
    // and do not add up to the frame time.
    j["componentStepsMs"] =
        series([](const Row& f, double) { return f.starts + f.frameSteps + f.fixedComponents; });
    j["scheduledMs"] = series([](const Row& f, double) { return f.scheduled; });
    j["inputAndMessagesMs"] = series([](const Row& f, double) { return f.input + f.messages; });
    j["destroyAndLoadMs"] = series([](const Row& f, double) { return f.destroyAndLoad; });
    j["renderMs"] = series([](const Row& f, double) { return f.render; });
    j["presentMs"] = series([](const Row&, double present) { return present; });
    // The present is measured outside the frame's total, so the two are added.
    j["windowFrameMs"] = series([](const Row& f, double present) { return f.total + present; });
    Json extra = Json::object();
    for (auto& [k, v] : series_)
        extra[k] = stats(v);
    j["figures"] = std::move(extra);
    // Frame by frame, for windows of a run (before and after an event), to 3 decimals.
    auto rounded = [](double v) { return std::round(v * 1000.0) / 1000.0; };
    Json perFrame = Json::object();
    Json total = Json::array(), noRender = Json::array(), render = Json::array(),
         present = Json::array();
    for (const Row& r : frames_) {
        total.push_back(rounded(r.total));
        noRender.push_back(rounded(r.total - r.render));
        render.push_back(rounded(r.render));
        present.push_back(rounded(r.present));
    }
    perFrame["frameMs"] = std::move(total);
    perFrame["frameWithoutRenderMs"] = std::move(noRender);
    perFrame["renderMs"] = std::move(render);
    perFrame["presentMs"] = std::move(present);
    // Figures share one object with the lists above, so a figure named like one of them would
    // replace it.
    for (auto& [k, v] : series_) {
        Json a = Json::array();
        for (float x : v)
            a.push_back(rounded(x));
        perFrame[k] = std::move(a);
    }
    j["perFrame"] = std::move(perFrame);
    // Both clocks count from the report's construction. 60 game seconds in 12 wall seconds give a
    // ratio of 5, a run five times faster than real time.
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
    // A full disk shows at the flush, not at the write into the buffer.
    out.flush();
    return static_cast<bool>(out);
}

}  // namespace eng
