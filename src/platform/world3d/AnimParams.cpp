/*
 * Finds declared parameters by name and keeps their values in separate vectors at the same index.
 * Those vectors grow only in the setters, so the getters check the length and answer false, 0 or
 * -1 for a parameter not set yet. An undeclared name is logged by indexOf, for reads as well as
 * writes.
 */
#include "platform/world3d/AnimParams.h"

#include "platform/core/Engine.h"

namespace eng {

int AnimParams::indexOf(const std::vector<std::string>& names, std::string_view name) const {
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<int>(i);
    engine().log().error("AnimParams on \"" + object().path() + "\": no parameter \"" +
                         std::string(name) + "\"");
    return -1;
}

void AnimParams::setBool(std::string_view name, bool value) {
    int i = indexOf(bools, name);
    if (i < 0) return;
    // Names appended to bools since the last call get 0, and earlier values keep their index.
    if (boolValues.size() < bools.size()) boolValues.resize(bools.size(), 0);
    boolValues[static_cast<std::size_t>(i)] = value ? 1 : 0;
}

bool AnimParams::getBool(std::string_view name) const {
    int i = indexOf(bools, name);
    return i >= 0 && static_cast<std::size_t>(i) < boolValues.size() &&
           boolValues[static_cast<std::size_t>(i)] != 0;
}

void AnimParams::setTrigger(std::string_view name) {
    int i = indexOf(triggers, name);
    if (i < 0) return;
    if (triggerCounts.size() < triggers.size()) triggerCounts.resize(triggers.size(), 0);
    // -1 marks a trigger that has not fired: with two triggers, firing the second first leaves -1
    // for the first.
    if (lastFired_.size() < triggers.size()) lastFired_.resize(triggers.size(), -1.0f);
    ++triggerCounts[static_cast<std::size_t>(i)];
    lastFired_[static_cast<std::size_t>(i)] = engine().time().time();
}

int AnimParams::triggerCount(std::string_view name) const {
    int i = indexOf(triggers, name);
    return i >= 0 && static_cast<std::size_t>(i) < triggerCounts.size()
               ? triggerCounts[static_cast<std::size_t>(i)]
               : 0;
}

float AnimParams::lastTriggerTime(std::string_view name) const {
    int i = indexOf(triggers, name);
    return i >= 0 && static_cast<std::size_t>(i) < lastFired_.size()
               ? lastFired_[static_cast<std::size_t>(i)]
               : -1.0f;
}

}  // namespace eng
