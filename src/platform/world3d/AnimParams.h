#pragma once
// Animation parameters of an object: named booleans and triggers, and a playback speed. The
// states that would play them are not modelled; views and tests read the values.
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"

namespace eng {

class AnimParams : public Component {
  public:
    /// Declared boolean parameters and triggers; using an undeclared name logs an error.
    std::vector<std::string> bools;
    std::vector<std::string> triggers;
    float speed = 1.0f;
    /// Current boolean values (1/0), parallel to bools.
    std::vector<int> boolValues;
    /// How often each trigger has fired, parallel to triggers.
    std::vector<int> triggerCounts;

    void setBool(std::string_view name, bool value);
    /// False for an undeclared name (logged).
    bool getBool(std::string_view name) const;
    void setTrigger(std::string_view name);
    int triggerCount(std::string_view name) const;
    /// Game time of the trigger's last firing, or a negative number if it never fired.
    float lastTriggerTime(std::string_view name) const;

  private:
    int indexOf(const std::vector<std::string>& names, std::string_view name) const;
    std::vector<float> lastFired_;
};

}  // namespace eng
