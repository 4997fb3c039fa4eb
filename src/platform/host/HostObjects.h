#pragma once
// Host objects beyond the activity: calls that return a value or another host object, field
// reads on such objects, and their release. The package query of the utility library walks
// the device's package manager this way (activity -> package manager -> installed list ->
// package entries). Unlike the bridge's call() and reads, failures here reach the caller as
// eng::HostError: the one user, Methods::CheckPackageInstallation, lets them through.
//
//   eng::HostRef activity = eng::hostActivityObject(engine);
//   eng::HostRef manager = activity.callObject("getPackageManager");
//   std::int32_t n = manager.callObject("getInstalledPackages", {0}).callInt("size");
//
// Each HostRef releases its object when it goes, also when a step on it threw.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/host/HostActivity.h"

namespace eng {

class HostBridge;
struct HostConfig;

/// A host object by number; 0 is the activity itself, which is never released.
using HostHandle = std::int64_t;
constexpr HostHandle kActivityHandle = 0;

/// A host object handed back by a call or a field read.
struct HostObjectId {
    HostHandle handle = 0;
    bool operator==(const HostObjectId&) const = default;
};

/// An argument of an object call: a whole number (a Java int) or a text.
using HostArg = std::variant<std::int32_t, std::string>;
/// What a call or a field read gives: nothing (void or null), a truth value, a whole number,
/// a text or an object.
using HostResult = std::variant<std::monostate, bool, std::int32_t, std::string, HostObjectId>;

/// The object side of a host. Every member may throw HostError.
class HostObjectSide {
  public:
    virtual ~HostObjectSide() = default;
    virtual HostResult invoke(HostHandle target, std::string_view method,
                              const std::vector<HostArg>& args) = 0;
    virtual HostResult readField(HostHandle target, std::string_view field) = 0;
    /// The host may forget the object. Must not throw.
    virtual void release(HostHandle handle) noexcept = 0;
};

/// The engine's host object side, installed beside the bridge. Traces every call and read.
class HostObjects : public Service {
  public:
    /// The side that suits the bridge's host: a package manager for dev hosts (the game's own
    /// package and config.packages), the protocol's invoke / get / release for exec hosts,
    /// nothing for none. Called by HostBridge::install.
    static void install(Engine& engine, HostBridge& bridge, const HostConfig& config);
    /// Around a given side (tests, embedders); replaces one installed before.
    static HostObjects& install(Engine& engine, std::unique_ptr<HostObjectSide> side);

    HostObjects(Engine& engine, std::unique_ptr<HostObjectSide> side);
    HostObjectSide* side() const { return side_.get(); }
    void setSide(std::unique_ptr<HostObjectSide> side) { side_ = std::move(side); }

    /// Throw HostError on any failure.
    HostResult invoke(HostHandle target, std::string_view method, const std::vector<HostArg>& args);
    HostResult readField(HostHandle target, std::string_view field);
    void release(HostHandle handle) noexcept;

  private:
    HostObjectSide& require(std::string_view what) const;
    Engine& engine_;
    std::unique_ptr<HostObjectSide> side_;
};

/// A held host object.
class HostRef {
  public:
    HostRef(Engine& engine, HostHandle handle) : engine_(&engine), handle_(handle) {}
    ~HostRef();
    HostRef(const HostRef&) = delete;
    HostRef& operator=(const HostRef&) = delete;
    HostRef(HostRef&& o) noexcept : engine_(o.engine_), handle_(o.handle_) { o.engine_ = nullptr; }
    HostRef& operator=(HostRef&& o) noexcept;

    HostHandle handle() const { return handle_; }

    HostResult call(std::string_view method, const std::vector<HostArg>& args = {}) const;
    HostResult field(std::string_view name) const;
    // Typed forms: a result of another kind is a HostError.
    HostRef callObject(std::string_view method, const std::vector<HostArg>& args = {}) const;
    std::int32_t callInt(std::string_view method, const std::vector<HostArg>& args = {}) const;
    std::string fieldText(std::string_view name) const;

  private:
    HostObjects& objects() const;
    Engine* engine_;
    HostHandle handle_;
};

/// The current activity as a host object. HostError when no bridge is installed, there is no
/// activity (off the device) or the host has no object side.
HostRef hostActivityObject(Engine& engine);

}  // namespace eng
