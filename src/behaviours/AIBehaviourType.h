#pragma once
#include <utility>
#include <vector>

#include "platform/core/Codec.h"

/// Which step a roaming agent runs every frame.
enum class AIBehaviourType { PATROL = 0, WANDER = 1 };

template <>
struct eng::EnumNames<AIBehaviourType> {
    static std::vector<std::pair<const char*, int>> list() {
        return {{"PATROL", 0}, {"WANDER", 1}};
    }
};
