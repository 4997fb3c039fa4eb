#pragma once
// The hint stock in the preferences store. No state of its own: every read goes to the store.
#include <cstdint>

namespace eng {
class Engine;
}

class PrefManager {
  public:
    PrefManager() = default;
    /// Hints in stock ("_Hint", 3 when never written).
    static std::int32_t Hints(eng::Engine& engine);
    /// Stores the hint count as given (no clamping) and flushes at once.
    static void Hints(eng::Engine& engine, std::int32_t value);
};
