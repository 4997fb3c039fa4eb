#pragma once
// The player's own levels: one level scene per file in <data>/levels, named from the level's name
// so that no name, whatever it holds, reaches outside that folder. Beside each level a small mark
// file keeps what the last check found.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/LevelDoc.h"

struct LevelMark {
    enum class State { Unchecked, Won, Unwinnable };
    State state = State::Unchecked;
    int stars = 0;
    std::string difficulty;  // the solver's word, empty when it did not run
    std::string detail;      // what the check reported
};

struct StoredLevel {
    std::string name;
    std::filesystem::path file;
    LevelMark mark;
};

class LevelStore {
  public:
    static constexpr std::size_t kMaxNameBytes = 60;

    /// The store under a data folder (its "levels" folder is made on the first save).
    explicit LevelStore(const std::filesystem::path& dataDir);
    const std::filesystem::path& dir() const { return dir_; }

    /// A level name as kept: control characters dropped, spaces trimmed, at most kMaxNameBytes
    /// bytes of whole UTF-8 characters; an empty name becomes "未命名".
    static std::string cleanName(std::string_view name);
    /// The file name of a level name: letters, digits, '-' and '_' stay, every other byte is
    /// written as %XX, so the result is never ".", "..", hidden, nor holds a separator.
    static std::string fileNameFor(std::string_view name);
    /// The inverse of fileNameFor (without ".json"); nullopt for a name it cannot have made.
    static std::optional<std::string> nameForFile(std::string_view stem);
    std::filesystem::path pathFor(std::string_view name) const;

    /// Writes the level (under its cleaned name, which is written back into doc) through a
    /// temporary file, so a failed write leaves the old file whole; its mark is reset. Throws
    /// std::runtime_error naming the file when it cannot be written.
    std::filesystem::path save(LevelDoc& doc);
    /// Throws eng::DataError naming the file and the place.
    LevelDoc load(std::string_view name) const;
    bool exists(std::string_view name) const;
    bool remove(std::string_view name);
    /// Every saved level, by name; files the store did not name are left out.
    std::vector<StoredLevel> list() const;
    /// "我的关卡 N" with the first N not yet taken.
    std::string freshName() const;
    /// The name itself when free, else "name (2)", "name (3)", ...
    std::string freeName(std::string_view name) const;

    void setMark(std::string_view name, const LevelMark& mark);
    LevelMark mark(std::string_view name) const;

    /// The level being edited, kept across the editor's visits and its play tests.
    std::filesystem::path draftPath() const { return dir_ / ".draft.json"; }
    void saveDraft(const LevelDoc& doc);
    std::optional<LevelDoc> loadDraft() const;
    void clearDraft();

    /// Reads a level file from anywhere and keeps it under a free name (its own, or `name`).
    /// Refuses, naming the file and the reason, a file that is not a readable level scene.
    /// Returns the name it was kept under.
    std::string importFile(const std::filesystem::path& from,
                           std::optional<std::string> name = std::nullopt);
    /// The first half of importFile: the level a file holds, refused as importFile refuses.
    static LevelDoc readImport(const std::filesystem::path& from);
    /// The second half: keeps a level read from `from` under a free name; returns the name.
    std::string keepImport(LevelDoc doc, const std::filesystem::path& from,
                           std::optional<std::string> name = std::nullopt);
    /// Writes a saved level to a path (any path but a folder); throws naming what failed.
    void exportLevel(std::string_view name, const std::filesystem::path& to) const;

  private:
    std::filesystem::path markPath(std::string_view name) const;
    std::filesystem::path dir_;
};

/// The largest level file read: shipped levels are a few kilobytes.
inline constexpr std::uintmax_t kMaxLevelFileBytes = 4u << 20;

/// Reads a scene file as JSON; throws eng::DataError naming the file (and the byte) when it
/// cannot, or when it is no regular file or larger than kMaxLevelFileBytes.
nlohmann::json readLevelJson(const std::filesystem::path& file);
/// Writes text through a temporary file and a rename; throws std::runtime_error naming the file.
void writeFileAtomically(const std::filesystem::path& file, const std::string& text);
