#pragma once
// Routines: C++20 coroutines owned by a component, resumed by the engine once per frame phase.
//   eng::Routine blink() { while (true) { co_await eng::waitSeconds(0.5f); ... } }
//   startRoutine(blink());
#include <coroutine>
#include <exception>
#include <utility>

namespace eng {

enum class WaitKind { Frame, GameSeconds, RealSeconds };

class Routine {
  public:
    struct promise_type {
        WaitKind wait = WaitKind::Frame;
        double amount = 0.0;  // seconds to wait, turned into a due time by the scheduler
        bool waitPending = false;
        std::exception_ptr error;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }
    /// Hands the coroutine over (to the scheduler).
    Handle release() { return std::exchange(h_, {}); }

  private:
    Handle h_;
};

struct RoutineWait {
    WaitKind kind;
    double amount;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wait = kind;
        h.promise().amount = amount;
        h.promise().waitPending = true;
    }
    void await_resume() const noexcept {}
};

/// Resumes on the next frame.
inline RoutineWait nextFrame() {
    return {WaitKind::Frame, 0.0};
}
/// Resumes after this many game seconds (paused while the time scale is 0).
inline RoutineWait waitSeconds(double s) {
    return {WaitKind::GameSeconds, s};
}
/// Resumes after this many real seconds (runs on while paused).
inline RoutineWait waitRealSeconds(double s) {
    return {WaitKind::RealSeconds, s};
}

}  // namespace eng
