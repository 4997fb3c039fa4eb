#pragma once
// The level grid of the map. Its children are the level buttons in level order (child i is the
// button of level i + 1). Before its first frame it numbers them, attaches the unlock of the next
// locked level to the chest panel and asks for the chest half a second later.
#include <string>

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace eng {
class Registry;
class UiLabel;
}  // namespace eng

class LevelCounter : public eng::Component {
  public:
    static constexpr float kChestDelay = 0.5f;

    void onStart() override;

    /// Unlocks the first level from 1 to 100 whose key is unset; its button becomes clickable
    /// but keeps its locked look until the map is opened again.
    void UnlockLevel();
    /// Offers a reward video whose payout unlocks the next locked level.
    void UnlockLevelRewardVideo();
};

/// Fills an empty grid with one button per level of the build list (at most `maxLevels`), made
/// from a template and named by their level numbers before they are created, and keeps them
/// laid out in `columns` columns that fit the grid's rectangle. Put it before the LevelCounter.
class LevelGrid : public eng::Component {
  public:
    std::string buttonTemplate = "map/LevelButton";
    int columns = 5;
    int maxLevels = 40;
    /// The button's size in canvas units at scale 1; smaller cells shrink the buttons.
    glm::vec2 buttonSize{170.0f, 170.0f};
    /// Room kept between neighbouring buttons, in canvas units.
    float gap = 16.0f;
    /// No button is drawn narrower than this many screen pixels: the grid takes more columns
    /// where the screen is wide, and pages where even that cannot hold every level.
    float minTilePixels = 80.0f;
    /// The page shown (from 0), and the controls that turn it; hidden while one page holds all.
    int page = 0;
    eng::Ref<eng::UiLabel> pageLabel;
    eng::Ref<eng::Object> prevPage;
    eng::Ref<eng::Object> nextPage;

    void NextPage();
    void PrevPage();
    int pageCount() const { return pages_; }

    /// Levels of the build list: the scenes "1", "2", … at build indices 3, 4, …
    static int LevelsInBuildList(eng::Engine& engine);

    void onCreate() override;
    void onLateFrame() override;

  private:
    int rows() const;
    /// Columns, rows per page and the tile's width in canvas units for this rectangle.
    void chooseLayout(glm::vec2 size, float pixelsPerUnit, int count, int& cols, int& rows,
                      float& tile) const;
    int pages_ = 1;
};

void registerLevelCounter(eng::Registry& registry);
