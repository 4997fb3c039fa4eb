#pragma once
// Draws every liquid drop of the scene in one go, in place of the drops' own pictures: water and
// lava as one body each (metaballs: drops close together merge into one smooth surface with a
// lighter rim and a highlight; lava orange-red with a bright core and a glow), gas and steam as
// soft puffs that swell and fade as they rise. Each drop's look still follows its state
// (ParticleLook::LookOf). A level has one (the Level template's "Liquid"); in a scene without one
// the drops draw their own pictures.
#include <array>
#include <memory>
#include <vector>

#include "platform/render/LiquidField.h"
#include "platform/render/WorldVisuals.h"

namespace eng {
class Registry;
}

class LiquidLayer : public eng::WorldVisual {
  public:
    /// The soft picture gas and steam are drawn with (a white disc fading out to its edge).
    static constexpr const char* kPuffPicture = "sprites/hazards/puff.svg";

    /// World units from a drop's centre to where its bump of the field ends: a lone drop is drawn
    /// about 0.11 across its centre for the collider's 0.08, so touching drops overlap and merge.
    float reach = 0.2f;
    /// World units lit by the highlight under the liquid's upper surfaces.
    float highlightBand = 0.03f;

    /// The looks at a camera's scale (pixels per world unit): water, then lava.
    std::array<eng::LiquidLook, eng::kLiquidLooks> looksAt(float pixelsPerUnit) const;

    void onCreate() override;
    void prepare(eng::Painter& painter, const eng::Camera& camera) override;
    void draw(eng::Painter& painter, const eng::Camera& camera) override;

  private:
    /// The drops as blobs and puffs in screen pixels; false without the flow service.
    bool collect(const eng::Camera& camera);

    struct Puff {
        glm::vec2 center;
        float radius;
        eng::Color color;
    };
    std::vector<eng::LiquidBlob> blobs_;
    std::vector<Puff> puffs_;
    // The camera prepare() collected blobs_ and puffs_ for; draw() in the same frame uses them
    // instead of walking the drops again, and clears it.
    const eng::Camera* collectedFor_ = nullptr;
    std::shared_ptr<eng::Texture> puff_;
};

void registerLiquidLayer(eng::Registry& registry);
