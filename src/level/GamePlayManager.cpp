/*
 * Runs one level's drawing phase and the switch to simulation. onStart collects the tagged objects
 * and freezes the glass and obstacles; onFrame then turns pointer movement into pencil motion and
 * spent ink. The first release of an allowed stroke calls startSimulation, which frees the bodies
 * and opens the taps. The ink bar's fill amount is the only record of ink left, and the percent
 * label and stars follow from it.
 */
#include "level/GamePlayManager.h"

#include <cmath>
#include <string>

#include "behaviours/TrignometricRotation.h"
#include "level/ParticleGenerator.h"
#include "platform/core/Engine.h"
#include "platform/physics2d/Physics2D.h"
#include "platform/ui/PointerQuery.h"
#include "platform/ui/UiEvents.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiLabel.h"
#include "platform/ui/UiSelectable.h"

namespace {

void setBodyType(eng::Object* o, eng::BodyType2D type) {
    if (!o) return;
    if (auto* body = o->get<eng::Body2D>()) body->setBodyType(type);
}

std::vector<eng::Ref<eng::Object>> refsOf(const std::vector<eng::Object*>& objects) {
    return {objects.begin(), objects.end()};
}

void hide(eng::UiImage* image) {
    if (image) image->object().setActive(false);
}

}  // namespace

// Without a bar the level reads as empty, so onFrame draws no stroke.
float GamePlayManager::inkLevel() const {
    const eng::UiImage* bar = PenCapacity.get();
    return bar ? bar->fillAmount() : 0.0f;
}

void GamePlayManager::onStart() {
    eng::Engine& e = engine();
    hint_used = false;
    setPencilActive(false);
    waterTap = refsOf(e.findAllWithTag("Interactive"));
    Glass = e.findWithTag("GlassParent");
    setBodyType(Glass.get(), eng::BodyType2D::Static);
    Hint = refsOf(e.findAllWithTag("Hint"));
    // Hidden but still referenced, so ShowHint can turn the same objects on later.
    for (auto& h : Hint)
        if (h) h->setActive(false);
    Obs = refsOf(e.findAllWithTag("Obstacle"));
    for (auto& o : Obs)
        setBodyType(o.get(), eng::BodyType2D::Static);
}

void GamePlayManager::onFrame() {
    eng::Engine& e = engine();
    const eng::Input& in = e.input();
    const glm::vec3 p = eng::pointerWorldPoint(e);
    const glm::vec3 l = LastMosPos;

    if (inkLevel() <= 0.01f || !in.pointerHeld()) setPencilActive(false);

    if (in.pointerDown()) {
        // A press that selected a UI element (a button) is not a stroke: no ink, no start.
        auto* events = e.findService<eng::UiEvents>();
        // Decided once per press and kept until the next one, so dragging off a button does not
        // begin a stroke and releasing it does not start the simulation.
        allowDrawing = !(events && events->selected());
    } else if (in.pointerHeld() && allowDrawing && inkLevel() > 0.0f) {
        const glm::vec3 delta = p - l;
        // Compares squared length, so movement under 0.00001 units counts as holding still: the
        // pencil stops rocking and no ink is spent.
        if (glm::dot(delta, delta) >= 1e-10f) {
            if (eng::Object* pencil = Pencil.get()) pencil->setPosition({l.x, l.y, 0.0f});
            setPencilActive(true);
            setPencilRocking(true);
            spendInk(std::sqrt(glm::dot(delta, delta)));
        } else {
            setPencilRocking(false);
        }
    } else if (in.pointerUp() && allowDrawing) {
        // startSimulation raises clickCont, so releasing a later stroke does not start it again.
        if (clickCont == 0) startSimulation();
        setPencilActive(false);
    }

    // Updated on every frame, drawing or not, so a new stroke is measured from its press point and
    // not from where the last one ended.
    LastMosPos = p;
}

void GamePlayManager::spendInk(float distance) {
    eng::UiImage* bar = PenCapacity.get();
    if (!bar) return;
    // A full bar lasts for kInkTravel units of pointer travel.
    bar->setFillAmount(bar->fillAmount() - distance / kInkTravel);
    // Multiplied in float: 0.74f × 100 must read 74, not 73.
    const float scaled = bar->fillAmount() * 100.0f;
    const int percent = static_cast<int>(std::floor(scaled));
    if (eng::UiLabel* label = PenPercent.get()) label->setText(std::to_string(percent) + " %");
    // The tests are independent, so one long movement can hide several stars. A fill of 0.75 keeps
    // all three; 0.25 gives 25, which hides Star3 and Star2 but keeps Star1. Nothing here shows a
    // star again.
    if (percent <= 74) hide(Star3.get());
    if (percent <= 49) hide(Star2.get());
    if (percent <= 24) hide(Star1.get());
}

void GamePlayManager::startSimulation() {
    setBodyType(Glass.get(), eng::BodyType2D::Dynamic);
    for (auto& o : Obs)
        setBodyType(o.get(), eng::BodyType2D::Dynamic);
    // Tagged objects without a ParticleGenerator are passed over.
    for (auto& tap : waterTap)
        if (tap)
            if (auto* gen = tap->get<ParticleGenerator>()) gen->setEnabled(true);
    ++clickCont;
}

void GamePlayManager::ShowHint() {
    // Records that the hint was asked for; onStart clears it.
    hint_used = true;
    for (auto& h : Hint)
        if (h) h->setActive(true);
}

void GamePlayManager::setPencilActive(bool active) {
    if (eng::Object* pencil = Pencil.get()) pencil->setActive(active);
}

void GamePlayManager::setPencilRocking(bool on) {
    if (eng::Object* pencil = Pencil.get())
        if (auto* rock = pencil->get<TrignometricRotation>()) rock->setEnabled(on);
}
