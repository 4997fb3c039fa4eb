#pragma once
// The base of every behaviour attached to an object. Override the lifecycle steps you need.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"

namespace eng {

struct Collision2D;
class Collider2D;
class Routine;
struct TypeInfo;

class Component : public Tracked {
  public:
    Component() = default;
    ~Component() override = default;

    /// The owning object; valid for the component's whole life.
    Object& object() const { return *object_; }
    Engine& engine() const { return object_->engine(); }
    const TypeInfo* type() const { return type_; }
    /// The registered type name, or the C++ name when the type is not registered.
    std::string typeName() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool e);
    bool isActiveAndEnabled() const {
        return enabled_ && !destroyed_ && object_->activeInHierarchy();
    }
    bool destroyed() const { return destroyed_; }
    /// Creation order among all components: the object's creation order, then the component's
    /// place among the object's components (for stable orders in lists that skip the search).
    std::uint64_t creationOrder() const;

    // Delayed calls of a registered method by name, in game time; dropped with the component.
    void invoke(std::string_view method, float delaySeconds);
    void cancelInvoke(std::string_view method);
    void cancelAllInvokes();
    bool isInvoking(std::string_view method) const;

    /// Runs a routine owned by this component; it ends when the object is deactivated or destroyed.
    void startRoutine(Routine routine);
    void stopAllRoutines();

    // Lifecycle steps, called by the engine on the main thread.
    virtual void onCreate() {}
    virtual void onEnable() {}
    virtual void onDisable() {}
    virtual void onStart() {}
    virtual void onFrame() {}
    virtual void onLateFrame() {}
    virtual void onFixedStep() {}
    virtual void onDestroy() {}
    /// A solid contact began (delivered after the physics step).
    virtual void onCollisionBegin(const Collision2D&) {}
    /// Another collider entered one of this object's triggers, or this entered a trigger.
    virtual void onTriggerEnter(Collider2D&) {}

  private:
    friend class Engine;
    friend class Object;
    friend class SceneLoader;
    Object* object_ = nullptr;
    const TypeInfo* type_ = nullptr;
    bool enabled_ = true;
    bool destroyed_ = false;
    bool created_ = false;
    bool started_ = false;
    bool enableNotified_ = false;  // onEnable ran and onDisable has not
};

}  // namespace eng
