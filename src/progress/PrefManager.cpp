#include "progress/PrefManager.h"

#include "platform/core/Engine.h"
#include "platform/prefs/Preferences.h"
#include "util/PrefKeys.h"

std::int32_t PrefManager::Hints(eng::Engine& engine) {
    return engine.service<eng::Preferences>().getInt(PrefKeys::Hint, PrefKeys::HintDefault);
}

void PrefManager::Hints(eng::Engine& engine, std::int32_t value) {
    auto& prefs = engine.service<eng::Preferences>();
    prefs.setInt(PrefKeys::Hint, value);
    // A hint bought with a video must survive a crash right after.
    prefs.flush();
}
