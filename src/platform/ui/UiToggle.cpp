/*
 * Keeps a switch's state, checkmark and listeners in step, and lets a group turn its other members
 * off when one comes on. setOn changes the toggle first and then tells the group, which reaches
 * the others through setOnQuietly, so their listeners run but the group is not called again.
 * Membership follows enabling: a toggle joins in onEnable and leaves in onDisable.
 */
#include "platform/ui/UiToggle.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/ui/UiElement.h"

namespace eng {

void UiToggle::setOnQuietly(bool on) {
    if (on_ == on) return;
    on_ = on;
    showCheckmark();
    // Runs over a copy, since a listener may add or clear listeners on this toggle meanwhile.
    auto listeners = listeners_;
    for (const auto& fn : listeners)
        engine().guarded(*this, "toggle listener", [&] { fn(on); });
}

void UiToggle::setOn(bool on) {
    if (on_ == on) return;
    setOnQuietly(on);
    if (on && group_) group_->turnedOn(*this);
}

void UiToggle::setGroup(UiToggleGroup* g) {
    if (UiToggleGroup* old = group_.get()) old->leave(*this);
    group_ = Ref<UiToggleGroup>(g);
    // A toggle that is not active only stores the group here; onEnable joins it later.
    if (g && isActiveAndEnabled()) {
        g->join(*this);
        if (on_) g->turnedOn(*this);
    }
}

void UiToggle::onClick() {
    if (on_ && group_ && !group_->allowSwitchOff) return;
    setOn(!on_);
}

void UiToggle::onEnable() {
    UiSelectable::onEnable();
    showCheckmark();
    if (UiToggleGroup* g = group_.get()) {
        g->join(*this);
        if (on_) g->turnedOn(*this);
    }
}

void UiToggle::onDisable() {
    UiSelectable::onDisable();
    if (UiToggleGroup* g = group_.get()) g->leave(*this);
}

void UiToggle::showCheckmark() {
    if (UiElement* c = checkmark.get()) c->setEnabled(on_);
}

void UiToggleGroup::join(UiToggle& t) {
    for (auto& m : members_)
        if (m.get() == &t) return;
    members_.emplace_back(&t);
}

void UiToggleGroup::leave(UiToggle& t) {
    // Also drops members whose reference has become null.
    std::erase_if(members_, [&](const Ref<UiToggle>& m) { return !m || m.get() == &t; });
}

void UiToggleGroup::turnedOn(UiToggle& t) {
    for (UiToggle* other : toggles())
        if (other != &t) other->setOnQuietly(false);
}

std::vector<UiToggle*> UiToggleGroup::toggles() const {
    std::vector<UiToggle*> out;
    for (auto& m : members_)
        if (UiToggle* t = m.get()) out.push_back(t);
    return out;
}

std::vector<UiToggle*> UiToggleGroup::activeToggles() const {
    std::vector<UiToggle*> out;
    for (UiToggle* t : toggles())
        if (t->isOn()) out.push_back(t);
    return out;
}

void UiToggleGroup::setAllOff() {
    for (UiToggle* t : toggles())
        t->setOnQuietly(false);
}

}  // namespace eng
