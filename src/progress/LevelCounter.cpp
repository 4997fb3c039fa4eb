/*
 * Builds and lays out the map's level buttons and unlocks the next level as a reward. LevelGrid
 * fills an empty grid when it is created, and late in each frame recomputes the columns, tile
 * scale and pages. LevelCounter names the children by position at start, and hands UnlockLevel to
 * the chest panel and the reward video as a callback. Both count on child i being level i + 1, so
 * inserting or reordering children would change which button an unlock reaches.
 */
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
#include "platform/ui/UiEvents.h"
#include "platform/ui/UiLabel.h"
#include "platform/ui/UiRect.h"
#include "util/PrefKeys.h"

// ---- LevelCounter ----------------------------------------------------------------------

void LevelCounter::onStart() {
    for (int i = 0; i < object().childCount(); ++i)
        object().child(i).setName(std::to_string(i + 1));
    auto& chest = Vospar::AdModule::AdModuleManager::Instance(engine());
    // The callback holds a reference rather than a bare pointer, because the reward can arrive
    // after the map is gone; nothing is unlocked then.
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
    // Stops at the first level whose value reads 0. With levels 1 to 4 taken, n ends at 5 and the
    // button is child 4.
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
    // Level k sits at build index k + 2, and the count ends at the first entry that breaks the
    // sequence: "1", "2", "Extra" from index 3 on gives 2.
    const auto& list = engine.scenes().buildList();
    int k = 0;
    while (static_cast<std::size_t>(k + 3) < list.size() && list[k + 3] == std::to_string(k + 1))
        ++k;
    return k;
}

int LevelGrid::rows() const {
    const int cols = std::max(columns, 1);
    // Division rounded up: 40 levels in 5 columns give 44 / 5 = 8 rows, 41 levels give 9. Zero
    // columns or levels count as 1, so callers can divide by the result.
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
        // Row 0 is at the top, hence the subtraction. With 5 columns and 8 rows, button 7 is in
        // column 2, row 1, at (0.5, 0.8125). onLateFrame later replaces these anchors with the
        // layout it chooses.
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

// Tries each column count and keeps the one with the largest tile. For 40 buttons in 1000 x 1000
// units with gap 16, 5 columns allow 109 units and 6 columns with 7 rows about 126.9, so 6 wins.
void LevelGrid::chooseLayout(glm::vec2 size, float pixelsPerUnit, int count, int& cols,
                             int& rowCount, float& tile) const {
    // Pixels to canvas units: 80 pixels at 0.5 pixels per unit are 160 units. The lower bound
    // keeps a zero scale out of the division.
    const float minTile = minTilePixels / std::max(pixelsPerUnit, 1e-4f);
    // Grows past the authored size only as far as the smallest readable tile needs.
    const float largest = std::max(buttonSize.x, minTile);
    cols = 1;
    rowCount = count;
    tile = 0.0f;
    for (int c = 1; c <= count; ++c) {
        const int r = (count + c - 1) / c;
        const float t = std::min({size.x / c - gap, size.y / r - gap, largest});
        // The margin makes ties go to fewer columns: 7 columns with 6 rows only equal the 126.9 of
        // 6 with 7.
        if (t > tile + 1e-3f) {
            tile = t;
            cols = c;
            rowCount = r;
        }
    }
    if (tile >= minTile) return;
    // Even the best grid would be unreadable: readable tiles, as many as fit, over pages.
    tile = minTile;
    // n tiles need only n - 1 gaps, so one gap is added to the length. At 160 units, 1016 / 176
    // gives 5 columns.
    cols = std::max(1, static_cast<int>((size.x + gap) / (minTile + gap)));
    rowCount = std::max(1, static_cast<int>((size.y + gap) / (minTile + gap)));
}

void LevelGrid::onLateFrame() {
    auto* rect = object().get<eng::UiRect>();
    auto* events = engine().findService<eng::UiEvents>();
    const int count = object().childCount();
    if (!rect || !events || count == 0) return;
    const glm::vec2 size = rect->rect().size();
    const float ppu = size.x > 0.0f ? events->screenBox(*rect).width() / size.x : 1.0f;
    int cols = 1, rowCount = 1;
    float tile = buttonSize.x;
    chooseLayout(size, ppu, count, cols, rowCount, tile);
    // At least 1, since chooseLayout returns no zero column or row count.
    const int perPage = cols * rowCount;
    pages_ = std::max(1, (count + perPage - 1) / perPage);
    // A resize can leave fewer pages than before, so the current page is pulled back into range.
    // With 25 per page, 40 buttons make 2 pages, and page 1 shows children 25 to 39.
    page = std::clamp(page, 0, pages_ - 1);
    // The whole button is scaled, label included: a tile of 126.9 on a button of 170 gives about
    // 0.75.
    const float s = std::max(tile / buttonSize.x, 0.1f);
    for (int i = 0; i < count; ++i) {
        eng::Object& b = object().child(i);
        const int j = i - page * perPage;
        const bool shown = j >= 0 && j < perPage;
        if (b.activeSelf() != shown) b.setActive(shown);
        if (!shown) continue;
        // Cells are fractions of the grid's rectangle; a short page fills from the top.
        const glm::vec2 a{
            (static_cast<float>(j % cols) + 0.5f) / static_cast<float>(cols),
            1.0f - (static_cast<float>(j / cols) + 0.5f) / static_cast<float>(rowCount)};
        if (auto* r = b.get<eng::UiRect>(); r && r->anchorMin() != a) {
            r->setAnchorMin(a);
            r->setAnchorMax(a);
        }
        if (b.localScale() != glm::vec3(s, s, 1.0f)) b.setLocalScale({s, s, 1.0f});
    }
    if (eng::Object* o = prevPage.get()) o->setActive(pages_ > 1 && page > 0);
    if (eng::Object* o = nextPage.get()) o->setActive(pages_ > 1 && page < pages_ - 1);
    if (eng::UiLabel* l = pageLabel.get()) {
        l->object().setActive(pages_ > 1);
        l->setText(std::to_string(page + 1) + " / " + std::to_string(pages_));
    }
}

void LevelGrid::NextPage() {
    // Bounded by the page count of the last layout, which is 1 before the first one; the next
    // onLateFrame shows the new page.
    page = std::min(page + 1, std::max(pages_ - 1, 0));
}

void LevelGrid::PrevPage() {
    page = std::max(page - 1, 0);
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
        .field("gap", &LevelGrid::gap)
        .field("minTilePixels", &LevelGrid::minTilePixels)
        .field("page", &LevelGrid::page)
        .field("pageLabel", &LevelGrid::pageLabel)
        .field("prevPage", &LevelGrid::prevPage)
        .field("nextPage", &LevelGrid::nextPage)
        .method("NextPage", &LevelGrid::NextPage)
        .method("PrevPage", &LevelGrid::PrevPage);
}
