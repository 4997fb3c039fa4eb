/*
 * Plays a small in-memory package manager for development hosts, answering the walk from the
 * activity to the manager, its package list and the list's entries. A step that gives an object
 * records it under a new number, and later steps look that number up. Entries keep only an index
 * into the names gathered by the constructor. Other methods, fields and unknown numbers end in a
 * HostError.
 */
#include "platform/host/HostPackages.h"

#include <algorithm>

namespace eng {

namespace {

// Callers pass a Kind cast to int, unchecked, so the names must keep the order of the Kind values.
const char* kindName(int kind) {
    static const char* const kNames[] = {"the package manager", "the installed package list",
                                         "a package entry"};
    return kNames[kind];
}

// Both the count and the type must fit: {0} passes, while {} and {"0"} throw.
std::int32_t intArg(const std::vector<HostArg>& args, std::string_view method) {
    if (args.size() != 1 || !std::holds_alternative<std::int32_t>(args[0]))
        throw HostError(std::string(method) + " takes one int argument");
    return std::get<std::int32_t>(args[0]);
}

void noArgs(const std::vector<HostArg>& args, std::string_view method) {
    if (!args.empty()) throw HostError(std::string(method) + " takes no arguments");
}

}  // namespace

// The game's own package comes first, at index 0, and repeated names are dropped: extras "b", "b"
// add a single entry.
DevPackageHost::DevPackageHost(const std::vector<std::string>& extra) {
    installed_.push_back(kGamePackageName);
    for (const std::string& p : extra)
        if (std::find(installed_.begin(), installed_.end(), p) == installed_.end())
            installed_.push_back(p);
}

HostObjectId DevPackageHost::make(Obj o) {
    // Counting up means a released number is not given to a later object. The count must start
    // above 0, which is the activity's handle.
    HostHandle h = next_++;
    objects_.emplace(h, o);
    return {h};
}

const DevPackageHost::Obj& DevPackageHost::find(HostHandle h) const {
    auto it = objects_.find(h);
    if (it == objects_.end())
        throw HostError("the development host has no object " + std::to_string(h));
    return it->second;
}

HostResult DevPackageHost::invoke(HostHandle target, std::string_view method,
                                  const std::vector<HostArg>& args) {
    if (target == kActivityHandle) {
        if (method == "getPackageManager") {
            noArgs(args, method);
            return make({Kind::Manager});
        }
        throw HostError("the development host's activity has no method \"" + std::string(method) +
                        "\" returning a value");
    }
    const Obj& o = find(target);
    switch (o.kind) {
        case Kind::Manager:
            if (method == "getInstalledPackages") {
                // The argument is only checked for its form; its value does not change the list.
                intArg(args, method);
                return make({Kind::List});
            }
            break;
        case Kind::List:
            if (method == "size") {
                noArgs(args, method);
                return static_cast<std::int32_t>(installed_.size());
            }
            if (method == "get") {
                std::int32_t i = intArg(args, method);
                // Entries are created only with an index inside the list, which lets readField use
                // it unchecked. With 3 packages, 0 to 2 pass and 3 throws.
                if (i < 0 || static_cast<std::size_t>(i) >= installed_.size())
                    throw HostError("index " + std::to_string(i) + " is outside the list of " +
                                    std::to_string(installed_.size()) + " packages");
                return make({Kind::Entry, static_cast<std::size_t>(i)});
            }
            break;
        // An entry has no methods, only the packageName field, so a call on one goes on to the
        // error below.
        case Kind::Entry:
            break;
    }
    throw HostError(std::string(kindName(static_cast<int>(o.kind))) + " has no method \"" +
                    std::string(method) + "\"");
}

HostResult DevPackageHost::readField(HostHandle target, std::string_view field) {
    if (target != kActivityHandle) {
        const Obj& o = find(target);
        if (o.kind == Kind::Entry && field == "packageName") return installed_[o.index];
        throw HostError(std::string(kindName(static_cast<int>(o.kind))) + " has no field \"" +
                        std::string(field) + "\"");
    }
    throw HostError("the development host's activity has no object field \"" + std::string(field) +
                    "\"");
}

// An unknown number is ignored. Objects do not refer to each other, so a list stays usable after
// its manager is released.
void DevPackageHost::release(HostHandle handle) noexcept {
    objects_.erase(handle);
}

}  // namespace eng
