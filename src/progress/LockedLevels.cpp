#include "progress/LockedLevels.h"

#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/prefs/Preferences.h"
#include "platform/scene/SceneLoader.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiLabel.h"
#include "util/PrefKeys.h"

namespace {

// Child 0 holds the number label, child 1 the star row with its three icons.
eng::Object& numberOf(eng::Object& button) {
    return button.child(0);
}
eng::Object& starRowOf(eng::Object& button) {
    return button.child(1);
}

}  // namespace

void LockedLevels::onCreate() {
    eng::Object& row = starRowOf(object());
    row.setLocalScale({1.0f, 1.0f, 1.0f});
    // Level 1 is open on every visit, also right after the store was erased.
    engine().service<eng::Preferences>().setInt(PrefKeys::Level(1), PrefKeys::LevelUnlocked);
    for (eng::Object* star : row.children())
        star->setActive(false);
    UnLockLevels();
    auto& label = *numberOf(object()).get<eng::UiLabel>();
    label.setText(object().name());
    label.setFontSize(kNumberFontSize);
}

void LockedLevels::UnLockLevels() {
    auto& prefs = engine().service<eng::Preferences>();
    const std::string& name = object().name();
    auto& label = *numberOf(object()).get<eng::UiLabel>();
    auto& button = *object().get<eng::UiButton>();
    if (prefs.getInt(name, PrefKeys::LevelDefault) != PrefKeys::LevelUnlocked) {
        button.setClickable(false);
        label.color = eng::Color{1.0f, 1.0f, 1.0f, 0.5f};
        return;
    }
    label.color = eng::Color{1.0f, 1.0f, 1.0f, 1.0f};
    button.setClickable(true);
    const int stars = prefs.getInt(PrefKeys::Star(name), PrefKeys::StarDefault);
    if (stars < 0 || stars > 3) return;  // not a star count: the icons stay as they are
    eng::Object& row = starRowOf(object());
    for (int i = 0; i < row.childCount(); ++i)
        row.child(i).setActive(i < stars);
}

void LockedLevels::onFrame() {
    if (engine().input().keyDown(eng::Key::Delete)) engine().service<eng::Preferences>().eraseAll();
}

void LockedLevels::LevelMenu() {
    // A name outside the build list is logged by the loader and loads nothing.
    engine().scenes().load(object().name());
}

void registerLockedLevels(eng::Registry& registry) {
    registry.add<LockedLevels>("LockedLevels")
        .method("LevelMenu", &LockedLevels::LevelMenu)
        .method("UnLockLevels", &LockedLevels::UnLockLevels);
}
