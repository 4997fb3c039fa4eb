#pragma once
// A list of argumentless actions that can be run in order and removed again by the id that
// adding one returned (std::function cannot be compared, so removal goes by id).
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class ActionList {
  public:
    using Id = std::uint64_t;
    Id Add(std::function<void()> action) {
        entries_.push_back({++lastId_, std::move(action)});
        return lastId_;
    }
    bool Remove(Id id) {
        return std::erase_if(entries_, [id](const Entry& e) { return e.id == id; }) > 0;
    }
    std::size_t Count() const { return entries_.size(); }
    /// Runs every action in the order added. Actions added or removed while running take effect
    /// from the next run.
    void RunAll() const {
        std::vector<Entry> now = entries_;
        for (auto& e : now)
            if (e.action) e.action();
    }

  private:
    struct Entry {
        Id id;
        std::function<void()> action;
    };
    std::vector<Entry> entries_;
    Id lastId_ = 0;
};
