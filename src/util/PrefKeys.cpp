/*
 * Builds the per-level keys; changing their text would orphan values already stored.
 */
#include "util/PrefKeys.h"

std::string PrefKeys::Level(int levelNumber) {
    return std::to_string(levelNumber);
}

std::string PrefKeys::Star(std::string_view levelName) {
    return "Star" + std::string(levelName);
}
