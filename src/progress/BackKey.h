#pragma once
// Esc and Backspace go back one step on every screen. The topmost open panel closes first: the
// first button of `closeButtons` that is shown is clicked (a panel is open while its close button
// is). With no panel open the screen's own way back is clicked: `back` (the map's home button, the
// level's pause button, the main menu's quit button). Paths are looked up at each press, so the
// list may name panels of modules that are not in every run.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace eng {
class Registry;
class UiButton;
}  // namespace eng

class BackKey : public eng::Component {
  public:
    /// Close buttons of the panels this screen can show, topmost first.
    std::vector<std::string> closeButtons;
    /// Clicked when no panel is open.
    eng::Ref<eng::UiButton> back;

    /// Goes back one step, as the key does.
    void GoBack();

    void onFrame() override;
};

/// Ends the game (bound to the quit dialog's confirm button).
class GameExit : public eng::Component {
  public:
    void Quit();
};

/// Shows and hides one panel (bound to the buttons that open and close it).
class PanelSwitch : public eng::Component {
  public:
    eng::Ref<eng::Object> panel;
    void Open();
    void Close();
};

void registerBackKey(eng::Registry& registry);
