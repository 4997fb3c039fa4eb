#pragma once
// The game's persistent integer preferences, as a service of the engine. Reads are cached;
// writes go to disk at a flush, at scene load, at exit and within a few seconds of a change.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Engine.h"

namespace eng {

class PrefStore;

class Preferences : public Service {
  public:
    /// Opens (or creates) the store file; problems are logged and play goes on from defaults.
    Preferences(Engine& engine, const std::filesystem::path& file);
    ~Preferences() override;

    std::int32_t getInt(std::string_view key, std::int32_t def) const;
    bool hasKey(std::string_view key) const;
    void setInt(std::string_view key, std::int32_t value);
    /// Writes every pending change at once, in one transaction; false when it failed.
    bool flush();
    void eraseAll();
    std::vector<std::pair<std::string, std::int32_t>> all() const;
    const std::filesystem::path& file() const { return file_; }

    void onFrameEnd() override;
    void onSceneLoaded() override;

  private:
    Engine& engine_;
    std::filesystem::path file_;
    std::unique_ptr<PrefStore> store_;
};

}  // namespace eng
