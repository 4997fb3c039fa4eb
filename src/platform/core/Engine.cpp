/*
 * Holds the life cycle of objects and components and runs it one frame at a time through runFrame.
 * A component passes through create, enable, start, the per-frame steps, disable and destroy;
 * flags on the component record how far it got, so no path runs a stage twice. Destruction has two
 * stages: the steps run and the thing is marked dead, then freeDestroyed releases the memory once
 * no walk is in progress. Lists are walked by index because a component step may append to them,
 * which would invalidate iterators.
 */
#include "platform/core/Engine.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>

#include "platform/PlatformTypes.h"
#include "platform/core/Assert.h"
#include "platform/resources/Resources.h"
#include "platform/scene/SceneLoader.h"

#ifndef BRIMFUL_ASSETS_DIR
#define BRIMFUL_ASSETS_DIR "assets"
#endif

namespace eng {

namespace {
// A slow frame runs at most this many fixed steps; the rest of the backlog is dropped so that
// one long stall cannot snowball into ever longer frames.
constexpr int kMaxFixedStepsPerFrame = 8;

// Takes the first variable that is set and not empty, so an empty XDG_DATA_HOME falls through to
// HOME, and the temp folder is the last resort. The path is only composed here; nothing is created
// on disk.
std::filesystem::path defaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "brimful";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "brimful";
    return std::filesystem::temp_directory_path() / "brimful";
}
}  // namespace

// config_ is declared before random_ and screen_ in the class, so the move into it is complete
// when they read their settings from it.
Engine::Engine(EngineConfig config)
    : config_(std::move(config)), random_(config_.seed), screen_(config_.screen) {
    assetsDir_ =
        config_.assetsDir.empty() ? std::filesystem::path(BRIMFUL_ASSETS_DIR) : config_.assetsDir;
    dataDir_ = config_.dataDir.empty() ? defaultDataDir() : config_.dataDir;
    log_.setKeepAll(config_.logAll);
    log_.setEcho(config_.echoLog);
    log_.setEchoDebug(config_.echoDebug);
    registerAssertLog(log_);
    // Both hooks capture this, which holds because an Engine can be neither copied nor moved. They
    // are set before the project file is loaded, so whatever the load logs reaches the trace as
    // well.
    log_.onLine = [this](const LogEntry& e) {
        trace_.write({{"event", "log"},
                      {"level", logLevelName(e.level)},
                      {"text", e.text},
                      {"shown", e.shown}});
    };
    time_.onChange = [this](const char* what, double value) {
        trace_.write({{"event", what}, {"value", value}});
    };
    project_.load(assetsDir_ / "project.json", log_);
    time_.setFixedDeltaTime(project_.fixedStep);
    registerPlatformTypes(registry_);
    resources_ = std::make_unique<Resources>(assetsDir_ / "resources");
    // The loader is handed the whole engine, so it is built last, when registry and resources
    // exist.
    scenes_ = std::make_unique<SceneLoader>(*this);
}

// The order matters: destroy steps call into the scheduler and the services, so both must outlive
// the first block. Roots are enough there, as destroySubtreeNow reaches the children, and
// persistent objects are included, unlike in a scene unload.
Engine::~Engine() {
    {
        WalkGuard walk(*this);
        for (std::size_t i = 0; i < objects_.size(); ++i)
            if (Object& o = *objects_[i]; !o.parent_ && o.lifeToken()->alive) destroySubtreeNow(o);
    }
    objects_.clear();
    scheduler_.clear();
    scenes_.reset();
    // Newest first, and unlisted before it goes, so a service never finds one already gone.
    while (!services_.empty()) {
        Service* last = services_.back().get();
        std::erase_if(serviceIndex_, [last](const auto& kv) { return kv.second == last; });
        services_.pop_back();
    }
    // trace_ is declared after log_ and time_ and is therefore destroyed before them. Clearing the
    // hooks keeps a late log line or clock change from writing to a trace that is gone.
    log_.onLine = nullptr;
    time_.onChange = nullptr;
    unregisterAssertLog(log_);
}

