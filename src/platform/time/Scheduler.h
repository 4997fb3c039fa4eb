#pragma once
// Delayed calls by method name and running routines, keyed by their owning component.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/time/Routine.h"

namespace eng {

class Component;
class Engine;

class Scheduler {
  public:
    explicit Scheduler(Engine& e) : engine_(e) {}
    ~Scheduler();

    void invoke(Component& owner, std::string method, double delaySeconds);
    void cancel(const Component& owner, std::string_view method);
    void cancelAll(const Component& owner);
    bool isInvoking(const Component& owner, std::string_view method) const;

    /// Starts a routine: it runs at once up to its first wait.
    void start(Component& owner, Routine routine);
    void stopRoutines(const Component& owner);
    std::size_t routineCount() const { return routines_.size(); }
    std::size_t pendingCalls() const { return calls_.size(); }

    /// Fires due calls and resumes due routines (frame phase 6).
    void update();
    /// Drops everything (engine shutdown).
    void clear();

  private:
    struct Call {
        Ref<Component> owner;
        const Component* ownerKey;
        std::string method;
        double due;
        std::uint64_t seq;
    };
    struct Running {
        Ref<Component> owner;
        const Component* ownerKey;
        Routine::Handle handle;
        WaitKind wait = WaitKind::Frame;
        double due = 0.0;
        std::int64_t startedFrame = 0;
    };
    void resume(Running& r);  // clears the slot's handle when the routine ended
    Engine& engine_;
    std::vector<Call> calls_;
    std::vector<Running> routines_;
    std::uint64_t seq_ = 0;
    std::vector<Routine::Handle> running_;    // routines executing now (nested starts)
    std::vector<Routine::Handle> stopLater_;  // stopped while executing: destroyed on return
};

}  // namespace eng
