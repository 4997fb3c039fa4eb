#pragma once
// Handlers for the navigation buttons and the hint button; any number of instances, each bound to
// its buttons in the scene file. Every screen change loads a whole scene.
#include <string>

#include "platform/core/Component.h"

namespace eng {
class Registry;
}

class ButtonManager : public eng::Component {
  public:
    /// Native advertisement, then the active scene again: by its name, or its file when it is
    /// outside the build list.
    void Reload();
    /// Native advertisement, then "MainMenu".
    void Home();
    /// Native advertisement, then "LevelMenu".
    void Play();
    /// The scene after the active one in the build list ("LevelMenu" after the last level, when
    /// the next entry is not a level); no advertisement.
    void NextLevel();
    /// The scene of the build list named `scene`; no advertisement (the ways into and out of the
    /// editor and the player's own levels).
    void Open(const std::string& scene);
    /// Hides the parent of this button's object (the panel the button sits in).
    void Close();
    /// Spends a hint of the stock on this level's hint, or, with none left and none shown,
    /// offers a reward video that adds one.
    void Hint();

    /// What the reward video grants: one more hint, shown on the counter.
    static void RefillHint(eng::Engine& engine);

  private:
    void requestNative();
};

void registerButtonManager(eng::Registry& registry);