// ---- objects ---------------------------------------------------------------------------

Object& Engine::createObject(std::string name, Object* parent, bool holdCreation) {
    auto o = std::make_unique<Object>(*this, std::move(name));
    Object& ref = *o;
    ref.serial_ = nextSerial_++;
    ref.created_ = !holdCreation;  // steps run as components are added, while active
    if (parent) {
        ref.parent_ = parent;
        parent->children_.push_back(&ref);
    }
    // objects_ owns the object through a pointer, so ref stays valid when the vector grows. The
    // parent's children_ holds plain pointers only.
    objects_.push_back(std::move(o));
    return ref;
}

// On a held or inactive object nothing runs yet. The component keeps created_ false, and
// notifyActivation creates it when the object first becomes active.
void Engine::componentAttached(Object& o, Component& c) {
    if (!o.created_ || !o.activeInHierarchy()) return;
    c.created_ = true;
    guarded(c, "create", [&] { c.onCreate(); });
    // Everything is tested again because onCreate may have disabled or destroyed the component or
    // deactivated its object. enableNotified_ covers a create step that switched the object off
    // and on, which already ran the enable.
    if (c.enabled_ && !c.destroyed_ && !c.enableNotified_ && o.activeInHierarchy()) runEnable(c);
}

void Engine::activate(Object& root) {
    // A subtree built with creation held back (o.created_ false): run its steps now if active.
    if (root.activeInHierarchy()) notifyActivation(root, true);
}

// Runs the steps for a change of effective activity on one object, then on the children that
// follow it. An object with destruction requested but still alive is not skipped, so its
// components still get their disable step.
void Engine::notifyActivation(Object& o, bool becameActive) {
    if (o.destroyRequested_ && !o.lifeToken()->alive) return;
    if (becameActive) {
        if (!o.activeInHierarchy()) return;
        o.created_ = true;  // no longer held: later components run their steps at once
        // Two passes, so each component of the object has had its create step before the first
        // enable step runs; an onEnable can rely on its siblings being set up.
        for (std::size_t i = 0; i < o.components_.size(); ++i) {
            Component& c = *o.components_[i];
            if (c.created_ || c.destroyed_) continue;
            c.created_ = true;
            guarded(c, "create", [&] { c.onCreate(); });
        }
        for (std::size_t i = 0; i < o.components_.size(); ++i) {
            Component& c = *o.components_[i];
            if (c.created_ && c.enabled_ && !c.destroyed_ && !c.enableNotified_ &&
                o.activeInHierarchy())
                runEnable(c);
        }
    } else {
        for (std::size_t i = 0; i < o.components_.size(); ++i) {
            Component& c = *o.components_[i];
            if (c.enableNotified_) runDisable(c);
            // Routines stop even for a component that was disabled already, since they end with
            // the object's activity and not with the enable flag.
            scheduler_.stopRoutines(c);
        }
    }
    // Children copy, since a step may reparent.
    std::vector<Object*> kids = o.children_;
    // A child whose own flag is off was inactive before and stays so, hence no steps for it. The
    // parent test drops a child that an earlier step moved elsewhere.
    for (Object* k : kids)
        if (k->activeSelf_ && k->parent_ == &o) notifyActivation(*k, becameActive);
}

void Engine::runEnable(Component& c) {
    // Set before the call, so an onEnable that toggles its own object finds a consistent state.
    // startsPending_ makes the next runStarts do its walk.
    c.enableNotified_ = true;
    if (!c.started_) startsPending_ = true;
    guarded(c, "enable", [&] { c.onEnable(); });
}

void Engine::runDisable(Component& c) {
    // Cleared first, so an onDisable that deactivates its object again does not get a second
    // disable.
    c.enableNotified_ = false;
    guarded(c, "disable", [&] { c.onDisable(); });
}

