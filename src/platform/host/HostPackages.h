#pragma once
// The package manager of the development hosts: the object side that answers the package
// query as an Android device would, over a fixed list of installed package names.
//   activity.getPackageManager()            -> the package manager
//   manager.getInstalledPackages(int flags) -> the installed list (flags are not looked at)
//   list.size(), list.get(int index)        -> the count, one entry (IndexError-like HostError
//                                              outside the list)
//   entry.packageName                       -> its text field
#include <map>
#include <string>
#include <vector>

#include "platform/host/HostObjects.h"

namespace eng {

/// The game's own package name, which the development hosts always list as installed.
inline constexpr const char* kGamePackageName = "com.brimful.game";

class DevPackageHost : public HostObjectSide {
  public:
    /// The installed list: the game's own package, then `extra` in order (repeats dropped).
    explicit DevPackageHost(const std::vector<std::string>& extra);

    const std::vector<std::string>& installed() const { return installed_; }
    /// Objects handed out and not yet released.
    std::size_t liveObjects() const { return objects_.size(); }

    HostResult invoke(HostHandle target, std::string_view method,
                      const std::vector<HostArg>& args) override;
    HostResult readField(HostHandle target, std::string_view field) override;
    void release(HostHandle handle) noexcept override;

  private:
    enum class Kind { Manager, List, Entry };
    struct Obj {
        Kind kind;
        std::size_t index = 0;  // Entry: its place in the list
    };
    HostObjectId make(Obj o);
    const Obj& find(HostHandle h) const;

    std::vector<std::string> installed_;
    std::map<HostHandle, Obj> objects_;
    HostHandle next_ = 1;
};

}  // namespace eng
