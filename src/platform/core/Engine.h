#pragma once
// The engine context: owns the objects, the clocks, the services, and runs the frame loop.
// One thread; every step, delayed call, routine and host message runs inside runFrame().
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/automation/Trace.h"
#include "platform/core/Assert.h"
#include "platform/core/Component.h"
#include "platform/core/FrameTimes.h"
#include "platform/core/Object.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/Registry.h"
#include "platform/core/Screen.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/random/Random.h"
#include "platform/time/Scheduler.h"
#include "platform/time/Time.h"

namespace eng {

class SceneLoader;
class Resources;

/// A subsystem driven by the frame loop (physics, rendering, UI events, host bridge, audio).
/// Every hook runs on the main thread at the frame phase its name gives.
class Service {
  public:
    virtual ~Service() = default;
    /// Phase 1, after the input latch (the UI event system turns presses into clicks here).
    virtual void onInput() {}
    /// Phase 2 (host messages).
    virtual void onMessages() {}
    /// Phase 3, once per fixed step after the components' fixed steps (physics step, contacts).
    virtual void onFixedStep(float /*dt*/) {}
    /// After phase 7 (deferred destruction and scene loads are done).
    virtual void onFrameEnd() {}
    /// Phase 8.
    virtual void onRender() {}
    /// A component is leaving (destroyed now or at the end of the frame); drop references to it.
    virtual void onComponentDestroyed(Component&) {}
    /// A scene finished loading (all creation steps ran).
    virtual void onSceneLoaded() {}
};

struct EngineConfig {
    std::filesystem::path assetsDir;  // empty: the build's assets folder
    std::filesystem::path dataDir;    // empty: the per-user data folder
    std::uint64_t seed = 0;
    bool headless = true;
    bool logAll = false;
    bool echoLog = true;
    bool echoDebug = false;  // debug lines on the terminal too (errors always are)
    Screen screen;
    std::string platform = "desktop";  // desktop | android | editor-windows | editor-linux
};

class Engine {
  public:
    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    const EngineConfig& config() const { return config_; }
    const std::filesystem::path& assetsDir() const { return assetsDir_; }
    const std::filesystem::path& dataDir() const { return dataDir_; }
    Time& time() { return time_; }
    const Time& time() const { return time_; }
    Log& log() { return log_; }
    Trace& trace() { return trace_; }
    Random& random() { return random_; }
    Registry& registry() { return registry_; }
    Input& input() { return input_; }
    Scheduler& scheduler() { return scheduler_; }
    Screen& screen() { return screen_; }
    ProjectSettings& project() { return project_; }
    const ProjectSettings& project() const { return project_; }
    SceneLoader& scenes() { return *scenes_; }
    Resources& resources() { return *resources_; }

    // Services: one instance per type, found by type.
    template <class T>
    T& addService(std::unique_ptr<T> s) {
        const auto existing = serviceIndex_.find(std::type_index(typeid(T)));
        // Two instances would split the state that every finder expects to share.
        ENG_ASSERT_OR_RETURN_V(existing == serviceIndex_.end(), *static_cast<T*>(existing->second),
                               std::string("service added twice: ") + typeid(T).name());
        T& ref = *s;
        serviceIndex_[std::type_index(typeid(T))] = s.get();
        services_.push_back(std::move(s));
        return ref;
    }
    template <class T>
    T* findService() const {
        auto it = serviceIndex_.find(std::type_index(typeid(T)));
        return it == serviceIndex_.end() ? nullptr : static_cast<T*>(it->second);
    }
    template <class T>
    T& service() const {
        T* s = findService<T>();
        if (!s) throw MissingObjectError("service not available");
        return *s;
    }

    // Objects.
    /// A new empty active object (under parent, or a root). Components added to it run their
    /// creation and enable steps at once. With holdCreation (used by loaders) nothing runs until
    /// activate() is called on the built subtree.
    Object& createObject(std::string name, Object* parent = nullptr, bool holdCreation = false);
    /// Runs the held creation and enable steps of a freshly built subtree, if it is active.
    void activate(Object& root);
    /// Requests destruction at the end of the frame (or after delay game seconds).
    void destroy(Object& o, float delaySeconds = 0.0f);
    void destroy(Component& c);
    /// Destroys at once: steps run, refs read empty now; memory is freed at the end of the frame.
    void destroyNow(Object& o);
    void destroyNow(Component& c);

