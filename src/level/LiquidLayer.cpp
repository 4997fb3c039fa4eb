/*
 * Turns the flow service's members into screen-space blobs and puffs and hands them to the
 * painter. collect() fills both lists for one camera; prepare() runs it and passes the blobs on
 * ahead of drawing, and draw() reuses the lists when they were made for its camera or collects
 * them itself. Positions and radii are in that camera's pixels, so lists made for one camera do
 * not fit another. A blob carries only an index into the array looksAt() returns, so the two must
 * agree on the order.
 */
#include "level/LiquidLayer.h"

#include <algorithm>
#include <cmath>

#include "level/DynamicParticle.h"
#include "level/LiquidFlow.h"
#include "level/ParticleLook.h"
#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/render/Camera.h"

namespace {

// Palette: water #3DA9FC with #90D5FF, lava #EF4565 with its core #FF8E3C, gas #D4D8F0 at 70 %.
constexpr eng::Color kWater{0.239f, 0.663f, 0.988f, 0.95f};
constexpr eng::Color kWaterRim{0.565f, 0.835f, 1.0f, 1.0f};
constexpr eng::Color kLava{0.937f, 0.271f, 0.396f, 1.0f};
constexpr eng::Color kLavaBody{0.98f, 0.42f, 0.30f, 1.0f};
constexpr eng::Color kLavaCore{1.0f, 0.62f, 0.26f, 1.0f};
constexpr eng::Color kLavaGlow{1.0f, 0.557f, 0.235f, 0.45f};
constexpr eng::Color kGas{0.831f, 0.847f, 0.941f, 0.7f};
// World units before any swelling; collect() scales it to pixels.
constexpr float kPuffRadius = 0.11f;

}  // namespace

// World lengths become pixels here: at 100 pixels per unit a reach of 0.2 gives a radius of 20.
// Lava starts as a copy of water, so a change to water's radius, surface or highlight band reaches
// lava too, unless lava sets its own value.
std::array<eng::LiquidLook, eng::kLiquidLooks> LiquidLayer::looksAt(float ppu) const {
    eng::LiquidLook water;
    water.radius = reach * ppu;
    water.surface = 0.5f;
    water.rimDepth = 0.95f;
    water.highlightBand = highlightBand * ppu;
    water.body = kWater;
    water.rim = kWaterRim;
    water.highlight = {1.0f, 1.0f, 1.0f, 0.75f};
    // Lava: a red skin, orange-red inside, yellow where it pools, and a glow around it.
    eng::LiquidLook lava = water;
    lava.rimDepth = 0.8f;
    lava.coreDepth = 1.2f;
    lava.glowFrom = 0.2f;
    lava.body = kLavaBody;
    lava.rim = kLava;
    lava.core = kLavaCore;
    lava.glow = kLavaGlow;
    lava.highlight = {1.0f, 0.92f, 0.6f, 0.55f};
    // The order is fixed: collect() tags water blobs 0 and lava blobs 1.
    return {water, lava};
}

void LiquidLayer::onCreate() {
    // Installing here means the layer can be created before the first drop has brought the service
    // in.
    LiquidFlow::install(engine()).setLayer(this);
}

void LiquidLayer::prepare(eng::Painter& painter, const eng::Camera& camera) {
    // Cleared first, so that a failed collect() leaves no mark from an earlier frame for draw() to
    // rely on.
    collectedFor_ = nullptr;
    if (!collect(camera)) return;
    collectedFor_ = &camera;
    painter.prepareLiquid(blobs_, looksAt(camera.pixelsPerUnit()));
}

void LiquidLayer::draw(eng::Painter& painter, const eng::Camera& camera) {
    const bool collected = collectedFor_ == &camera;
    collectedFor_ = nullptr;
    if (!collected && !collect(camera)) return;
    const float ppu = camera.pixelsPerUnit();
    if (!blobs_.empty()) {
        const auto looks = looksAt(ppu);
        painter.drawLiquid(blobs_, looks);
    }
    // Puffs come after the liquid, so gas and steam lie over it. The picture is loaded only once
    // there is a puff to draw, then kept.
    if (puffs_.empty()) return;
    if (!puff_) puff_ = painter.loadTexture(kPuffPicture);
    for (const Puff& p : puffs_) {
        eng::TextureDraw how;
        how.tint = p.color;
        painter.drawTexture(
            *puff_, {p.center.x - p.radius, p.center.y - p.radius, 2 * p.radius, 2 * p.radius},
            how);
    }
}

bool LiquidLayer::collect(const eng::Camera& camera) {
    const LiquidFlow* flow = engine().findService<LiquidFlow>();
    // The lists are left uncleared here, so callers must stop on false rather than read them.
    if (!flow) return false;
    const float ppu = camera.pixelsPerUnit();
    const float now = engine().time().time();
    blobs_.clear();
    puffs_.clear();
    for (const LiquidFlow::Member& m : flow->members()) {
        const DynamicParticle* d = m.drop.get();
        // NONE has to be skipped before the switch, because LookOf() would answer Water for it.
        if (!d || !d->enabled() || !d->object().activeInHierarchy() ||
            d->object().destroyRequested() || d->currentState == DynamicParticle::STATES::NONE)
            continue;
        const glm::vec2 at = camera.worldToScreen(d->object().position());
        switch (ParticleLook::LookOf(*d)) {
            case ParticleLook::Look::Water:
                blobs_.push_back({at, 0});
                break;
            case ParticleLook::Look::Lava:
                blobs_.push_back({at, 1});
                break;
            case ParticleLook::Look::Gas: {
                // A puff swells over its first seconds of rising and thins out.
                const float age = m.gasSince >= 0.0f ? std::max(0.0f, now - m.gasSince) : 0.0f;
                // Size and opacity run on separate clocks: growth ends at 2.5 s, fading at 4 s. At
                // an age of 2 s, grow is 0.8 and the radius 0.11 * 1.96, about 0.216 units, while
                // fade is 0.675 and alpha 0.7 * 0.675, about 0.47. A puff never fades below 35 %
                // of its starting alpha by age.
                const float grow = std::min(age / 2.5f, 1.0f);
                const float fade = 1.0f - 0.65f * std::min(age / 4.0f, 1.0f);
                puffs_.push_back(
                    {at, kPuffRadius * (1.0f + 1.2f * grow) * ppu, kGas.withAlpha(kGas.a * fade)});
                break;
            }
            case ParticleLook::Look::Heated: {
                // Steam keeps the tint its heating gave the sprite and is gone when it has
                // shrunk away: it swells as it goes.
                const float f = std::clamp(d->scaleValue, 0.0f, 1.0f);
                // At a scaleValue of 0.5 the puff has 1.75 times its base radius and half the
                // tint's alpha. A drop without a sprite falls back to the gas colour.
                const eng::SpriteView* sprite = d->sr.get();
                const eng::Color tint = sprite ? sprite->color : kGas;
                puffs_.push_back({at, kPuffRadius * (1.0f + 1.5f * (1.0f - f)) * ppu,
                                  tint.withAlpha(tint.a * f)});
                break;
            }
        }
    }
    return true;
}

void registerLiquidLayer(eng::Registry& registry) {
    registry.add<LiquidLayer>("LiquidLayer")
        .inherits<eng::WorldVisual>()
        .field("reach", &LiquidLayer::reach)
        .field("highlightBand", &LiquidLayer::highlightBand);
}
