#pragma once
// Player preferences: named 32-bit integers kept in a small SQLite file. Reads come from memory;
// writes are gathered and written behind, a couple of seconds later or when the engine asks.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace eng {

/// What the store tells its owner. Any hook left empty is skipped. Hooks run after the store's
/// state is settled, so they may call back into the store; what a hook throws is dropped.
struct PrefEvents {
    /// A problem with the file, naming the path and what was done about it. A message already
    /// given since the last successful read or write of the file is not repeated.
    std::function<void(std::string_view message)> error;
    /// A key was written to the file.
    std::function<void(std::string_view key, std::int32_t value)> wrote;
    /// A flush with pending changes ended; keys is the number of keys it was to write.
    std::function<void(std::size_t keys, bool ok)> flushed;
    /// An eraseAll() reached the file.
    std::function<void()> erasedAll;
};

class PrefStore {
  public:
    /// Pending changes are written once the oldest of them is at least this old.
    static constexpr double kFlushDelaySeconds = 2.0;

    PrefStore();
    /// Flushes what is pending.
    ~PrefStore();
    PrefStore(const PrefStore&) = delete;
    PrefStore& operator=(const PrefStore&) = delete;

    /// Opens or creates the file (and its folders) and loads it. A damaged file is moved aside
    /// and a new one started; if no file can be used the store works from memory and flush()
    /// keeps trying. Returns true when the store is backed by the file. A file already open is
    /// flushed and closed first. Changes not yet written are kept and go to the new file.
    bool open(const std::filesystem::path& file);
    void setEvents(PrefEvents events);

    std::int32_t getInt(std::string_view key, std::int32_t def) const;
    bool hasKey(std::string_view key) const;
    /// Setting a key to the value it already has changes nothing.
    void setInt(std::string_view key, std::int32_t value);
    /// Forgets every key, here at once and in the file at the next flush; keys set after this
    /// are written after the erase.
    void eraseAll();

    /// Writes the pending changes in one transaction. Returns true when nothing is left
    /// unwritten; on failure the changes stay pending for a later flush.
    bool flush();
    /// Called every frame with the real clock. A change is dated by the latest tick before it
    /// (the frame it was made in), or by the first tick after it if there was none; a failed
    /// write is retried kFlushDelaySeconds later rather than every frame.
    void tick(double realSeconds);

    /// Every key and value, sorted by key.
    std::vector<std::pair<std::string, std::int32_t>> all() const;
    bool hasPending() const;
    /// False while the store works from memory only.
    bool backedByFile() const;
    const std::filesystem::path& file() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng
