#include "progress/LevelCounter.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "ads/AdEmpty.h"
#include "ads/admodule/AdModuleManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/prefs/Preferences.h"
#include "platform/scene/SceneLoader.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiRect.h"
#include "util/PrefKeys.h"

// ---- LevelCounter ----------------------------------------------------------------------

void LevelCounter::onStart() {
    for (int i = 0; i < object().childCount(); ++i)
        object().child(i).setName(std::to_string(i + 1));
    auto& chest = Vospar::AdModule::AdModuleManager::Instance(engine());
    chest.AddChestPanelReward(
        [self = eng::Ref<LevelCounter>(this)] {
            if (LevelCounter* grid = self.get()) grid->UnlockLevel();
        },
        "恭喜你解锁新关卡");
    chest.ShowChestPanel(kChestDelay);
}

void LevelCounter::UnlockLevel() {
    auto& prefs = engine().service<eng::Preferences>();
    int n = 1;
    while (prefs.getInt(PrefKeys::Level(n), PrefKeys::LevelDefault) != 0) {
        if (++n > PrefKeys::LastLevel) return;  // every level is taken already
    }
    prefs.setInt(PrefKeys::Level(n), PrefKeys::LevelUnlocked);
    if (n - 1 < object().childCount()) {
        if (auto* button = object().child(n - 1).get<eng::UiButton>()) button->setClickable(true);
    } else {
        engine().log().debug("LevelCounter: level " + std::to_string(n) +
                             " has no button on the map; only its key was written");
    }
    engine().log().debug("解锁第" + std::to_string(n) + "关");
}

void LevelCounter::UnlockLevelRewardVideo() {
    AdEmpty::Instance->ShowRewardPanel("观看视频提前解锁新关卡",
                                       [self = eng::Ref<LevelCounter>(this)] {
                                           if (LevelCounter* grid = self.get()) grid->UnlockLevel();
                                       });
}

// ---- LevelGrid -------------------------------------------------------------------------

int LevelGrid::LevelsInBuildList(eng::Engine& engine) {
    const auto& list = engine.scenes().buildList();
    int k = 0;
    while (static_cast<std::size_t>(k + 3) < list.size() && list[k + 3] == std::to_string(k + 1))
        ++k;
    return k;
}

int LevelGrid::rows() const {
    const int cols = std::max(columns, 1);
    return std::max(1, (std::max(maxLevels, 1) + cols - 1) / cols);
}

void LevelGrid::onCreate() {
    if (object().childCount() > 0) return;  // an authored grid keeps its buttons
    const int available = LevelsInBuildList(engine());
    const int count = std::min(available, std::max(maxLevels, 0));
    if (available > count)
        engine().log().error("LevelGrid: the map shows " + std::to_string(count) + " of " +
                             std::to_string(available) + " levels");
    const int cols = std::max(columns, 1);
    const int rowCount = rows();
    for (int i = 0; i < count; ++i) {
        // Cells are fractions of the grid's rectangle, so the grid follows the screen's shape;
        // the rows are counted for a full grid, so a short list fills from the top.
        const float ax = (static_cast<float>(i % cols) + 0.5f) / static_cast<float>(cols);
        const float ay =
            1.0f - (static_cast<float>(i / cols) + 0.5f) / static_cast<float>(rowCount);
        nlohmann::json entry = {{"template", buttonTemplate},
                                {"name", std::to_string(i + 1)},
                                {"components",
                                 {{{"type", "UiRect"},
                                   {"anchorMin", {ax, ay}},
                                   {"anchorMax", {ax, ay}},
                                   {"anchoredPosition", {0.0f, 0.0f}},
                                   {"size", {buttonSize.x, buttonSize.y}}}}}};
        // Named before its creation step runs: the button sets itself up from its name.
        eng::Object& button = engine().scenes().buildHeld(entry, &object(), "LevelGrid");
        engine().activate(button);
    }
}

void LevelGrid::onLateFrame() {
    auto* rect = object().get<eng::UiRect>();
    if (!rect) return;
    const glm::vec2 size = rect->rect().size();
    const glm::vec2 cell{size.x / static_cast<float>(std::max(columns, 1)),
                         size.y / static_cast<float>(rows())};
    const float s = std::clamp(
        std::min((cell.x - gap) / buttonSize.x, (cell.y - gap) / buttonSize.y), 0.1f, 1.0f);
    for (eng::Object* b : object().children())
        if (b->localScale() != glm::vec3(s, s, 1.0f)) b->setLocalScale({s, s, 1.0f});
}

void registerLevelCounter(eng::Registry& registry) {
    registry.add<LevelCounter>("LevelCounter")
        .method("UnlockLevel", &LevelCounter::UnlockLevel)
        .method("UnlockLevelRewardVideo", &LevelCounter::UnlockLevelRewardVideo);
    registry.add<LevelGrid>("LevelGrid")
        .field("buttonTemplate", &LevelGrid::buttonTemplate)
        // Counted with sums of the two: far below the int range.
        .field("columns", &LevelGrid::columns, eng::checks::wholeBetween(0, 1000))
        .field("maxLevels", &LevelGrid::maxLevels, eng::checks::wholeBetween(0, 100000))
        .field("buttonSize", &LevelGrid::buttonSize)
        .field("gap", &LevelGrid::gap);
}
