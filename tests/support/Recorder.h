/*
 * Several recorders can write to one StepLog, so the order of steps between components can be
 * checked as well as within one. The log belongs to the test and must outlive the components,
 * since onDestroy still writes to it. Frames are counted, not logged.
 */
#pragma once
// A test component that records the order of its lifecycle steps into a shared log.
#include <string>
#include <vector>

#include "platform/core/Engine.h"

namespace test {

struct StepLog {
    std::vector<std::string> lines;
    bool has(const std::string& l) const {
        for (auto& x : lines)
            if (x == l) return true;
        return false;
    }
    // Gives the first match, or -1 when there is none. A missing line therefore sorts before every
    // present one, so check has() before comparing two indexes.
    int indexOf(const std::string& l) const {
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i] == l) return static_cast<int>(i);
        return -1;
    }
    int count(const std::string& l) const {
        int n = 0;
        for (auto& x : lines)
            n += x == l;
        return n;
    }
};

class Recorder : public eng::Component {
  public:
    Recorder() = default;
    Recorder(StepLog* l, std::string name) : log(l), label(std::move(name)) {}
    StepLog* log = nullptr;
    std::string label;
    int frames = 0;
    bool throwOnFrame = false;

    void note(const char* step) {
        if (log) log->lines.push_back(label + ":" + step);
    }
    void onCreate() override { note("create"); }
    void onEnable() override { note("enable"); }
    void onDisable() override { note("disable"); }
    void onStart() override { note("start"); }
    void onFrame() override {
        // Counted before the throw, so a failing frame is included.
        ++frames;
        if (throwOnFrame) throw eng::IndexError("boom");
    }
    void onDestroy() override { note("destroy"); }
    void Ping() { note("ping"); }
};

}  // namespace test
