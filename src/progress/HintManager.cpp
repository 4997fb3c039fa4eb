/*
 * Starts the run from the boot scene and later acts as the shared writer of the hint counter.
 * Creation publishes the object through `instance` and sets the frame rate, and the start
 * schedules the first scene load. In later scenes a caller such as CameraController runs
 * GetReference before UpdateHintText, which reads the stock from PrefManager and refreshes the
 * icon too.
 */
#include "progress/HintManager.h"

#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/scene/SceneLoader.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiLabel.h"
#include "progress/PrefManager.h"

thread_local eng::Ref<HintManager> HintManager::instance;

void HintManager::onCreate() {
    instance = this;
    engine().time().setVSyncCount(-1);
    engine().time().setTargetFrameRate(60);
    engine().log().error("强行设置帧率60");
}

void HintManager::onStart() {
    // The call goes by name, so this string has to match the method registered below.
    invoke("LoadScene", kBootDelay);
}

void HintManager::LoadScene() {
    engine().scenes().load(1);
}

void HintManager::GetReference() {
    // A missing object or component leaves a null reference, which the update methods skip.
    eng::Object* text = engine().find("HintText");
    HintText = text ? text->get<eng::UiLabel>() : nullptr;
    eng::Object* icon = engine().find("HintIcon");
    hintIcon = icon ? icon->get<eng::UiImage>() : nullptr;
    if (!HintText || !hintIcon)
        engine().log().error(
            "HintManager: this scene has no \"HintText\" label or \"HintIcon\" image");
}

void HintManager::UpdateHintText() {
    // The stock is read afresh: the hint button and the reward change it behind our back.
    if (eng::UiLabel* label = HintText.get())
        label->setText("提示 : " + std::to_string(PrefManager::Hints(engine())));
    UpdateHintImage();
}

void HintManager::UpdateHintImage() {
    // A stock of zero or less shows emptyglass, one or more happyglass.
    if (eng::UiImage* icon = hintIcon.get())
        icon->setSprite(PrefManager::Hints(engine()) <= 0 ? emptyglass : happyglass);
}

void registerHintManager(eng::Registry& registry) {
    registry.add<HintManager>("HintManager")
        .field("HintText", &HintManager::HintText)
        .field("hintIcon", &HintManager::hintIcon)
        .field("emptyglass", &HintManager::emptyglass)
        .field("happyglass", &HintManager::happyglass)
        .method("GetReference", &HintManager::GetReference)
        .method("UpdateHintText", &HintManager::UpdateHintText)
        .method("UpdateHintImage", &HintManager::UpdateHintImage)
        .method("LoadScene", &HintManager::LoadScene);
}