// A delayed request leaves the object fully in play until it is due: at game time 10 with a delay
// of 2.5 it goes in the first sweep at 12.5 or later. Without a delay, destroyRequested_ hides it
// at once from lookups, starts and frame steps, though its disable and destroy steps wait for the
// sweep. The queue holds Refs, since the target may die earlier by another way.
void Engine::destroy(Object& o, float delaySeconds) {
    if (!o.lifeToken()->alive) return;
    if (delaySeconds > 0.0f) {
        pendingDestroys_.push_back({Ref<Object>(&o), {}, time_.timePrecise() + delaySeconds});
        return;
    }
    o.destroyRequested_ = true;
    pendingDestroys_.push_back({Ref<Object>(&o), {}, -1.0});
}

// The component is not marked, so it goes on running until the sweep. Asking twice queues two
// entries, and the second finds nothing left to do.
void Engine::destroy(Component& c) {
    if (c.destroyed_) return;
    pendingDestroys_.push_back({{}, Ref<Component>(&c), -1.0});
}

// Disable comes before destroy, and a component that was never created gets no onDestroy. Services
// are told while the component is still intact, so they can look up what they hold for it.
// cancelAll follows them and thus also removes calls that these last steps scheduled.
void Engine::destroyComponentSteps(Component& c) {
    if (c.destroyed_) return;
    if (c.enableNotified_) runDisable(c);
    scheduler_.stopRoutines(c);
    if (c.created_) guarded(c, "destroy", [&] { c.onDestroy(); });
    for (std::size_t si = 0; si < services_.size(); ++si)
        services_[si]->onComponentDestroyed(c);
    scheduler_.cancelAll(c);
    // The component stays in its object's list with this flag set, so walks in progress keep their
    // indices; freeDestroyed removes it later.
    c.destroyed_ = true;
    c.markDead();
    needsFree_ = true;
}

void Engine::destroyNow(Component& c) {
    destroyComponentSteps(c);
}

// Children go before the object's own components, so a parent's destroy steps still run on a live
// object after its children are dead. The children are copied because a step may change the list.
void Engine::destroySubtreeNow(Object& o) {
    if (!o.lifeToken()->alive) return;
    o.destroyRequested_ = true;
    std::vector<Object*> kids = o.children_;
    for (Object* k : kids)
        destroySubtreeNow(*k);
    for (std::size_t i = 0; i < o.components_.size(); ++i)
        destroyComponentSteps(*o.components_[i]);
    o.markDead();
    needsFree_ = true;
}

void Engine::destroyNow(Object& o) {
    if (!o.lifeToken()->alive) return;
    destroySubtreeNow(o);
    // Only the top object is unlinked, since its parent lives on and would keep a pointer to freed
    // memory.
    o.detachFromParent();
}

