#pragma once
// The "我的关卡" page: the player's saved levels, each to play, edit, export or delete (a delete
// asks once more). Rows are built from the level folder each time the page opens or changes.
// Import and export ask for a path in a panel with a text field; an import is kept only after
// it loads and its hint is played, as `brimful import` does, in a child process.
#include <filesystem>
#include <memory>
#include <string>

#include "editor/LevelDoc.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace eng {
class Object;
class Registry;
class UiTextField;
}  // namespace eng

class LevelCheck;

class MyLevelsPage : public eng::Component {
  public:
    /// Object path of the rows' parent (the scroll view's content).
    std::string listPath = "/Canvas/View/List";
    /// The path panel (a child of the canvas, inactive until asked for).
    std::string panelName = "PathPanel";
    /// The program an import's check runs (this one by default).
    std::string checkExecutable;

    MyLevelsPage();
    ~MyLevelsPage() override;

    void onStart() override;
    void onFrame() override;

    void Refresh();
    void NewLevel();
    void PlayLevel(const std::string& name);
    void EditLevel(const std::string& name);
    void DeleteLevel(const std::string& name);
    /// Opens the path panel for a level file to bring in.
    void OpenImport();
    /// Opens the path panel for where the saved level `name` is written.
    void OpenExport(const std::string& name);
    /// Imports or exports with the typed path (the panel's 确定, or enter in the field).
    void ConfirmPath();
    /// Closes the path panel (取消, or escape in the field); a running import check ends.
    void ClosePath();

    const std::string& status() const { return status_; }
    /// What the path panel last said (a refusal names the file and the reason).
    const std::string& panelMessage() const { return panelMessage_; }
    bool importing() const { return importCheck_ != nullptr; }

    /// The path a player typed: spaces around it and one pair of quotes dropped, a leading "~"
    /// for the home folder; relative paths are from the working folder. Empty when blank.
    static std::filesystem::path typedPath(const std::string& text);

  private:
    enum class PathMode { Import, Export };
    void setStatus(std::string text);
    void say(std::string text);
    eng::Object* panel();
    eng::UiTextField* field();
    void setPanelLabel(const char* path, const std::string& text);
    void startImport(const std::filesystem::path& from);
    void finishImport();
    void exportTo(const std::filesystem::path& to);

    std::string pendingDelete_;
    std::string status_;
    std::string panelMessage_;
    eng::Ref<eng::Object> panel_;
    PathMode mode_ = PathMode::Import;
    std::string exportName_;
    std::filesystem::path pendingOverwrite_;
    std::unique_ptr<LevelCheck> importCheck_;
    LevelDoc importDoc_;
    std::filesystem::path importFrom_;
};

void registerMyLevelsPage(eng::Registry& registry);
