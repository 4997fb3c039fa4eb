#pragma once
// One liquid particle: a small state machine (water, gas, lava, none) plus a heated flag. The
// state sets how strongly it falls; water touching lava boils into gas, which floats up; touching
// a "Hot" object heats it, after which it rises, passes through everything and shrinks away.
#include <cstdint>
#include <vector>

#include "platform/core/Codec.h"
#include "platform/core/Color.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace eng {
class Body2D;
class Collider2D;
class SpriteView;
}  // namespace eng

class DynamicParticle : public eng::Component {
  public:
    enum class STATES : std::int32_t { WATER = 0, GAS = 1, LAVA = 2, NONE = 3 };

    STATES currentState = STATES::NONE;
    float GAS_FLOATABILITY = 7.0f;
    float particleLifeTime = 3.0f;
    float startTime = 0.0f;
    bool gas = false;
    eng::Color GasCol = eng::Color::white();
    float scaleValue = 0.0f;
    eng::Ref<eng::SpriteView> sr;
    eng::Ref<eng::Body2D> rigid;
    eng::Ref<eng::Collider2D> collider;

    /// Changes the state with its entry effects; NONE destroys the particle.
    void SetState(STATES newState);
    void SetLifeTime(float time) { particleLifeTime = time; }

    void onCreate() override;
    void onFrame() override;
    void onCollisionBegin(const eng::Collision2D& collision) override;

  private:
    void shrink();
    void heat();
};

template <>
struct eng::EnumNames<DynamicParticle::STATES> {
    static std::vector<std::pair<const char*, int>> list() {
        return {{"WATER", 0}, {"GAS", 1}, {"LAVA", 2}, {"NONE", 3}};
    }
};
