#pragma once
// Scene files and templates (JSON), the build list, and scene loading.
// A load replaces the scene at the end of the frame; persistent objects stay.
#include <filesystem>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/core/Ref.h"

namespace eng {

class Engine;
class Object;
struct LoadContext;

class SceneLoader {
  public:
    explicit SceneLoader(Engine& engine);

    /// Reads assets/scenes/build.json; problems are logged and leave the list empty.
    void loadBuildList();
    const std::vector<std::string>& buildList() const { return buildList_; }
    /// Build index of a scene name, or -1.
    int indexOf(std::string_view name) const;

    /// Requests a load at the end of the frame. A name outside the build list, or an index
    /// outside it, is logged as an error and nothing is loaded.
    void load(std::string_view name);
    void load(int buildIndex);
    bool loadPending() const { return pending_.has_value(); }
    /// The scene that the boot scene's first load goes to instead of build index 1.
    void setStartScene(std::variant<std::string, int> scene);
    /// Loads a scene file at once, outside the build list (fixtures); throws DataError.
    /// Not during a frame walk (a programmer error): the load then waits for the frame's end.
    void loadFileNow(const std::filesystem::path& file);
    /// Requests a load of a scene file outside the build list at the end of the frame; a bad
    /// file is logged and leaves the current scene.
    void loadFile(const std::filesystem::path& file);
    /// Loads a build-list scene at once; throws DataError when its file is bad. Not during a
    /// frame walk, as loadFileNow.
    void loadNow(int buildIndex);
    /// Runs a requested load (frame phase 7).
    void applyPendingLoad();

    const std::string& activeName() const { return activeName_; }
    /// Build index of the active scene; -1 for a file outside the build list.
    int activeIndex() const { return activeIndex_; }
    /// The file of the active scene when it is outside the build list; empty otherwise.
    const std::filesystem::path& activeFile() const { return activeFile_; }
    int loadCount() const { return loadCount_; }

    /// Copies a template (assets/templates/<path>.json, or a resource of kind "template") and
    /// runs the copy's creation steps during the call. Throws DataError for a bad file and
    /// MissingObjectError when there is no such template.
    Object& instantiate(std::string_view templatePath, Object* parent = nullptr,
                        std::optional<glm::vec3> position = std::nullopt,
                        std::optional<glm::quat> rotation = std::nullopt);
    /// Copies a live object with its registered fields and children.
    Object& clone(const Object& original, Object* parent = nullptr);

    /// Builds an object tree from an entry without running any step; `file` names it in errors.
    Object& buildHeld(const nlohmann::json& entry, Object* parent, const std::string& file);
    /// An entry of a live object (the inverse of buildHeld, for registered fields).
    nlohmann::json describe(const Object& o) const;

  private:
    struct Ctx;
    struct Request {
        std::string name;
        int index = -1;
        std::filesystem::path file;  // set for a fixture outside the build list
        bool startsRun = false;      // the scene asked for on the command line: frame 0 begins
    };
    Object& buildObject(const nlohmann::json& entry, Object* parent, Ctx& ctx,
                        const std::string& parentPath);
    void applyEntry(Object& o, const nlohmann::json& entry, Ctx& ctx, const std::string& path,
                    bool mergeComponents);
    const nlohmann::json& templateEntry(std::string_view name, std::string& file);
    nlohmann::json readSceneFile(const std::filesystem::path& file) const;
    void replaceScene(const Request& r);
    /// Queues the load for the frame's end when the engine is walking its objects.
    bool deferIfWalking(const Request& r);
    std::filesystem::path sceneFile(int index) const;

    Engine& engine_;
    std::vector<std::string> buildList_;
    std::vector<std::string> buildFiles_;
    std::optional<Request> pending_;
    std::optional<std::variant<std::string, int>> startScene_;
    std::string activeName_;
    int activeIndex_ = -1;
    std::filesystem::path activeFile_;
    int loadCount_ = 0;
    std::map<std::string, std::pair<std::string, nlohmann::json>, std::less<>> templates_;
};

}  // namespace eng
