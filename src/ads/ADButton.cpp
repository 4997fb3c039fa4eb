/*
 * Ties a button to a stored unlock: creation settles the preferences key, a tap asks the ad facade
 * for a reward video, and the reward writes the unlocked value under that key. Nothing tells the
 * button that it was unlocked; onFrame polls the store and hides the object, so a write from
 * elsewhere works as well. A button without a usable key neither polls nor asks.
 */
#include "ads/ADButton.h"

#include <random>

#include "ads/AdEmpty.h"
#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/prefs/Preferences.h"
#include "platform/random/Random.h"
#include "platform/ui/UiButton.h"
#include "util/PrefKeys.h"

template <>
struct eng::EnumNames<AdKeyType> {
    static std::vector<std::pair<const char*, int>> list() {
        return {{"Guid", 0}, {"ParentName", 1}, {"Input", 2}};
    }
};

namespace {

// The engine's generator is seeded per run for reproducible play, so two runs would hand out the
// same GUIDs and a new button would find an old button's unlock. GUIDs come from the system.
std::string freshGuid() {
    std::random_device device;
    // Two draws fill the upper and lower half of the 64-bit seed: 0x1 and 0x2 give 0x100000002.
    const std::uint64_t seed = (static_cast<std::uint64_t>(device()) << 32) ^ device();
    return eng::Random(seed).guid();
}

}  // namespace

void ADButton::onCreate() {
    auto& log = engine().log();
    // The listener holds a Ref, so a tap that arrives after the component is gone does nothing.
    if (auto* button = object().get<eng::UiButton>())
        button->addClickListener([self = eng::Ref<ADButton>(this)] {
            if (ADButton* b = self.get()) b->UnlockRewardAD();
        });
    else
        log.error("ADButton: no button on \"" + object().path() + "\"; it cannot be tapped");

    switch (adKeyType) {
        case AdKeyType::Guid:
            // Replaces any key the scene gave.
            key = freshGuid();
            hasKey_ = true;
            break;
        case AdKeyType::ParentName:
            if (eng::Object* parent = object().parent()) {
                key = parent->name();
                hasKey_ = true;
            } else {
                log.error("ADButton: \"" + object().path() +
                          "\" takes its key from its parent but has none; it stays locked");
            }
            break;
        case AdKeyType::Input:
            hasKey_ = !key.empty();
            if (!hasKey_)
                log.error("ADButton: \"" + object().path() +
                          "\" needs a key in the scene; it stays locked");
            break;
    }
}

void ADButton::onFrame() {
    if (!hasKey_) return;
    auto& prefs = engine().service<eng::Preferences>();
    if (prefs.getInt(key, PrefKeys::RewardButtonDefault) == PrefKeys::RewardButtonUnlocked)
        object().setActive(false);
}

void ADButton::UnlockRewardAD() {
    if (!hasKey_) {
        // A video that could store nothing would cost the player for nothing.
        engine().log().error("ADButton: \"" + object().path() + "\" has no key; no video asked");
        return;
    }
    // The reward may come long after the tap, so the lambda copies the key and holds the engine
    // instead of this button, which may be gone by then.
    AdEmpty::Instance->ShowRewardPanel("观看视频解锁", [engine = &engine(), key = key] {
        engine->log().debug("解锁");
        engine->service<eng::Preferences>().setInt(key, PrefKeys::RewardButtonUnlocked);
    });
}

void registerADButton(eng::Registry& registry) {
    registry.add<ADButton>("ADButton")
        .field("key", &ADButton::key)
        .field("adKeyType", &ADButton::adKeyType)
        .method("UnlockRewardAD", &ADButton::UnlockRewardAD);
}
