/*
 * Turns a back key press into a click on one button, so the key does whatever that button is bound
 * to. GoBack() tries the listed close buttons in order and falls back to the screen's own button.
 * Two small components for quitting and for showing a panel are registered alongside.
 */
#include "progress/BackKey.h"

#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/ui/UiButton.h"

void BackKey::onFrame() {
    const eng::Input& in = engine().input();
    if (in.textInput()) return;  // the keys are a text field's
    if (in.keyDown(eng::Key::Escape) || in.keyDown(eng::Key::Backspace)) GoBack();
}

void BackKey::GoBack() {
    eng::Engine& e = engine();
    for (const std::string& path : closeButtons) {
        eng::Object* o = e.find(path);
        // A path that finds nothing, a hidden object or one without a UiButton is passed over, and
        // the search goes on.
        if (!o || !o->activeInHierarchy()) continue;
        if (auto* button = o->get<eng::UiButton>()) {
            button->invokeClick();
            return;
        }
    }
    // Reached only when no close button was clicked, so one press never does both.
    if (eng::UiButton* button = back.get()) button->invokeClick();
}

void GameExit::Quit() {
    engine().log().debug("quit from the main menu");
    engine().requestQuit();
}

void PanelSwitch::Open() {
    if (eng::Object* p = panel.get()) p->setActive(true);
}

void PanelSwitch::Close() {
    if (eng::Object* p = panel.get()) p->setActive(false);
}

void registerBackKey(eng::Registry& registry) {
    registry.add<BackKey>("BackKey")
        .field("closeButtons", &BackKey::closeButtons)
        .field("back", &BackKey::back)
        .method("GoBack", &BackKey::GoBack);
    registry.add<GameExit>("GameExit").method("Quit", &GameExit::Quit);
    registry.add<PanelSwitch>("PanelSwitch")
        .field("panel", &PanelSwitch::panel)
        .method("Open", &PanelSwitch::Open)
        .method("Close", &PanelSwitch::Close);
}
