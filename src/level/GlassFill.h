#pragma once
// The glass's inner trigger zone: counts the free particles that enter it, calms them, changes
// the glass's face, and at the 71st particle wins the level. Two seconds after the win it saves
// the progress, asks for an interstitial and opens the level-complete panel.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/render/WorldVisuals.h"

namespace eng {
class Registry;
}

class GamePlayManager;

class GlassFill : public eng::Component {
  public:
    /// Particles in the glass that win the level.
    static constexpr int kWinCount = 71;
    /// Game seconds between the win and the panel.
    static constexpr float kPanelDelay = 2.0f;

    int trigCont = 0;
    eng::Ref<GamePlayManager> gm;
    int Star = 0;
    bool canContinue = true;

    void onStart() override;
    void onTriggerEnter(eng::Collider2D& other) override;
    /// Saves the win and opens the panel; reached through the delayed call by name.
    void nextScene();
    /// Native advertisement, then the level again from the start. Bound by scenes only.
    void Check();

    /// Stars for an ink level: more than 75, 50 and 25 per cent give 3, 2 and 1.
    static int StarsFor(float inkLevel);

  private:
    void showFace(const eng::SpriteRef& face);
};

void registerGlassFill(eng::Registry& registry);
