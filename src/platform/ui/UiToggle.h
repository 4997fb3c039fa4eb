#pragma once
// An on/off switch, optionally one of a group of which at most one is on.
#include <functional>
#include <vector>

#include "platform/ui/UiSelectable.h"

namespace eng {

class Registry;
class UiToggleGroup;

class UiToggle : public UiSelectable {
  public:
    /// Shown while the toggle is on (its component is enabled then, disabled otherwise).
    Ref<UiElement> checkmark;

    bool isOn() const { return on_; }
    /// Turning one toggle of a group on turns the others off.
    void setOn(bool on);
    UiToggleGroup* group() const { return group_.get(); }
    void setGroup(UiToggleGroup* g);
    /// Called with the new state each time it changes.
    void addChangeListener(std::function<void(bool)> fn) { listeners_.push_back(std::move(fn)); }
    void removeAllChangeListeners() { listeners_.clear(); }

    void onClick() override;
    void onEnable() override;
    void onDisable() override;

  private:
    friend class UiToggleGroup;
    friend void registerUiTypes(Registry&);
    void setOnQuietly(bool on);
    void showCheckmark();
    bool on_ = false;
    Ref<UiToggleGroup> group_;
    std::vector<std::function<void(bool)>> listeners_;
};

class UiToggleGroup : public Component {
  public:
    /// With false, clicking the toggle that is on leaves it on.
    bool allowSwitchOff = false;

    /// The toggles of the group that are on, in the order they joined the group.
    std::vector<UiToggle*> activeToggles() const;
    bool anyOn() const { return !activeToggles().empty(); }
    void setAllOff();
    /// Every enabled member, in the order they joined.
    std::vector<UiToggle*> toggles() const;

  private:
    friend class UiToggle;
    void join(UiToggle& t);
    void leave(UiToggle& t);
    void turnedOn(UiToggle& t);
    std::vector<Ref<UiToggle>> members_;
};

}  // namespace eng
