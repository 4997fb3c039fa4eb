/*
 * Runs named methods after a delay and resumes coroutines on behalf of components, both from one
 * update per frame. Delayed calls wait in calls_ until game time reaches their due time. Routines
 * sit in routines_, where resume turns the wait left in the promise into a due value that update
 * compares with the frame count or a clock. An entry holds a Ref to tell whether its owner still
 * exists, and a raw pointer that serves just as a comparison key. A routine that ends leaves an
 * empty handle in its slot until update erases it.
 */
#include "platform/time/Scheduler.h"

#include <algorithm>

#include "platform/core/Assert.h"
#include "platform/core/Engine.h"
#include "platform/core/Registry.h"

namespace eng {

namespace {
// Clock sums drift by far less than this; it keeps a call due at t from waiting a frame extra.
constexpr double kDueSlack = 1e-9;
}  // namespace

Scheduler::~Scheduler() {
    clear();
}

void Scheduler::clear() {
    // The list holds raw handles taken out of their Routine objects, so emptying it without
    // destroy would leak the coroutine frames.
    for (auto& r : routines_)
        if (r.handle) r.handle.destroy();
    routines_.clear();
    calls_.clear();
}

void Scheduler::invoke(Component& owner, std::string method, double delaySeconds) {
    // Refused here, where the caller's mistake is, rather than seconds later when it fires.
    const TypeInfo* type = owner.type();
    ENG_ASSERT_OR_RETURN(
        type && type->method(method),
        "delayed call to \"" + method + "\", which " + owner.typeName() + " does not have");
    // A negative delay counts as 0: at game time 10, a delay of -2 is due at 10. seq_ records the
    // order in which calls were made.
    calls_.push_back({Ref<Component>(&owner), &owner, std::move(method),
                      engine_.time().timePrecise() + std::max(0.0, delaySeconds), seq_++});
}

void Scheduler::cancel(const Component& owner, std::string_view method) {
    std::erase_if(calls_,
                  [&](const Call& c) { return c.ownerKey == &owner && c.method == method; });
}

void Scheduler::cancelAll(const Component& owner) {
    std::erase_if(calls_, [&](const Call& c) { return c.ownerKey == &owner; });
}

bool Scheduler::isInvoking(const Component& owner, std::string_view method) const {
    return std::any_of(calls_.begin(), calls_.end(), [&](const Call& c) {
        return c.ownerKey == &owner && c.method == method && c.owner;
    });
}

void Scheduler::start(Component& owner, Routine routine) {
    Running r;
    r.owner = Ref<Component>(&owner);
    r.ownerKey = &owner;
    // After release the local Routine is empty, so its destructor leaves alone the frame that the
    // slot now owns.
    r.handle = routine.release();
    if (!r.handle) return;
    r.startedFrame = engine_.time().frameCount();
    routines_.push_back(r);
    // The slot has to be in the list by now, because resume looks it up by handle to store the
    // next wait.
    resume(routines_.back());
}

void Scheduler::stopRoutines(const Component& owner) {
    for (auto& r : routines_)
        if (r.ownerKey == &owner && r.handle) {
            // Destroying a coroutine is allowed only while it is suspended, and a routine that
            // stops its own owner's routines is still executing here.
            if (std::find(running_.begin(), running_.end(), r.handle) != running_.end()) {
                stopLater_.push_back(r.handle);  // destroyed once it yields back to us
            } else {
                r.handle.destroy();
                r.handle = {};
            }
        }
}

void Scheduler::resume(Running& slot) {
    Routine::Handle h = slot.handle;
    Component* owner = slot.owner.get();
    running_.push_back(h);
    h.promise().waitPending = false;
    h.resume();
    running_.pop_back();
    bool stopped = false;
    if (auto s = std::find(stopLater_.begin(), stopLater_.end(), h); s != stopLater_.end()) {
        stopLater_.erase(s);
        stopped = true;
    }
    // `slot` may have moved if the routine started others; find it again by handle.
    auto it = std::find_if(routines_.begin(), routines_.end(),
                           [&](const Running& r) { return r.handle == h; });
    if (it == routines_.end()) return;
    auto& p = h.promise();
    if (p.error) {
        try {
            std::rethrow_exception(p.error);
        } catch (const std::exception& e) {
            if (owner) engine_.logException(*owner, "routine", e.what());
        } catch (...) {
            if (owner) engine_.logException(*owner, "routine", "unknown exception");
        }
        stopped = true;
    }
    if (stopped || h.done()) {
        h.destroy();
        it->handle = {};
        return;
    }
    it->wait = p.wait;
    switch (p.wait) {
        case WaitKind::Frame:
            // Holds the frame of the yield: a wait made in frame 7 stores 7, and update resumes it
            // once the count is above 7.
            it->due = static_cast<double>(engine_.time().frameCount());
            break;
        case WaitKind::GameSeconds:
            // Counted from the moment of the yield, so waiting 0.5 at game time 10.25 is due at
            // 10.75, even if the routine was itself resumed late.
            it->due = engine_.time().timePrecise() + p.amount;
            break;
        case WaitKind::RealSeconds:
            it->due = engine_.time().realTimePrecise() + p.amount;
            break;
    }
}

void Scheduler::update() {
    const double now = engine_.time().timePrecise();
    const double real = engine_.time().realTimePrecise();
    const auto frame = static_cast<double>(engine_.time().frameCount());

    // Delayed calls due now, earliest first; calls added while firing wait for the next frame.
    std::vector<Call> due;
    std::uint64_t limit = seq_;
    for (auto it = calls_.begin(); it != calls_.end();) {
        if (it->seq < limit && it->due <= now + kDueSlack) {
            // Due calls leave calls_ before the first one fires, since a fired method may itself
            // invoke or cancel and so change that list.
            due.push_back(std::move(*it));
            it = calls_.erase(it);
        } else {
            ++it;
        }
    }
    std::stable_sort(due.begin(), due.end(), [](const Call& a, const Call& b) {
        return a.due < b.due || (a.due == b.due && a.seq < b.seq);
    });
    for (auto& c : due) {
        Component* target = c.owner.get();
        // Tested just before each call, as an earlier call in the same batch may have destroyed
        // this target.
        if (!target || target->destroyed()) continue;
        engine_.guarded(*target, "delayed call", [&] { Registry::call(*target, c.method); });
    }

    // Routines started during the loop are appended past n. They have already run to their first
    // wait, so the next update is the first to check them.
    std::size_t n = routines_.size();
    for (std::size_t i = 0; i < n && i < routines_.size(); ++i) {
        Running& r = routines_[i];
        if (!r.handle) continue;
        if (!r.owner || r.owner->destroyed()) {
            r.handle.destroy();
            r.handle = {};
            continue;
        }
        bool ready = false;
        switch (r.wait) {
            case WaitKind::Frame:
                ready = frame > r.due;
                break;
            case WaitKind::GameSeconds:
                ready = r.due <= now + kDueSlack;
                break;
            case WaitKind::RealSeconds:
                ready = r.due <= real + kDueSlack;
                break;
        }
        if (ready) resume(r);
    }
    // Erased only after the loop, because removing slots during it would shift the ones still to
    // be visited.
    std::erase_if(routines_, [](const Running& r) { return !r.handle; });
}

}  // namespace eng
