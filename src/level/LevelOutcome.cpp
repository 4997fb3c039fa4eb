/*
 * Reads GlassFill's count and the controller's taps each frame, and declares a loss once nothing
 * can change the count any more. onFrame refreshes the gauge first, then runs a timer that grows
 * only while the level is neither won nor lost, the taps are closed and the free drops rest. The
 * failed flag ends that check for good, while onLateFrame goes on placing the gauge beside the
 * glass.
 */
#include "level/LevelOutcome.h"

#include <algorithm>
#include <glm/glm.hpp>
#include <string>

#include "level/GamePlayManager.h"
#include "level/GlassFill.h"
#include "level/ParticleGenerator.h"
#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/physics2d/Physics2D.h"
#include "platform/render/Camera.h"
#include "platform/ui/UiEvents.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiLabel.h"
#include "platform/ui/UiRect.h"

namespace {

std::string countText(int drops) {
    return std::to_string(drops) + " / " + std::to_string(GlassFill::kWinCount);
}

}  // namespace

void LevelOutcome::onStart() {
    fill_ = engine().findOfType<GlassFill>();
    level_ = engine().findOfType<GamePlayManager>();
    if (!fill_) engine().log().error("LevelOutcome: this level has no GlassFill; no gauge");
}

int LevelOutcome::drops() const {
    const GlassFill* f = fill_.get();
    return f ? f->trigCont : 0;
}

// Either sign is enough: GlassFill clears canContinue at the win, and the count may climb past the
// target afterwards.
bool LevelOutcome::won() const {
    const GlassFill* f = fill_.get();
    return f && (!f->canContinue || f->trigCont >= GlassFill::kWinCount);
}

bool LevelOutcome::tapsClosed() const {
    const GamePlayManager* gm = level_.get();
    // Before the first counted release the taps have not been started, so a disabled generator
    // does not yet mean a finished one.
    if (!gm || gm->clickCont == 0) return false;
    for (const auto& tap : gm->waterTap) {
        const eng::Object* t = tap.get();
        // An empty reference, or a tap without a generator, cannot hold the level open.
        if (!t) continue;
        const auto* gen = t->get<ParticleGenerator>();
        if (gen && gen->enabled()) return false;
    }
    return true;
}

bool LevelOutcome::dropsAtRest() {
    eng::Engine& e = engine();
    // Drops that fell past the floor's ends fall for ever: below the view they count as gone.
    float floorOfView = -1e30f;
    // With the camera at y 0 and an orthographic size of 5, drops below -6 are ignored. Without a
    // camera the limit stays so low that in practice every drop is checked.
    if (const eng::Camera* cam = eng::Camera::main(e))
        floorOfView = cam->object().position().y - cam->orthographicSize - 1.0f;
    // Counted drops carry another tag by now, so movement inside the glass does not delay the
    // verdict.
    for (eng::Object* drop : e.findAllWithTag("DynamicParticle")) {
        if (drop->position().y < floorOfView) continue;
        const eng::Body2D* body = drop->get<eng::Body2D>();
        if (body && glm::length(body->velocity()) > kStillSpeed) return false;
    }
    return true;
}

void LevelOutcome::onFrame() {
    const int n = drops();
    if (eng::UiImage* bar = GaugeFill.get())
        bar->setFillAmount(static_cast<float>(n) / static_cast<float>(GlassFill::kWinCount));
    if (eng::UiLabel* label = GaugeText.get()) label->setText(countText(n));

    // The timer restarts from zero, so the settled time must be unbroken: 1.5 seconds of rest, one
    // moving drop, and the full two seconds are needed again.
    if (failed || won() || !tapsClosed()) {
        stillSeconds = 0.0f;
        return;
    }
    if (dropsAtRest())
        stillSeconds += engine().time().deltaTime();
    else
        stillSeconds = 0.0f;
    if (stillSeconds >= kSettleSeconds) showFailure();
}

void LevelOutcome::showFailure() {
    // Set first, and never cleared here, so onFrame cannot open the panel a second time.
    failed = true;
    engine().log().debug("level lost with " + std::to_string(drops()) + " drops in the glass");
    if (eng::UiLabel* label = FailText.get())
        label->setText("杯中只有 " + countText(drops()) + " 滴水");
    if (eng::Object* panel = FailPanel.get()) panel->setActive(true);
}

void LevelOutcome::onLateFrame() {
    placeGauge();
}

void LevelOutcome::placeGauge() {
    eng::Object* gauge = Gauge.get();
    const GlassFill* f = fill_.get();
    eng::Object* glass = f ? f->object().parent() : nullptr;
    eng::Camera* cam = eng::Camera::main(engine());
    if (!gauge || !glass || !cam) return;
    const auto* rect = gauge->get<eng::UiRect>();
    auto* events = engine().findService<eng::UiEvents>();
    if (!rect || !events) return;
    // Beside the glass's right wall, or its left one where the right would leave the screen.
    const glm::vec2 size = events->screenBox(*rect).size();
    const glm::vec3 at = glass->position();
    const float w = static_cast<float>(engine().screen().width);
    const float h = static_cast<float>(engine().screen().height);
    glm::vec2 p = cam->worldToScreen({at.x + 1.0f, at.y, 0.0f});
    // The position is the gauge's centre. On a screen 1080 wide, a gauge 200 wide centred at 1000
    // would end at 1100, so it moves to the left side.
    if (p.x + size.x * 0.5f > w) p = cam->worldToScreen({at.x - 1.0f, at.y, 0.0f});
    // std::clamp needs an upper bound no smaller than the lower one. The inner max ensures that
    // for a gauge wider than the screen: width 200 on a screen of 100 gives 100 for both bounds.
    p.x = std::clamp(p.x, size.x * 0.5f, std::max(size.x * 0.5f, w - size.x * 0.5f));
    p.y = std::clamp(p.y, size.y * 0.5f, std::max(size.y * 0.5f, h - size.y * 0.5f));
    gauge->setPosition({p.x, p.y, 0.0f});
}

void registerLevelOutcome(eng::Registry& registry) {
    registry.add<LevelOutcome>("LevelOutcome")
        .field("Gauge", &LevelOutcome::Gauge)
        .field("GaugeFill", &LevelOutcome::GaugeFill)
        .field("GaugeText", &LevelOutcome::GaugeText)
        .field("FailPanel", &LevelOutcome::FailPanel)
        .field("FailText", &LevelOutcome::FailText)
        .field("stillSeconds", &LevelOutcome::stillSeconds)
        .field("failed", &LevelOutcome::failed);
}
