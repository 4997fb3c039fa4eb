// Every screen at every screen shape, the window resized while it runs: nothing overlaps or
// leaves the screen, a level's field is whole, map tiles stay readable. Checked on the UI
// rectangles of the snapshot.
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "ads/ExtraInfoModule.h"
#include "platform/automation/Snapshot.h"
#include "platform/render/Camera.h"
#include "progress/GameRun.h"
#include "progress/PauseMenu.h"

namespace {

using flow_test::GameRun;
using Json = nlohmann::json;

struct Shape {
    const char* name;
    int width, height;
};

const Shape kShapes[] = {{"9x16", 540, 960},  {"9x19_5", 540, 1170}, {"9x21", 540, 1260},
                         {"4x9", 400, 900},   {"3x4", 720, 960},     {"1x1", 800, 800},
                         {"16x9", 1280, 720}, {"21x9", 1680, 720}};

struct Box {
    float x0, y0, x1, y1;
    std::string path;
    float width() const { return x1 - x0; }
};

bool has(const Json& o, const std::string& type, Json* fields = nullptr) {
    for (const Json& c : o["components"])
        if (c["type"] == type && c["enabled"].get<bool>()) {
            if (fields) *fields = c["fields"];
            return true;
        }
    return false;
}

// What a player sees as one thing: a button (with all it holds), a label with text, a picture.
// An image that holds such things is a panel: its contents are a layer of their own, which may
// cover the layer beneath by design.
bool holdsWidgets(const Json& o);

bool isWidget(const Json& o) {
    Json f;
    if (has(o, "UiButton")) return true;
    if (has(o, "UiLabel", &f) && !f["text"].get<std::string>().empty()) return true;
    return has(o, "UiImage", &f) && !f["sprite"].get<std::string>().empty() && !holdsWidgets(o);
}

bool holdsWidgets(const Json& o) {
    for (const Json& k : o["children"])
        if (k["activeInHierarchy"].get<bool>() && k.contains("screenBox") &&
            (isWidget(k) || holdsWidgets(k)))
            return true;
    return false;
}

bool coversScreen(const Json& o, float w, float h) {
    const Json& b = o["screenBox"];
    return b[0].get<float>() <= 1 && b[1].get<float>() <= 1 && b[2].get<float>() >= w - 1 &&
           b[3].get<float>() >= h - 1;
}

void collect(const Json& o, std::size_t layer, std::vector<std::vector<Box>>& layers, float w,
             float h) {
    if (!o["activeInHierarchy"].get<bool>()) return;
    const bool ui = o.contains("screenBox");
    // A full-screen shade (a button without bindings) is the floor of a modal panel: what it
    // holds is a layer over everything before it.
    const bool modal = ui && has(o, "UiImage") && coversScreen(o, w, h);
    if (!modal && ui && has(o, "UiButton")) {
        const Json& b = o["screenBox"];
        layers[layer].push_back({b[0], b[1], b[2], b[3], o["path"]});
        return;  // what a button holds is part of it
    }
    if (modal || has(o, "UiCanvas") || (ui && has(o, "UiImage") && holdsWidgets(o))) {
        layers.emplace_back();
        layer = layers.size() - 1;
    } else if (ui && isWidget(o)) {
        const Json& b = o["screenBox"];
        layers[layer].push_back({b[0], b[1], b[2], b[3], o["path"]});
    }
    for (const Json& k : o["children"])
        collect(k, layer, layers, w, h);
}

// Canvases may sit under plain objects (a level's canvas is part of its "Level" root).
void findCanvases(const Json& o, std::vector<std::vector<Box>>& layers, float w, float h) {
    if (has(o, "UiCanvas")) return collect(o, 0, layers, w, h);
    for (const Json& k : o["children"])
        findCanvases(k, layers, w, h);
}

std::vector<std::vector<Box>> layersOf(const Json& snapshot) {
    std::vector<std::vector<Box>> layers;
    const float w = snapshot["screen"]["width"], h = snapshot["screen"]["height"];
    for (const Json& r : snapshot["objects"])
        findCanvases(r, layers, w, h);
    return layers;
}

const Json* find(const Json& o, const std::string& path) {
    if (o["path"] == path) return &o;
    for (const Json& k : o["children"])
        if (const Json* hit = find(k, path)) return hit;
    return nullptr;
}

const Json* find(const Json& snapshot, const std::string& path, int) {
    for (const Json& r : snapshot["objects"])
        if (const Json* hit = find(r, path)) return hit;
    return nullptr;
}

// Every widget inside the screen, no two of a layer overlapping.
void checkLayout(const Json& s, const std::string& where) {
    const float w = s["screen"]["width"], h = s["screen"]["height"];
    int widgets = 0;
    for (const auto& layer : layersOf(s)) {
        for (std::size_t i = 0; i < layer.size(); ++i) {
            const Box& a = layer[i];
            ++widgets;
            EXPECT_TRUE(a.x0 >= -1 && a.y0 >= -1 && a.x1 <= w + 1 && a.y1 <= h + 1)
                << where << ": " << a.path << " is cut by the screen's edge";
            for (std::size_t j = i + 1; j < layer.size(); ++j) {
                const Box& b = layer[j];
                const float ix = std::min(a.x1, b.x1) - std::max(a.x0, b.x0);
                const float iy = std::min(a.y1, b.y1) - std::max(a.y0, b.y0);
                EXPECT_FALSE(ix > 1.0f && iy > 1.0f)
                    << where << ": " << a.path << " overlaps " << b.path;
            }
        }
    }
    EXPECT_GT(widgets, 2) << where << ": nothing to check";
}

struct ScreenCase {
    const char* name;
    int scene;
    std::function<void(GameRun&)> open;
    const char* mustShow;  // an element that this screen shows
};

void none(GameRun&) {}

const ScreenCase kScreens[] = {
    {"MainMenu", 1, none, "/Canvas/PlayButton"},
    {"PrivacyList", 1, [](GameRun&) { ExtraInfoModule::Instance()->ShowExtraInfoPanel(); },
     "/ExtraInfoModule/ExtraInfoPanel/btnClose"},
    {"PrivacyText", 1,
     [](GameRun&) {
         ExtraInfoModule::Instance()->ShowExtraInfoPanel();
         ExtraInfoModule::Instance()->OpenShowInfoPanel("btnPersonalInfo");
     },
     "/ExtraInfoModule/ShowInfoPanel/btnClose"},
    {"Map", 2, none, "/Canvas/HomeButton"},
    {"ChestPanel", 2, [](GameRun& r) { r.frame(60); }, "/ChestCanvas/ChestPanel_V/Panel/OkButton"},
    {"Level", 3, none, "/Level/Canvas/PauseButton"},
    {"WinPanel", 3, [](GameRun& r) { r.at("/Level/Canvas/LevComp").setActive(true); },
     "/Level/Canvas/LevComp/NextButton"},
    {"FailPanel", 3, [](GameRun& r) { r.at("/Level/Canvas/FailPanel").setActive(true); },
     "/Level/Canvas/FailPanel/RetryButton"},
    {"PausePanel", 3, [](GameRun& r) { r.comp<PauseMenu>("/Level/GameManager").Pause(); },
     "/Level/Canvas/PausePanel/ContinueButton"},
};

class ScreenShapes : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(ScreenShapes, NothingOverlapsOrLeavesTheScreenAtAnyShape) {
    const ScreenCase& c = GetParam();
    GameRun run(c.scene);
    c.open(run);
    for (const Shape& shape : kShapes) {
        // A live resize: the running screen changes under the scene.
        run.e().screen().width = shape.width;
        run.e().screen().height = shape.height;
        run.frame(2);
        const Json s = eng::takeSnapshot(run.e());
        const std::string where = std::string(c.name) + " at " + shape.name;
        const Json* shown = find(s, c.mustShow, 0);
        ASSERT_TRUE(shown && (*shown)["activeInHierarchy"].get<bool>()) << where;
        checkLayout(s, where);

        if (c.scene == 3) {
            // The field (x ±2.8, y ±5 about the camera) is in view; the floor reaches both edges.
            const eng::Camera* cam = eng::Camera::main(run.e());
            const float aspect = float(shape.width) / float(shape.height);
            EXPECT_GE(cam->orthographicSize, 5.0f - 1e-4f) << where;
            EXPECT_GE(cam->orthographicSize * aspect, 2.8f - 1e-4f) << where;
            const float floorWidth = run.at("/Level/Floor").localScale().x;
            EXPECT_GE(floorWidth, 2.0f * cam->orthographicSize * aspect) << where;
        }
        if (std::string(c.name) == "Map") {
            const Json* grid = find(s, "/Canvas/Grid", 0);
            ASSERT_TRUE(grid);
            int tiles = 0;
            for (const Json& b : (*grid)["children"]) {
                if (!b["activeInHierarchy"].get<bool>()) continue;
                ++tiles;
                const Json& box = b["screenBox"];
                EXPECT_GE(box[2].get<float>() - box[0].get<float>(), 80.0f - 0.5f)
                    << where << ": " << b["path"];
            }
            EXPECT_GT(tiles, 0) << where;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenShapes, ::testing::ValuesIn(kScreens),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
