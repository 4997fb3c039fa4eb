#pragma once
// A clickable UI element: code listeners plus click bindings written in the scene file.
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/core/Codec.h"
#include "platform/core/Object.h"
#include "platform/ui/UiSelectable.h"

namespace eng {

/// A scene-file click action: calls a registered method of a component on another object.
struct UiClickBinding {
    Ref<Object> target;
    /// The registered type name of the component on the target.
    std::string component;
    std::string method;
    /// Passed to the method; null for a method without an argument.
    nlohmann::json argument;
};

/// Bindings in files: [{"target": "/Path", "component": "Type", "method": "name",
/// "argument": value}, ...]; checked against the registry when the file loads.
template <>
struct Codec<std::vector<UiClickBinding>> {
    static nlohmann::json save(const std::vector<UiClickBinding>& v);
    static void load(std::vector<UiClickBinding>& v, const nlohmann::json& j, LoadContext& ctx);
};

class UiButton : public UiSelectable {
  public:
    std::vector<UiClickBinding> bindings;
    /// Played at each click; empty: the project's "ui.clickSound" from assets/project.json.
    std::string clickSound;

    /// Listeners run after the scene bindings, in the order they were added.
    void addClickListener(std::function<void()> fn) { listeners_.push_back(std::move(fn)); }
    /// Removes the code listeners; the scene file's bindings stay.
    void removeAllClickListeners() { listeners_.clear(); }
    std::size_t clickListenerCount() const { return listeners_.size(); }
    /// Runs the bindings and the listeners now, whether clickable or not.
    void invokeClick();

    void onClick() override { invokeClick(); }

  private:
    void runBinding(const UiClickBinding& b);
    std::vector<std::function<void()>> listeners_;
};

}  // namespace eng
