#pragma once
// The level editor's hands: a palette to drag pieces from, picking, moving, turning and sizing
// with handles, a grid, undo and redo, the hint stroke, and the ways out (save, play, check).
// The level lives in a LevelDoc; the scene under "/Pieces" only shows it and is rebuilt after
// each change. Every action is a pointer gesture or a button, so input scripts can drive it.
#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor/LevelDoc.h"
#include "editor/LevelStore.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace eng {
class Object;
class Registry;
}  // namespace eng

class LevelCheck;

class LevelEditor : public eng::Component {
  public:
    static constexpr float kGridStep = 0.25f;
    static constexpr float kAngleStep = 15.0f;
    static constexpr float kHintSpacing = 0.2f;  // least distance between recorded hint points
    static constexpr std::size_t kUndoDepth = 200;
    /// Where a palette piece lands when its button is only tapped.
    static constexpr glm::vec2 kDropPoint{0.0f, -1.0f};

    LevelEditor();
    ~LevelEditor() override;

    void onStart() override;
    void onFrame() override;

    // Button handlers (bound by name in the editor scene).
    void Place(const std::string& kind);
    void Undo();
    void Redo();
    void ToggleGrid();
    void ToggleHint();
    void ClearHint();
    void DeleteSelected();
    void New();
    void Save();
    void PlayTest();
    void Check();
    void MotionAxis();
    void MotionWider();
    void MotionNarrower();
    void MotionFaster();
    void MotionSlower();

    // For tests and the scripts' checks.
    const LevelDoc& doc() const { return doc_; }
    int selected() const { return selected_; }
    bool gridOn() const { return grid_; }
    bool hintMode() const { return hintMode_; }
    const std::string& status() const { return status_; }
    bool checking() const { return check_ != nullptr; }
    /// The executable a check runs (this program by default).
    std::string checkExecutable;

  private:
    enum class Drag { None, Palette, Move, Rotate, Scale, Hint };

    void press(glm::vec2 screen, glm::vec2 world);
    void dragTo(glm::vec2 world);
    void release(glm::vec2 screen, glm::vec2 world);
    bool overUi(glm::vec2 screen);
    glm::vec2 rotateHandle(const Piece& p) const;
    glm::vec2 scaleHandle(const Piece& p) const;

    /// Keeps the state before a change for undo; the caller changes doc_ after it.
    void remember();
    /// After a change: saves the draft, shows the level again.
    void changed();
    void select(int index);
    void rebuild();
    void showSelection();
    void showTransient(const Piece& p);
    void updateLabels();
    void setStatus(std::string text);
    /// Writes the level to its file; false (and said on the status line) when it cannot.
    bool saveLevel();
    void startCheck(bool withSolver);
    void finishCheck();
    Piece* selectedPiece();
    void changeMotion(void (*edit)(Piece&));

    LevelDoc doc_;
    std::vector<LevelDoc> undo_, redo_;
    std::unique_ptr<LevelStore> store_;
    int selected_ = -1;
    bool grid_ = true;
    bool hintMode_ = false;

    Drag drag_ = Drag::None;
    PieceKind paletteKind_ = PieceKind::Box;
    glm::vec2 grabOffset_{0.0f};
    std::optional<Piece> dragPiece_;  // the piece as the drag has it so far
    bool dragChanged_ = false;
    std::vector<glm::vec2> stroke_;

    eng::Ref<eng::Object> pieces_;
    eng::Ref<eng::Object> overlay_;
    eng::Ref<eng::Object> ghost_;
    std::vector<eng::Ref<eng::Object>> views_;
    std::string status_;

    std::unique_ptr<LevelCheck> check_;
    bool checkWithSolver_ = false;
    bool hintShown_ = false;  // the status has told the hint's verdict while the solver runs
    std::string checkedName_;
};

void registerLevelEditor(eng::Registry& registry);
