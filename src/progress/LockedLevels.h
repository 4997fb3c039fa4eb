#pragma once
// A level button of the map. Its object's name is its level number, which is at once the level's
// key in the store, the suffix of its star key and the name of the level's scene. It sets its
// look from the store when it is created: locked buttons are half transparent and cannot be
// pressed, unlocked ones show the stars of the level's last win.
#include "platform/core/Component.h"

namespace eng {
class Registry;
}

class LockedLevels : public eng::Component {
  public:
    static constexpr int kNumberFontSize = 75;

    void onCreate() override;
    /// Erases the whole store when the Delete key went down in this frame.
    void onFrame() override;

    /// The click: loads the scene named like this button.
    void LevelMenu();
    /// Applies the locked or unlocked look from the store.
    void UnLockLevels();
};

void registerLockedLevels(eng::Registry& registry);