void Engine::processDelayedDestroys() {
    if (pendingDestroys_.empty()) return;
    const double now = time_.timePrecise();
    // Due entries are moved out first, because destroy steps may call destroy() and grow
    // pendingDestroys_ during the loop. Such new requests wait for the next frame's sweep.
    std::vector<PendingDestroy> due;
    for (auto it = pendingDestroys_.begin(); it != pendingDestroys_.end();) {
        if (it->due <= now) {
            due.push_back(std::move(*it));
            it = pendingDestroys_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& d : due) {
        if (Object* o = d.object.get()) destroyNow(*o);
        if (Component* c = d.component.get()) destroyNow(*c);
    }
}

void Engine::freeDestroyed() {
    if (!needsFree_) return;
    // Whoever walks the lists now would step on freed memory; the frame's end frees them.
    ENG_ASSERT_OR_RETURN(walkDepth_ == 0, "objects freed while a frame walk is in progress");
    // Reached only when no walk is open; after a refused call the flag stays set, so a later call
    // still frees.
    needsFree_ = false;
    for (auto& o : objects_) {
        if (!o->lifeToken()->alive) continue;
        std::erase_if(o->components_,
                      [](const std::unique_ptr<Component>& c) { return c->destroyed_; });
    }
    std::erase_if(objects_,
                  [](const std::unique_ptr<Object>& o) { return !o->lifeToken()->alive; });
}

// persistent_ counts on roots only, and a persistent root keeps its whole subtree. The size is
// read again on each pass, so roots that destroy steps create are destroyed as well. Call it with
// no WalkGuard open, as it ends in freeDestroyed.
void Engine::unloadSceneObjects() {
    for (std::size_t i = 0; i < objects_.size(); ++i)
        if (Object& o = *objects_[i]; !o.parent_ && !o.persistent_ && o.lifeToken()->alive)
            destroySubtreeNow(o);
    pendingDestroys_.clear();
    freeDestroyed();
}

// ---- lookups ---------------------------------------------------------------------------

Object* Engine::find(std::string_view nameOrPath) const {
    // A path starts at a root: "/Canvas/Menu/Play" loses its leading slash, then "Canvas" picks
    // the root and findChild gets "Menu/Play". Roots may share a name, so a miss or an inactive
    // hit moves on to the next one.
    if (nameOrPath.find('/') != std::string_view::npos) {
        std::string_view p = nameOrPath;
        while (!p.empty() && p.front() == '/')
            p.remove_prefix(1);
        auto slash = p.find('/');
        std::string_view rootName = p.substr(0, slash);
        std::string_view rest =
            slash == std::string_view::npos ? std::string_view{} : p.substr(slash + 1);
        for (auto& o : objects_) {
            if (o->parent_ || o->destroyRequested_ || o->name_ != rootName) continue;
            Object* hit = o->findChild(rest);
            if (hit && hit->activeInHierarchy()) return hit;
        }
        return nullptr;
    }
    // A plain name matches at any depth, and the oldest active object wins, as objects_ keeps
    // creation order.
    for (auto& o : objects_)
        if (!o->destroyRequested_ && o->name_ == nameOrPath && o->activeInHierarchy())
            return o.get();
    return nullptr;
}

Object* Engine::findWithTag(std::string_view tag) const {
    for (auto& o : objects_)
        if (!o->destroyRequested_ && o->tag_ == tag && o->activeInHierarchy()) return o.get();
    return nullptr;
}

std::vector<Object*> Engine::findAllWithTag(std::string_view tag) const {
    std::vector<Object*> out;
    for (auto& o : objects_)
        if (!o->destroyRequested_ && o->tag_ == tag && o->activeInHierarchy())
            out.push_back(o.get());
    return out;
}

std::vector<Object*> Engine::roots() const {
    std::vector<Object*> out;
    // Tests for life and not for destroyRequested_, so an object waiting for the end-of-frame
    // sweep is still listed, unlike in the lookups above.
    for (auto& o : objects_)
        if (!o->parent_ && o->lifeToken()->alive) out.push_back(o.get());
    return out;
}

std::vector<Object*> Engine::allObjects() const {
    std::vector<Object*> out;
    out.reserve(objects_.size());
    for (auto& o : objects_)
        if (o->lifeToken()->alive) out.push_back(o.get());
    return out;
}

// ---- host messages ---------------------------------------------------------------------

void Engine::postMessage(std::string object, std::string method, std::string arg) {
    messages_.push_back({std::move(object), std::move(method), std::move(arg)});
}

// Offers the message to each component of the target, not just the first that takes it. It is
// traced before the target is sought, so undelivered messages show up too.
bool Engine::deliverMessage(const std::string& object, const std::string& method,
                            const std::string& arg) {
    trace_.write({{"event", "message"}, {"object", object}, {"method", method}, {"arg", arg}});
    // A name with a slash is refused, because find would read it as a path.
    Object* target = object.find('/') == std::string::npos ? find(object) : nullptr;
    bool delivered = false;
    if (target) {
        for (std::size_t i = 0; i < target->components_.size(); ++i) {
            Component& c = *target->components_[i];
            if (c.destroyed_ || !c.type_) continue;
            const MethodInfo* m = c.type_->method(method);
            // Only methods registered as receivers can be called from the host.
            if (!m || !m->receiver) continue;
            // Set before the call, so a receiver that throws still counts as delivered; guarded
            // logs the exception.
            delivered = true;
            guarded(c, "message", [&] { m->call(c, arg); });
        }
    }
    if (!delivered)
        log_.error("host message not delivered: no receiver \"" + method + "\" on an object \"" +
                   object + "\"");
    return delivered;
}

// ---- frame loop ------------------------------------------------------------------------

void Engine::logException(Component& c, const char* step, const char* what) {
    log_.exception(std::string("exception in ") + step + " of " + c.typeName() + " on \"" +
                   c.object().path() + "\": " + what);
}

void Engine::setFrameOrigin() {
    // With frameCount_ at 41 the origin becomes 42, the coming frame. The release ends the hold
    // that setFrameOriginPending(true) placed on the trace.
    time_.frameOrigin_ = time_.frameCount_ + 1;
    frameOriginPending_ = false;
    trace_.release(time_.frameOrigin_);
}

void Engine::runStarts() {
    // Components enabled by a start below set the flag again and start in the next walk, as
    // they did when every frame walked.
    if (!startsPending_) return;
    startsPending_ = false;
    for (std::size_t i = 0; i < objects_.size(); ++i) {
        Object& o = *objects_[i];
        if (o.destroyRequested_) continue;
        for (std::size_t j = 0; j < o.components_.size(); ++j) {
            Component& c = *o.components_[j];
            // enableNotified_ is false on inactive objects, so activity needs no test of its own.
            if (c.started_ || !c.enableNotified_ || c.destroyed_) continue;
            // Set before the call, so a start step that throws is logged once and not retried each
            // frame.
            c.started_ = true;
            guarded(c, "start", [&] { c.onStart(); });
        }
    }
}

template <class Fn>
void Engine::forEachRunning(const char* step, Fn&& fn) {
    // Objects made during the walk wait for the next one; components added to a walked object
    // are seen but skipped until they have started.
    std::size_t n = objects_.size();
    // n keeps out objects made during the walk; the second bound guards against a list that became
    // shorter.
    for (std::size_t i = 0; i < n && i < objects_.size(); ++i) {
        Object& o = *objects_[i];
        if (o.destroyRequested_) continue;
        for (std::size_t j = 0; j < o.components_.size(); ++j) {
            Component& c = *o.components_[j];
            // The flags are read just before each call, so a component disabled or destroyed by an
            // earlier one in the same walk is passed over at once.
            if (!c.started_ || !c.enableNotified_ || c.destroyed_) continue;
            guarded(c, step, [&] { fn(c); });
        }
    }
}

// Turns a varying frame length into whole fixed steps and carries the rest over. With a step of
// 0.02 and 0.05 accumulated, two steps run and about 0.01 waits for the next frame. At a time
// scale of zero the remainder is kept untouched.
void Engine::runFixedSteps(FrameTimes* ft) {
    using Clock = std::chrono::steady_clock;
    if (time_.timeScale_ <= 0.0f) return;
    fixedAccumulator_ += static_cast<double>(time_.deltaTime_);
    const double step = time_.fixedDeltaTime_;
    int steps = 0;
    // The small tolerance lets a step run when rounding has left the sum a hair short of it.
    while (fixedAccumulator_ + 1e-9 >= step && steps < kMaxFixedStepsPerFrame) {
        Clock::time_point stepStart = ft ? Clock::now() : Clock::time_point{};
        time_.inFixedStep_ = true;
        forEachRunning("fixed step", [](Component& c) { c.onFixedStep(); });
        Clock::time_point mid = ft ? Clock::now() : Clock::time_point{};
        for (std::size_t si = 0; si < services_.size(); ++si)
            services_[si]->onFixedStep(time_.fixedDeltaTime_);
        if (ft) {
            Clock::time_point end = Clock::now();
            ft->fixedComponents +=
                std::chrono::duration<double, std::milli>(mid - stepStart).count();
            ft->fixedServices += std::chrono::duration<double, std::milli>(end - mid).count();
            ++ft->fixedSteps;
        }
        time_.inFixedStep_ = false;
        fixedAccumulator_ -= step;
        ++steps;
    }
    // With 0.5 accumulated and a step of 0.02, eight steps use 0.16 and the remaining 0.34 is
    // dropped. A remainder of at most one step is kept, as it is no backlog.
    if (steps == kMaxFixedStepsPerFrame && fixedAccumulator_ > step) fixedAccumulator_ = 0.0;
}

void Engine::runFrame(double unscaledDt) {
    using Clock = std::chrono::steady_clock;
    const bool timed = static_cast<bool>(frameRecorder_);
    FrameTimes ft;
    Clock::time_point mark = timed ? Clock::now() : Clock::time_point{};
    const Clock::time_point begin = mark;
    // Adds the time since the last mark to a slot (only when a report is asked for).
    auto lap = [&](double& slot) {
        if (!timed) return;
        Clock::time_point now = Clock::now();
        slot += std::chrono::duration<double, std::milli>(now - mark).count();
        mark = now;
    };

    time_.beginFrame(unscaledDt);
    // Held in an optional so that the guard can be closed for freeing and loading and opened again
    // within this function.
    auto walk = std::make_optional<WalkGuard>(*this);

    // A scene loaded at the end of the last frame starts before its first input or fixed step.
    runStarts();
    lap(ft.starts);

    input_.latch();
    for (std::size_t si = 0; si < services_.size(); ++si)
        services_[si]->onInput();
    lap(ft.input);

    // Service hooks come before the queue is emptied, so a message posted from one is delivered in
    // the same frame.
    for (std::size_t si = 0; si < services_.size(); ++si)
        services_[si]->onMessages();
    if (!messages_.empty()) {
        std::vector<Message> batch;
        // Swapped out first: a receiver may post messages, which then wait for the next frame
        // instead of growing the vector being read.
        batch.swap(messages_);
        for (auto& m : batch)
            deliverMessage(m.object, m.method, m.arg);
    }
    lap(ft.messages);

    runFixedSteps(timed ? &ft : nullptr);
    // Fixed steps keep their own times, so the mark moves past them and the next lap counts starts
    // only.
    mark = timed ? Clock::now() : mark;
    // Catches components enabled by input, messages or fixed steps, so they start before their
    // first onFrame.
    runStarts();
    lap(ft.starts);

    forEachRunning("frame step", [](Component& c) { c.onFrame(); });
    // A second full walk, so late steps see the results of the first.
    forEachRunning("late frame step", [](Component& c) { c.onLateFrame(); });
    lap(ft.frameSteps);

    scheduler_.update();
    lap(ft.scheduled);

    processDelayedDestroys();
    // The guard must be closed here, because freeDestroyed refuses to work while walkDepth_ is
    // above zero. It is opened again after the scene load, before services get their last hooks.
    walk.reset();
    freeDestroyed();
    scenes_->applyPendingLoad();
    walk.emplace(*this);
    lap(ft.destroyAndLoad);
    for (std::size_t si = 0; si < services_.size(); ++si)
        services_[si]->onFrameEnd();
    lap(ft.frameEnd);
    for (std::size_t si = 0; si < services_.size(); ++si)
        services_[si]->onRender();
    lap(ft.render);
    if (timed) {
        ft.total = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
        frameRecorder_(ft);
    }
}

}  // namespace eng
