#pragma once
// The scene a player's level is played from: the level as saved, with a way back to the screen
// it was opened from (a button beside the restart button, and the win panel's next button).
#include <nlohmann/json.hpp>
#include <string>

#include "editor/LevelDoc.h"

/// `returnScene` is a scene of the build list; `label` the text of the way back.
nlohmann::json playScene(const LevelDoc& doc, const std::string& returnScene,
                         const std::string& label);
