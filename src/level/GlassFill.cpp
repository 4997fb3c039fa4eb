/*
 * Turns trigger contacts into a win. Each fresh particle is retagged, slowed and counted, and the
 * count that reaches kWinCount fixes the stars, clears canContinue and queues nextScene. That
 * delayed call saves first and opens the panel afterwards, so a missing panel does not lose the
 * progress. The ink level, the faces and the panel all come from the GamePlayManager found in
 * onStart, and each use allows for its absence.
 */
#include "level/GlassFill.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "ads/AdEmpty.h"
#include "level/GamePlayManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/physics2d/Physics2D.h"
#include "platform/prefs/Preferences.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneLoader.h"
#include "util/PrefKeys.h"

int GlassFill::StarsFor(float inkLevel) {
    // Multiplied in float like the in-level display, so 0.76 reads 76, not 75.
    const int p = static_cast<int>(std::floor(inkLevel * 100.0f));
    if (p > 75) return 3;
    if (p > 50) return 2;
    if (p > 25) return 1;
    return 0;
}

void GlassFill::onStart() {
    gm = engine().findOfType<GamePlayManager>();
    canContinue = true;
}

// The face is the sprite view on the first child of this zone's parent, so the order of the
// glass's children matters. Without a parent, a child or a view the call does nothing.
void GlassFill::showFace(const eng::SpriteRef& face) {
    eng::Object* glass = object().parent();
    if (!glass || glass->childCount() == 0) return;
    if (auto* view = glass->child(0).get<eng::SpriteView>()) view->setSprite(face.path);
}

void GlassFill::onTriggerEnter(eng::Collider2D& other) {
    eng::Object& particle = other.object();
    if (!particle.compareTag("DynamicParticle")) return;
    GamePlayManager* level = gm.get();
    if (trigCont == 0 && level) showFace(level->SurpriseGlass);
    // Retagged so that a particle that spills out and falls back in is not counted again.
    particle.setTag("InGlassWater");
    // A collider without a body still counts; it is just not slowed. A particle falling at 8 units
    // per second goes on at 2.
    if (eng::Body2D* body = other.attachedBody()) {
        body->setGravityScale(0.3f);
        body->setVelocity(body->velocity() / 4.0f);
    }
    ++trigCont;
    // The test is for equality because the count goes on rising after the win: the 72nd particle
    // must not queue a second panel.
    if (trigCont != kWinCount || !canContinue) return;

    // The stars are fixed here, not in nextScene, so ink spent during the delay cannot change
    // them.
    Star = StarsFor(level ? level->inkLevel() : 0.0f);
    if (level) showFace(level->HappyGlass);
    // The text must match the method name registered at the end of the file.
    invoke("nextScene", kPanelDelay);
    canContinue = false;
    if (eng::Camera* camera = eng::Camera::main(engine()))
        for (eng::Object* child : camera->object().children())
            if (auto* effect = child->get<eng::CelebrationEffect>()) {
                effect->play();
                if (auto* chime = child->get<eng::AudioSource>()) chime->play();
            }
}

void GlassFill::nextScene() {
    eng::Engine& e = engine();
    if (AdEmpty* ads = AdEmpty::Instance.get())
        ads->ADShowChaPing();
    else
        e.log().error("nextScene: no ad facade; no interstitial requested");
    e.log().debug("nextScene");
    const eng::SceneLoader& scenes = e.scenes();
    if (auto* prefs = e.findService<eng::Preferences>()) {
        // Level k sits at build index k + 2: index − 1 is the next level's number.
        // A scene outside the build list (a player's own level) may carry a level's name: its
        // win must not replace that level's stars.
        if (scenes.activeIndex() >= 0) {
            // The number is the key and PrefKeys::LevelUnlocked the value: winning level 3, at
            // index 5, writes under "4".
            prefs->setInt(std::to_string(scenes.activeIndex() - 1), PrefKeys::LevelUnlocked);
            prefs->setInt(PrefKeys::Star(scenes.activeName()), Star);
        } else {
            e.log().error("nextScene: scene \"" + scenes.activeName() +
                          "\" is not in the build list; no level unlocked, no stars saved");
        }
    } else {
        e.log().error("nextScene: no preferences store; the win is not saved");
    }
    GamePlayManager* level = gm.get();
    eng::Object* panel = level ? level->LevComp.get() : nullptr;
    if (!panel) {
        e.log().error("nextScene: no level-complete panel");
        return;
    }
    panel->setActive(true);
    // The panel's first children are its stars. With Star at 2, children 0 and 1 are switched on;
    // the bound also covers a panel with fewer than three children.
    const int shown = std::min(Star, std::min(3, panel->childCount()));
    for (int i = 0; i < shown; ++i)
        panel->child(i).setActive(true);
}

void GlassFill::Check() {
    eng::Engine& e = engine();
    if (AdEmpty* ads = AdEmpty::Instance.get())
        ads->ADShowNative(true);
    else
        e.log().error("Check: no ad facade; no native advertisement requested");
    e.log().debug("Here it's Check");
    e.scenes().load(e.scenes().activeIndex());
}

void registerGlassFill(eng::Registry& registry) {
    registry.add<GlassFill>("GlassFill")
        .field("trigCont", &GlassFill::trigCont)
        .field("gm", &GlassFill::gm)
        .field("Star", &GlassFill::Star)
        .field("canContinue", &GlassFill::canContinue)
        .method("nextScene", &GlassFill::nextScene)
        .method("Check", &GlassFill::Check);
}
