#pragma once
// The bridge to the host activity: calls by method name, field reads, and host messages
// delivered in frame phase 2 to registered receivers only. Installed once by the app:
//   eng::HostBridge::install(engine, eng::HostConfig{.kind = eng::HostKind::Dev,
//                                                    .platform = eng::RunningPlatform::Android});
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/host/DevHost.h"
#include "platform/host/HostActivity.h"

namespace eng {

/// What the game is told it runs on.
enum class RunningPlatform { Desktop, Android, EditorWindows, EditorLinux };

/// "desktop", "android", "editor-windows", "editor-linux"; nothing for any other text.
std::optional<RunningPlatform> parseRunningPlatform(std::string_view text);
const char* runningPlatformName(RunningPlatform p);

enum class HostKind {
    None,     // no activity: every call and read fails, as off the device
    Dev,      // built-in development host; answers reward requests with their award text
    DevFail,  // the same, but answers reward requests with a text containing "fail"
    Exec,     // an external program speaking JSON lines (docs/host-protocol.md)
};

struct HostConfig {
    HostKind kind = HostKind::None;
    /// Exec: the command line, run through /bin/sh -c (it comes from the user's own command line).
    std::string command;
    RunningPlatform platform = RunningPlatform::Desktop;
    /// Exec: how long one call may wait for its reply.
    std::chrono::milliseconds callTimeout{2000};
    /// Dev hosts: their fields and the calls they answer, in the game's names.
    DevHostTable dev;
    /// Dev hosts: package names their package manager lists as installed, besides the game's
    /// own (--host-packages).
    std::vector<std::string> packages;
};

/// Parses a --host value: "none", "dev", "dev-fail" or "exec:COMMAND" (kind and command only).
/// Nothing, with `error` set, for any other text or an empty command.
std::optional<HostConfig> parseHostOption(std::string_view text, std::string* error = nullptr);

/// The result of a call: ok, or the reason it failed.
struct HostOutcome {
    bool ok = false;
    std::string error;
    explicit operator bool() const { return ok; }
};

/// The result of a field read: the value, or the reason there is none.
template <class T>
struct HostValue {
    std::optional<T> value;
    std::string error;
    explicit operator bool() const { return value.has_value(); }
};

class HostBridge : public Service {
  public:
    /// Most messages taken from the host per frame; the rest wait for later frames.
    static constexpr std::size_t kMaxMessagesPerFrame = 32;

    /// Creates the configured host and adds the bridge to the engine's services.
    static HostBridge& install(Engine& engine, HostConfig config);
    /// Adds a bridge around a given host (tests, embedders); null: no activity.
    static HostBridge& install(Engine& engine, std::unique_ptr<HostActivity> activity,
                               RunningPlatform platform);

    HostBridge(Engine& engine, std::unique_ptr<HostActivity> activity, RunningPlatform platform);
    ~HostBridge() override;

    RunningPlatform platform() const { return platform_; }
    /// The current activity, or nullptr when there is none.
    HostActivity* currentActivity() const { return activity_.get(); }

    /// Calls a method of the activity; never throws. Traced with its outcome.
    HostOutcome call(std::string_view method);
    HostOutcome call(std::string_view method, std::string_view arg);
    HostValue<std::string> readStaticText(std::string_view field);
    HostValue<bool> readBool(std::string_view field);

    void onMessages() override;

  private:
    HostOutcome callImpl(std::string_view method, const std::optional<std::string>& arg);
    Engine& engine_;
    std::unique_ptr<HostActivity> activity_;
    RunningPlatform platform_;
};

// The same operations for code that does not know whether a bridge was installed: without one,
// every call and read fails and the platform is the engine's configured one.
HostOutcome callHost(Engine& engine, std::string_view method);
HostOutcome callHost(Engine& engine, std::string_view method, std::string_view arg);
HostValue<std::string> readHostStaticText(Engine& engine, std::string_view field);
HostValue<bool> readHostBool(Engine& engine, std::string_view field);
RunningPlatform runningPlatform(const Engine& engine);
bool runningOnAndroid(const Engine& engine);
/// Inside the development editor (on Windows or Linux).
bool runningInEditor(const Engine& engine);

}  // namespace eng
