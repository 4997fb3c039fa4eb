#pragma once
#include <utility>
#include <vector>

#include "platform/core/Codec.h"

/// How a roaming agent moves: pushed capsule or navigation-mesh agent.
enum class AIControllerType { CharacterMover = 0, NavAgent = 1 };

template <>
struct eng::EnumNames<AIControllerType> {
    static std::vector<std::pair<const char*, int>> list() {
        return {{"CharacterMover", 0}, {"NavAgent", 1}};
    }
};
