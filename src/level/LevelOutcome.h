#pragma once
// How the level stands: a gauge beside the glass shows the drops counted in it out of the 71 that
// win, and once the level can no longer be won the failure panel opens. A level is lost when the
// simulation has started, every tap has closed, no free drop has moved for two seconds (or none
// is left: all are in the glass, gone, or fallen out of sight) and fewer than 71 are in the glass.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace eng {
class Registry;
class UiImage;
class UiLabel;
}  // namespace eng

class GamePlayManager;
class GlassFill;

class LevelOutcome : public eng::Component {
  public:
    /// Game seconds without a moving drop after which the level counts as settled.
    static constexpr float kSettleSeconds = 2.0f;
    /// A drop slower than this (world units per second) has stopped moving: resting liquid
    /// still stirs a little, and a creeping drop can no longer reach the glass in time.
    static constexpr float kStillSpeed = 0.5f;

    /// The gauge: its UI object is kept beside the glass; its bar's fill is drops / 71.
    eng::Ref<eng::Object> Gauge;
    eng::Ref<eng::UiImage> GaugeFill;
    eng::Ref<eng::UiLabel> GaugeText;
    /// Inactive until the level is lost; its label tells how many drops made it.
    eng::Ref<eng::Object> FailPanel;
    eng::Ref<eng::UiLabel> FailText;

    float stillSeconds = 0.0f;
    bool failed = false;

    /// Drops counted in the glass so far.
    int drops() const;
    /// Every tap has run and closed, and the simulation has started.
    bool tapsClosed() const;

    void onStart() override;
    void onFrame() override;
    void onLateFrame() override;

  private:
    bool won() const;
    /// No free drop moves (or none is left in sight).
    bool dropsAtRest();
    void showFailure();
    void placeGauge();

    eng::Ref<GlassFill> fill_;
    eng::Ref<GamePlayManager> level_;
};

void registerLevelOutcome(eng::Registry& registry);