    // Lookups; they see active objects only.
    /// By name, or by path when the text holds a '/'.
    Object* find(std::string_view nameOrPath) const;
    Object* findWithTag(std::string_view tag) const;
    std::vector<Object*> findAllWithTag(std::string_view tag) const;
    template <class T>
    T* findOfType() const {
        for (auto& o : objects_)
            if (!o->destroyRequested_ && o->activeInHierarchy())
                if (T* t = o->get<T>()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> findAllOfType() const {
        std::vector<T*> out;
        for (auto& o : objects_)
            if (!o->destroyRequested_ && o->activeInHierarchy())
                for (T* t : o->getAll<T>())
                    out.push_back(t);
        return out;
    }
    /// Root objects in order (active and inactive, not yet destroyed).
    std::vector<Object*> roots() const;
    /// Every live object in creation order (active and inactive).
    std::vector<Object*> allObjects() const;
    std::size_t objectCount() const { return objects_.size(); }

    // Host messages: queued, delivered in phase 2 to receiver methods only.
    void postMessage(std::string object, std::string method, std::string arg);
    /// Delivers one message now; false when no active object or receiver takes it.
    bool deliverMessage(const std::string& object, const std::string& method,
                        const std::string& arg);

    // Frame loop.
    /// Runs one frame of the given unscaled length (headless: 1/60 s).
    void runFrame(double unscaledDt = 1.0 / 60.0);
    /// Receives where each frame's time went (set only for a timing report: it costs a little).
    void setFrameRecorder(std::function<void(const FrameTimes&)> r) {
        frameRecorder_ = std::move(r);
    }
    void requestQuit() { quit_ = true; }
    bool quitRequested() const { return quit_; }
    /// Calls a component step, logging an escaping exception as an exception entry.
    template <class Fn>
    void guarded(Component& c, const char* step, Fn&& fn) {
        try {
            fn();
        } catch (const std::exception& e) {
            logException(c, step, e.what());
        } catch (...) {
            logException(c, step, "unknown exception");
        }
    }
    void logException(Component& c, const char* step, const char* what);

    /// Destroys every object that is not persistent (scene unload).
    void unloadSceneObjects();
    /// True while the engine walks its objects or components (steps, messages, services, the
    /// activation of a loaded scene): nothing may be freed then.
    bool frameWalkInProgress() const { return walkDepth_ > 0; }
    /// Marks the start of a scene: resets the scene clock.
    void resetSceneClock() { time_.sceneStart_ = time_.gameTime_; }
    /// Frame numbering: the next frame is run frame 0.
    void setFrameOrigin();
    bool frameOriginPending() const { return frameOriginPending_; }
    void setFrameOriginPending(bool p) {
        frameOriginPending_ = p;
        if (p) trace_.hold();
    }

  private:
    /// Marks a walk over objects or components for as long as it lives.
    struct WalkGuard {
        explicit WalkGuard(Engine& e) : engine(e) { ++engine.walkDepth_; }
        ~WalkGuard() { --engine.walkDepth_; }
        WalkGuard(const WalkGuard&) = delete;
        WalkGuard& operator=(const WalkGuard&) = delete;
        Engine& engine;
    };
    friend class Object;
    friend class Component;
    friend class SceneLoader;
    void componentAttached(Object& o, Component& c);
    void notifyActivation(Object& o, bool becameActive);
    void runEnable(Component& c);
    void runDisable(Component& c);
    void destroySubtreeNow(Object& o);
    void destroyComponentSteps(Component& c);
    void freeDestroyed();
    void runStarts();
    void runFixedSteps(FrameTimes* ft);
    /// Calls a step on every started, enabled component of an active, live object.
    template <class Fn>
    void forEachRunning(const char* step, Fn&& fn);
    void processDelayedDestroys();

    EngineConfig config_;
    std::filesystem::path assetsDir_;
    std::filesystem::path dataDir_;
    Time time_;
    Log log_;
    Trace trace_{time_};
    Random random_;
    Registry registry_;
    Input input_;
    Scheduler scheduler_{*this};
    Screen screen_;
    ProjectSettings project_;
    std::unique_ptr<SceneLoader> scenes_;
    std::unique_ptr<Resources> resources_;
    std::vector<std::unique_ptr<Service>> services_;
    std::map<std::type_index, Service*> serviceIndex_;

    std::vector<std::unique_ptr<Object>> objects_;
    std::uint64_t nextSerial_ = 0;
    struct PendingDestroy {
        Ref<Object> object;
        Ref<Component> component;
        double due;
    };
    std::vector<PendingDestroy> pendingDestroys_;
    bool needsFree_ = false;
    // Some component was enabled that has not started yet: only then is there a walk to make.
    bool startsPending_ = false;
    struct Message {
        std::string object, method, arg;
    };
    std::vector<Message> messages_;
    double fixedAccumulator_ = 0.0;
    bool quit_ = false;
    std::function<void(const FrameTimes&)> frameRecorder_;
    bool frameOriginPending_ = false;
    int walkDepth_ = 0;
};

}  // namespace eng
