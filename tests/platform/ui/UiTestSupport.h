/*
 * Builds a quiet engine of a given screen size, finds scene files and components by path, and
 * feeds pointer input. Each pointer helper feeds its events and then runs one frame, so a test can
 * check the outcome as soon as the call returns.
 */
#pragma once
// Shared helpers for the UI tests: a headless engine with a chosen screen and pointer feeding.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/core/Engine.h"
#include "platform/scene/SceneLoader.h"
#include "platform/ui/UiEvents.h"
#include "support/QuietEngine.h"

namespace eng::test {

inline std::unique_ptr<Engine> makeUiEngine(int width = 1080, int height = 1920) {
    return ::test::quietEngine({.width = width, .height = height});
}

inline std::string uiScene(const char* name) {
    return std::string(BRIMFUL_TEST_SCENES) + "/ui/" + name;
}

inline void pressAt(Engine& e, glm::vec2 p) {
    e.input().feedPointerDown(p);
    e.runFrame();
}

inline void moveTo(Engine& e, glm::vec2 p) {
    e.input().feedPointerMove(p);
    e.runFrame();
}

inline void releaseAt(Engine& e, glm::vec2 p) {
    // The move comes first so that the release lands on p even when the pointer was last somewhere
    // else; both reach the same frame.
    e.input().feedPointerMove(p);
    e.input().feedPointerUp();
    e.runFrame();
}

// A missing object and a missing component throw with different messages, so a wrong path in a
// test can be told from a wrong type.
template <class T>
T& componentAt(Engine& e, const char* path) {
    Object* o = e.find(path);
    if (!o) throw MissingObjectError(std::string("test: no object ") + path);
    T* c = o->get<T>();
    if (!c) throw MissingObjectError(std::string("test: no such component on ") + path);
    return *c;
}

}  // namespace eng::test
