#pragma once
// The level controller: prepares the level before its first frame (glass and obstacles frozen,
// hints and the pencil hidden, taps collected), runs the ink meter, the pencil cursor and the
// in-level stars while the player draws, and starts the simulation at the first counted release.
// It never builds or stops a stroke: LineMaker reads the same pointer by itself.
#include <glm/glm.hpp>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/render/WorldVisuals.h"

namespace eng {
class UiImage;
class UiLabel;
}  // namespace eng

class GamePlayManager : public eng::Component {
  public:
    /// One full bar of ink is this much finger travel, in world units.
    static constexpr float kInkTravel = 25.0f;

    eng::Ref<eng::Object> Pencil;
    eng::SpriteRef SurpriseGlass;
    eng::SpriteRef HappyGlass;
    eng::Ref<eng::UiImage> PenCapacity;
    eng::Ref<eng::UiLabel> PenPercent;
    std::vector<eng::Ref<eng::Object>> Hint;
    eng::Ref<eng::UiImage> Star1;
    eng::Ref<eng::UiImage> Star2;
    eng::Ref<eng::UiImage> Star3;
    eng::Ref<eng::Object> LevComp;
    std::vector<eng::Ref<eng::Object>> Obs;
    std::vector<eng::Ref<eng::Object>> waterTap;
    eng::Ref<eng::Object> Glass;
    glm::vec3 LastMosPos{0.0f};
    bool allowDrawing = true;
    int clickCont = 0;
    bool hint_used = false;

    /// Shows the hint drawings (the hint button decides whether that is allowed).
    void ShowHint();
    /// The ink level: the bar's fill amount (0 without a bar).
    float inkLevel() const;

    void onStart() override;
    void onFrame() override;

  private:
    void spendInk(float distance);
    void startSimulation();
    void setPencilActive(bool active);
    void setPencilRocking(bool on);
};
