#pragma once
// The game's own privacy information: a list panel with three buttons, each opening one text
// document from the resources in a text panel, where it scrolls (the label is the content of a
// scroll view that drives the panel's scrollbar). A persistent singleton whose object carries
// both panels; a copy in a later scene removes its whole object.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace eng {
class Object;
class Registry;
class UiButton;
class UiLabel;
class UiScrollbar;
}  // namespace eng

class ExtraInfoModule : public eng::Component {
  public:
    // Per thread: engines on other threads (parallel level plays) have singletons of their own.
    static thread_local eng::Ref<ExtraInfoModule> instance;
    /// The registered module, or nullptr; never creates one.
    static ExtraInfoModule* Instance() { return instance.get(); }

    eng::Ref<eng::UiButton> btnCloseExtraInfoPanel;
    eng::Ref<eng::UiButton> btnCloseShowInfoPanel;
    eng::Ref<eng::UiLabel> txtContent;
    eng::Ref<eng::UiScrollbar> sbContentScrollbar;
    eng::Ref<eng::Object> extraInfoPanel;
    eng::Ref<eng::Object> showInfoPanel;

    /// Shows the registered module's list panel (a menu button).
    void ShowExtraInfoPanel();
    void CloseExtraInfoPanel();
    /// Loads the document of the list button with that name and switches to the text panel.
    void OpenShowInfoPanel(const std::string& buttonName);
    void SetContentString(const std::string& content);
    /// Resets the text panel (scrollbar at the top, text emptied) and goes back to the list.
    void CloseShowInfoPanel();

    void onCreate() override;
};

void registerExtraInfoModule(eng::Registry& registry);
