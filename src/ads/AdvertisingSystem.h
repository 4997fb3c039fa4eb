#pragma once
// The game's calls into the host activity: one static operation per host method. Each writes its
// log line first (where it has one), then calls the host; every failure is dropped. The result
// says whether the host took the call; only the reward flow looks at it.
#include <optional>
#include <string>
#include <string_view>

namespace eng {
class Engine;
struct DevHostTable;
}  // namespace eng

class AdvertisingSystem {
  public:
    static bool ADShowKaiPing(eng::Engine& engine);
    static bool ADShowBanner(eng::Engine& engine);
    static bool ADShowReward(eng::Engine& engine, const std::string& award);
    static bool ADShowNative(eng::Engine& engine);
    static bool ADShowNative_IntervalTime(eng::Engine& engine);
    static bool ADShowNative_IntervalNumber(eng::Engine& engine);
    static bool ADShowChaPing(eng::Engine& engine);
    static bool ADShowQuit(eng::Engine& engine);
    static bool ADShowMoreExciting(eng::Engine& engine);
    static bool ADShowMobileType(eng::Engine& engine);
    static bool YinSiZhengCe(eng::Engine& engine);
    static bool CloseAD(eng::Engine& engine);
    static bool OpenAD(eng::Engine& engine);

    /// The convention every call follows: the debug line (when given), then the host method
    /// with no argument or one text.
    static bool CallActivity(eng::Engine& engine, std::optional<std::string_view> logLine,
                             std::string_view method,
                             const std::optional<std::string>& arg = std::nullopt);

    /// What the development hosts answer in this game's names: the store they report (none when
    /// empty), ads switched on, and a finished video sent to the facade for every reward request.
    static eng::DevHostTable devHostTable(const std::string& store);
};
