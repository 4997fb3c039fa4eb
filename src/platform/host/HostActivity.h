#pragma once
// The host activity: the program around the game that owns advertising, accounts and the
// privacy screen. The game calls its methods by name, reads two of its fields, and receives
// text messages from it addressed to a scene object and a receiver method.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Errors.h"

namespace eng {

/// A host call or field read that did not work (no such method, host gone, bad answer...).
class HostError : public PlatformError {
  public:
    using PlatformError::PlatformError;
};

/// A message from the host: run `method` of a component on the object named `object`.
struct HostMessage {
    std::string object;
    std::string method;
    std::string arg;
};

/// One host implementation. Every member may throw; the bridge turns any exception into a failed
/// call, so nothing a host does can reach game code.
class HostActivity {
  public:
    virtual ~HostActivity() = default;
    /// Calls a method of the activity that returns nothing; `arg` empty for no argument.
    virtual void call(std::string_view method, const std::optional<std::string>& arg) = 0;
    /// Reads a static text field of the activity's class.
    virtual std::string readStaticText(std::string_view field) = 0;
    /// Reads a boolean instance field of the activity.
    virtual bool readBool(std::string_view field) = 0;
    /// Hands over at most `max` messages that arrived since the last poll, oldest first.
    virtual void poll(std::vector<HostMessage>& out, std::size_t max) = 0;
    /// Short description for the trace ("dev", "exec").
    virtual std::string_view kindName() const = 0;
};

}  // namespace eng
