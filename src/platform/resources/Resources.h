#pragma once
// Resources by path under assets/resources (templates, physics materials, text documents).
// A path is a relative name such as "DynamicParticle" or "隐私政策清单文本/权限清单"; it can
// never reach outside the resources folder.
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace eng {

class Resources {
  public:
    explicit Resources(std::filesystem::path root) : root_(std::move(root)) {}
    const std::filesystem::path& root() const { return root_; }

    /// The file for a resource path, trying the extensions in order ("" = as written);
    /// nothing when it does not exist or the path would leave the root.
    std::optional<std::filesystem::path> resolve(std::string_view path,
                                                 const std::vector<std::string>& extensions) const;
    /// UTF-8 text of "<path>.txt" (or the exact file), or nothing.
    std::optional<std::string> loadText(std::string_view path) const;
    /// Parsed "<path>.json", cached; nothing when absent. Throws DataError when malformed.
    const nlohmann::json* loadJson(std::string_view path);

    /// Checks a relative path for use under a root: no absolute path, no "..", no empty or NUL.
    static bool isSafeRelative(std::string_view path);
    /// Resolves path under root and confirms (after symlinks) that it stays inside.
    static std::optional<std::filesystem::path> resolveUnder(const std::filesystem::path& root,
                                                             std::string_view path);
    /// The whole content of a regular file. Nothing, with `why` set, for one that cannot be
    /// opened or read, or is a folder, a FIFO or a device (which could block or never end).
    static std::optional<std::string> readRegularFile(const std::filesystem::path& file,
                                                      std::string& why);

  private:
    std::filesystem::path root_;
    std::map<std::string, nlohmann::json, std::less<>> jsonCache_;
};

}  // namespace eng
