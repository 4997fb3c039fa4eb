#include "level/GuideHand.h"

#include <algorithm>
#include <glm/glm.hpp>

#include "level/GamePlayManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/render/WorldVisuals.h"
#include "platform/scene/SceneLoader.h"
#include "platform/ui/UiEvents.h"

void GuideHand::onStart() {
    eng::Engine& e = engine();
    const std::string& scene = e.scenes().activeName();
    if (std::find(scenes.begin(), scenes.end(), scene) == scenes.end()) return hide();
    // The hint drawings are hidden by now; their points (children) still stand where they are.
    // Taken from the controller, or found by tag when it has not started yet.
    std::vector<eng::Object*> hints;
    if (const GamePlayManager* gm = e.findOfType<GamePlayManager>())
        for (const auto& h : gm->Hint)
            if (h) hints.push_back(h.get());
    if (hints.empty()) hints = e.findAllWithTag("Hint");
    for (const eng::Object* hint : hints)
        for (const eng::Object* p : hint->children())
            path_.push_back({p->position().x, p->position().y, 0.0f});
    for (std::size_t i = 1; i < path_.size(); ++i)
        length_ += glm::distance(path_[i - 1], path_[i]);
    if (path_.size() < 2 || length_ <= 0.0f) {
        e.log().error("GuideHand: level " + scene + " has no hint path to trace");
        return hide();
    }
}

void GuideHand::hide() {
    object().setActive(false);
}

void GuideHand::onFrame() {
    eng::Engine& e = engine();
    const eng::Input& in = e.input();
    if (in.pointerDown()) {
        // A press on a button (the hint, the pause) is not the player's first stroke.
        auto* events = e.findService<eng::UiEvents>();
        if (!events || !events->pointerOverUi()) return hide();
    }
    // Real time: the guide keeps moving while the level waits for the first stroke.
    along_ += e.time().unscaledDeltaTime() * kSpeed;
    const float cycle = length_ + kRest * kSpeed;
    if (along_ >= cycle) along_ = 0.0f;

    float left = std::min(along_, length_);
    std::vector<glm::vec3> drawn{path_.front()};
    glm::vec3 tip = path_.front();
    for (std::size_t i = 1; i < path_.size() && left > 0.0f; ++i) {
        const float seg = glm::distance(path_[i - 1], path_[i]);
        const float t = seg > 0.0f ? std::min(left / seg, 1.0f) : 1.0f;
        tip = path_[i - 1] + (path_[i] - path_[i - 1]) * t;
        drawn.push_back(tip);
        left -= seg;
    }
    if (eng::Object* h = hand.get()) h->setPosition(tip);
    if (eng::PolylineView* line = trail.get()) line->points = drawn;
}

void registerGuideHand(eng::Registry& registry) {
    registry.add<GuideHand>("GuideHand")
        .field("scenes", &GuideHand::scenes)
        .field("hand", &GuideHand::hand)
        .field("trail", &GuideHand::trail);
}
