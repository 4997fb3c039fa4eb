/*
 * Builds the JSON scene a level is played from by editing what toScene returns. The next button
 * inside the level's frame is rebound and relabelled, and a second root object with its own canvas
 * and button is appended. Both buttons carry the same binding and text, so either one leads back
 * to returnScene.
 */
#include "editor/PlayCopy.h"

using Json = nlohmann::json;

namespace {

Json label(const std::string& text, int size) {
    // A braced list whose items are all pairs starting with a string becomes a JSON object,
    // otherwise an array, so the brace depth matters.
    return {{"name", "Text"},
            {"components",
             {{{"type", "UiRect"},
               {"anchorMin", {0, 0}},
               {"anchorMax", {1, 1}},
               {"offsetMin", {0, 0}},
               {"offsetMax", {0, 0}}},
              {{"type", "UiLabel"},
               {"text", text},
               {"fontSize", size},
               {"alignment", "centre"},
               {"color", "#FFFFFF"},
               {"raycastTarget", false}}}}};
}

}  // namespace

Json playScene(const LevelDoc& doc, const std::string& returnScene, const std::string& text) {
    Json scene = toScene(doc);
    // Points at the ButtonManager on the PlayReturn object appended below, so the two names must
    // stay equal.
    const Json back = {{"target", "/PlayReturn"},
                       {"component", "ButtonManager"},
                       {"method", "Open"},
                       {"argument", returnScene}};
    // This reference points into the objects array; finish all changes through it before the
    // push_back, which may move the elements.
    Json& frame = scene["objects"][0];
    frame["override"]["Canvas/LevComp/NextButton"] = {
        {"components", {{{"type", "UiButton"}, {"bindings", {back}}}}}};
    frame["override"]["Canvas/LevComp/NextButton/Text"] = {
        {"components", {{{"type", "UiLabel"}, {"text", text}}}}};
    scene["objects"].push_back(
        {{"name", "PlayReturn"},
         {"components",
          {{{"type", "ButtonManager"}},
           {{"type", "UiCanvas"},
            {"referenceSize", {1080, 1920}},
            {"match", 0.5},
            {"sortOrder", 1}}}},
         {"children",
          {{{"name", "ReturnButton"},
            {"components",
             {{{"type", "UiRect"},
               {"anchorMin", {0, 1}},
               {"anchorMax", {0, 1}},
               {"pivot", {0, 1}},
               {"anchoredPosition", {280, -290}},
               {"size", {240, 160}}},
              {{"type", "UiImage"}, {"color", "#FFFFFF"}, {"cornerRadius", 24}},
              {{"type", "UiButton"},
               {"normalTint", "#F582AE"},
               {"pressedTint", "#E0649A"},
               {"disabledTint", "#D8CFC4"},
               {"bindings", {back}}}}},
            {"children", {label(text, 44)}}}}}});
    return scene;
}
