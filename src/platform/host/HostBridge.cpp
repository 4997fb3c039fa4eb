/*
 * Turns a host setting into a running host and gives game code calls and field reads whose
 * failures come back as values. An option text becomes a HostConfig, install() builds the matching
 * activity, registers the bridge as an engine service and then sets up the object side. Calls and
 * reads go to the activity inside a catch-all, and their outcome is written to the trace. Messages
 * travel the other way, polled in batches and queued on the engine. The free functions at the end
 * look the bridge up and answer with the same kind of failed result when there is none.
 */
#include "platform/host/HostBridge.h"

#include "platform/host/DevHost.h"
#include "platform/host/ExecHost.h"
#include "platform/host/HostObjects.h"

namespace eng {

namespace {

struct PlatformNameRow {
    RunningPlatform value;
    const char* name;
};
// Read in both directions, by parseRunningPlatform and runningPlatformName, so a new platform
// needs a row here; without one its text is rejected and its name comes out as "desktop".
constexpr PlatformNameRow kPlatformNames[] = {
    {RunningPlatform::Desktop, "desktop"},
    {RunningPlatform::Android, "android"},
    {RunningPlatform::EditorWindows, "editor-windows"},
    {RunningPlatform::EditorLinux, "editor-linux"},
};

nlohmann::json callEvent(std::string_view method, const std::optional<std::string>& arg) {
    nlohmann::json ev = {{"event", "hostCall"}, {"method", method}};
    // The key is left out when there was no argument, so the trace tells a call without one from a
    // call with an empty text.
    if (arg) ev["arg"] = *arg;
    return ev;
}

}  // namespace

// The match is exact and case-sensitive: "android" is found, "Android" gives nothing.
std::optional<RunningPlatform> parseRunningPlatform(std::string_view text) {
    for (auto& row : kPlatformNames)
        if (text == row.name) return row.value;
    return std::nullopt;
}

const char* runningPlatformName(RunningPlatform p) {
    for (auto& row : kPlatformNames)
        if (row.value == p) return row.name;
    // Reached only by a value without a row. The result is thus never null, which lets install()
    // pass it on unchecked.
    return "desktop";
}

// Everything but kind and command keeps its default, such as the Desktop platform and the 2000 ms
// call timeout, so a caller wanting other values sets them before install().
std::optional<HostConfig> parseHostOption(std::string_view text, std::string* error) {
    HostConfig c;
    if (text == "none") {
        c.kind = HostKind::None;
    } else if (text == "dev") {
        c.kind = HostKind::Dev;
    } else if (text == "dev-fail") {
        c.kind = HostKind::DevFail;
    } else if (text.starts_with("exec:")) {
        c.kind = HostKind::Exec;
        // 5 is the length of "exec:", so "exec:./host -v" leaves "./host -v".
        c.command = std::string(text.substr(5));
        // The search also returns npos for an empty string, so this one test covers both a bare
        // "exec:" and one followed by blanks.
        if (c.command.find_first_not_of(" \t") == std::string::npos) {
            if (error) *error = "--host exec: needs a command after \"exec:\"";
            return std::nullopt;
        }
    } else {
        if (error)
            *error = "--host must be none, dev, dev-fail or exec:COMMAND, not \"" +
                     std::string(text) + "\"";
        return std::nullopt;
    }
    return c;
}

HostBridge& HostBridge::install(Engine& engine, HostConfig config) {
    // Stays null for HostKind::None. The bridge is installed even then, and its calls fail with
    // "there is no host activity".
    std::unique_ptr<HostActivity> activity;
    switch (config.kind) {
        case HostKind::None:
            break;
        case HostKind::Dev:
        // Both development kinds share one class; the last constructor argument is true only for
        // DevFail.
        case HostKind::DevFail:
            activity = std::make_unique<DevHost>(engine.time(), config.dev,
                                                 config.kind == HostKind::DevFail);
            break;
        case HostKind::Exec:
            activity =
                std::make_unique<ExecHost>(engine.log(), config.command, config.callTimeout,
                                           runningPlatformName(config.platform), &engine.time());
            break;
    }
    // This must precede the object side: the bridge owns the activity from here on, and
    // HostObjects::install gets it back through currentActivity().
    HostBridge& bridge = install(engine, std::move(activity), config.platform);
    // Objects beyond the activity, for the package query.
    HostObjects::install(engine, bridge, config);
    return bridge;
}

// Sets up the bridge alone. Whoever installs a ready-made activity and wants host objects as well
// must also call HostObjects::install with a side.
HostBridge& HostBridge::install(Engine& engine, std::unique_ptr<HostActivity> activity,
                                RunningPlatform platform) {
    return engine.addService(std::make_unique<HostBridge>(engine, std::move(activity), platform));
}

HostBridge::HostBridge(Engine& engine, std::unique_ptr<HostActivity> activity,
                       RunningPlatform platform)
    : engine_(engine), activity_(std::move(activity)), platform_(platform) {}

HostBridge::~HostBridge() = default;

HostOutcome HostBridge::call(std::string_view method) {
    return callImpl(method, std::nullopt);
}

// The argument is passed on as present even when it is empty, unlike in the overload above.
HostOutcome HostBridge::call(std::string_view method, std::string_view arg) {
    return callImpl(method, std::string(arg));
}

// Both call() overloads end here. A missing activity is traced like a call that threw, so a failed
// call leaves an event too.
HostOutcome HostBridge::callImpl(std::string_view method, const std::optional<std::string>& arg) {
    HostOutcome out;
    if (!activity_) {
        out.error = "there is no host activity";
    } else {
        // Whatever a host does, the caller only learns ok or not.
        try {
            activity_->call(method, arg);
            // Set only after the activity has returned; an exception skips this line and leaves ok
            // at its default of false.
            out.ok = true;
        } catch (const std::exception& e) {
            out.error = e.what();
        } catch (...) {
            out.error = "unknown failure in the host";
        }
    }
    nlohmann::json ev = callEvent(method, arg);
    ev["ok"] = out.ok;
    if (!out.ok) ev["error"] = out.error;
    engine_.trace().write(std::move(ev));
    return out;
}

namespace {

// Shared body of the two field reads. The activity comes as a pointer so that its absence is
// handled and traced here, and `read` runs before this returns, so callers may capture by
// reference.
template <class T, class Read>
HostValue<T> guardedRead(Engine& engine, HostActivity* activity, std::string_view field,
                         Read read) {
    HostValue<T> out;
    if (!activity) {
        out.error = "there is no host activity";
    } else {
        try {
            out.value = read(*activity);
        } catch (const std::exception& e) {
            out.error = e.what();
        } catch (...) {
            out.error = "unknown failure in the host";
        }
    }
    nlohmann::json ev = {{"event", "hostRead"}, {"field", field}, {"ok", out.value.has_value()}};
    // Tests whether a value is present, not what it is: a boolean field that reads false is traced
    // as ok with "value" false.
    if (out.value)
        ev["value"] = *out.value;
    else
        ev["error"] = out.error;
    engine.trace().write(std::move(ev));
    return out;
}

}  // namespace

HostValue<std::string> HostBridge::readStaticText(std::string_view field) {
    return guardedRead<std::string>(engine_, activity_.get(), field,
                                    [&](HostActivity& a) { return a.readStaticText(field); });
}

HostValue<bool> HostBridge::readBool(std::string_view field) {
    return guardedRead<bool>(engine_, activity_.get(), field,
                             [&](HostActivity& a) { return a.readBool(field); });
}

void HostBridge::onMessages() {
    if (!activity_) return;
    // Declared outside the try so that messages the host had already appended before it threw are
    // still queued below.
    std::vector<HostMessage> batch;
    try {
        // With 40 messages waiting, at most 32 are taken now and the other 8 wait for a later
        // poll.
        activity_->poll(batch, kMaxMessagesPerFrame);
    } catch (const std::exception& e) {
        engine_.log().error(std::string("host: reading messages failed: ") + e.what());
    } catch (...) {
        engine_.log().error("host: reading messages failed");
    }
    // Queued here, delivered by the engine later in this same phase.
    for (auto& m : batch)
        engine_.postMessage(std::move(m.object), std::move(m.method), std::move(m.arg));
}

// ---- without knowing whether a bridge exists -------------------------------------------

namespace {
// Writes the same event shape as HostBridge::callImpl, so a trace reader needs no special case;
// only the error text tells a missing bridge from a missing activity.
HostOutcome noBridge(Engine& engine, std::string_view method,
                     const std::optional<std::string>& arg) {
    nlohmann::json ev = callEvent(method, arg);
    ev["ok"] = false;
    ev["error"] = "no host bridge";
    engine.trace().write(std::move(ev));
    return {false, "no host bridge"};
}

template <class T>
HostValue<T> noBridgeRead(Engine& engine, std::string_view field) {
    engine.trace().write(
        {{"event", "hostRead"}, {"field", field}, {"ok", false}, {"error", "no host bridge"}});
    return {std::nullopt, "no host bridge"};
}
}  // namespace

// The bridge is looked up on each call, so one installed later is used from then on.
HostOutcome callHost(Engine& engine, std::string_view method) {
    if (auto* b = engine.findService<HostBridge>()) return b->call(method);
    return noBridge(engine, method, std::nullopt);
}

HostOutcome callHost(Engine& engine, std::string_view method, std::string_view arg) {
    if (auto* b = engine.findService<HostBridge>()) return b->call(method, arg);
    return noBridge(engine, method, std::string(arg));
}

HostValue<std::string> readHostStaticText(Engine& engine, std::string_view field) {
    if (auto* b = engine.findService<HostBridge>()) return b->readStaticText(field);
    return noBridgeRead<std::string>(engine, field);
}

HostValue<bool> readHostBool(Engine& engine, std::string_view field) {
    if (auto* b = engine.findService<HostBridge>()) return b->readBool(field);
    return noBridgeRead<bool>(engine, field);
}

// An installed bridge wins over the engine's configuration. Without one the configured text is
// parsed, and a text that names no platform counts as Desktop.
RunningPlatform runningPlatform(const Engine& engine) {
    if (auto* b = engine.findService<HostBridge>()) return b->platform();
    return parseRunningPlatform(engine.config().platform).value_or(RunningPlatform::Desktop);
}

bool runningOnAndroid(const Engine& engine) {
    return runningPlatform(engine) == RunningPlatform::Android;
}

// False for Desktop as well as Android, so "not in the editor" does not imply a device.
bool runningInEditor(const Engine& engine) {
    RunningPlatform p = runningPlatform(engine);
    return p == RunningPlatform::EditorWindows || p == RunningPlatform::EditorLinux;
}

}  // namespace eng
