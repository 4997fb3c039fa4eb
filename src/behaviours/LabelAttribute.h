#pragma once
// Annotations for settings, read by editing tools only; the running game ignores them.
#include <string>
#include <utility>

/// The label an editing tool shows in place of a setting's field name.
class LabelAttribute {
  public:
    explicit LabelAttribute(std::string name) : name(std::move(name)) {}
    const std::string& Name() const { return name; }

  private:
    std::string name;
};
