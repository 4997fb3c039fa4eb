#pragma once
// The clocks: game time (scaled, stops at time scale 0), real time, the scene clock, frame lengths.
#include <cstdint>
#include <functional>

namespace eng {

class Time {
  public:
    /// Game seconds since the run started (scaled).
    float time() const { return static_cast<float>(gameTime_); }
    double timePrecise() const { return gameTime_; }
    /// Seconds since the run started, unscaled; runs on while paused.
    float realTime() const { return static_cast<float>(realTime_); }
    double realTimePrecise() const { return realTime_; }
    /// Game seconds since the current scene was loaded.
    float sceneTime() const { return static_cast<float>(gameTime_ - sceneStart_); }
    /// Length of the current frame in game seconds (the fixed step inside fixed steps).
    float deltaTime() const { return inFixedStep_ ? fixedDeltaTime_ : deltaTime_; }
    float unscaledDeltaTime() const { return unscaledDeltaTime_; }
    float fixedDeltaTime() const { return fixedDeltaTime_; }
    void setFixedDeltaTime(float dt) { fixedDeltaTime_ = dt > 0 ? dt : fixedDeltaTime_; }
    float timeScale() const { return timeScale_; }
    void setTimeScale(float s);
    int targetFrameRate() const { return targetFrameRate_; }
    void setTargetFrameRate(int fps);
    int vSyncCount() const { return vSyncCount_; }
    void setVSyncCount(int n);
    /// Frames since the run started.
    std::int64_t frameCount() const { return frameCount_; }
    /// Frame number as scripts and traces count it (0 = first frame of the start scene).
    std::int64_t runFrame() const { return frameCount_ - frameOrigin_; }
    bool inFixedStep() const { return inFixedStep_; }

    /// Called when the time scale, frame rate or vertical sync changes (for the trace).
    std::function<void(const char* what, double value)> onChange;

  private:
    friend class Engine;
    void beginFrame(double unscaledDt) {
        unscaledDeltaTime_ = static_cast<float>(unscaledDt);
        deltaTime_ = static_cast<float>(unscaledDt * timeScale_);
        realTime_ += unscaledDt;
        gameTime_ += unscaledDt * timeScale_;
        ++frameCount_;
    }
    double gameTime_ = 0.0;
    double realTime_ = 0.0;
    double sceneStart_ = 0.0;
    float deltaTime_ = 0.0f;
    float unscaledDeltaTime_ = 0.0f;
    float fixedDeltaTime_ = 1.0f / 60.0f;
    float timeScale_ = 1.0f;
    int targetFrameRate_ = -1;
    int vSyncCount_ = 1;
    std::int64_t frameCount_ = -1;
    std::int64_t frameOrigin_ = 0;
    bool inFixedStep_ = false;
};

}  // namespace eng
