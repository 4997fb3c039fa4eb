#pragma once
// Scene objects: name, tag, layer, active flags, components, and the node (hierarchy and
// placement).
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/core/Ref.h"

namespace eng {

class Component;
class Engine;
struct TypeInfo;

class Object : public Tracked {
  public:
    /// Objects are made by Engine::createObject / instantiate; the engine owns them.
    Object(Engine& engine, std::string name);
    ~Object() override;

    Engine& engine() const { return *engine_; }
    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string t) { tag_ = std::move(t); }
    bool compareTag(std::string_view t) const { return tag_ == t; }
    int layer() const { return layer_; }
    void setLayer(int l) { layer_ = l; }

    // Active flags. Activating runs pending creation/enable steps; deactivating disables
    // components and ends their routines.
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    void setActive(bool active);

    /// Kept across scene loads (root objects only; a child is re-rooted first).
    bool persistent() const { return persistent_; }
    void keepAcrossLoads();
    /// Destruction has been requested (deferred) or done.
    bool destroyRequested() const { return destroyRequested_; }
    /// Creation order among the engine's objects (unique, rising).
    std::uint64_t serial() const { return serial_; }

    // Hierarchy.
    Object* parent() const { return parent_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    /// Throws IndexError outside [0, childCount()).
    Object& child(int index) const;
    const std::vector<Object*>& children() const { return children_; }
    int siblingIndex() const;
    void setSiblingIndex(int index);
    /// Reparents; keepWorld keeps the world placement (as when dragging in an editor).
    void setParent(Object* newParent, bool keepWorld = true);
    /// A descendant by relative path "a/b/c" over active and inactive children; nullptr if none.
    Object* findChild(std::string_view path) const;
    /// "/Root/Child/Leaf".
    std::string path() const;
    bool isChildOf(const Object& ancestor) const;

    // Placement. Rotation is a quaternion; Euler accessors in degrees (applied z, x, y).
    glm::vec3 localPosition() const { return localPosition_; }
    void setLocalPosition(glm::vec3 p) {
        localPosition_ = p;
        ++placementRevision_;
    }
    glm::quat localRotation() const { return localRotation_; }
    void setLocalRotation(glm::quat q) {
        localRotation_ = glm::normalize(q);
        ++placementRevision_;
    }
    glm::vec3 localScale() const { return localScale_; }
    void setLocalScale(glm::vec3 s) {
        localScale_ = s;
        ++placementRevision_;
    }
    glm::vec3 localEulerAngles() const;
    void setLocalEulerAngles(glm::vec3 degrees);

    glm::vec3 position() const;
    void setPosition(glm::vec3 p);
    glm::quat rotation() const;
    void setRotation(glm::quat q);
    glm::vec3 eulerAngles() const;
    void setEulerAngles(glm::vec3 degrees);
    /// World scale, ignoring shear.
    glm::vec3 lossyScale() const;
    glm::mat4 localToWorld() const;
    glm::mat4 worldToLocal() const;
    glm::vec3 transformPoint(glm::vec3 local) const;
    glm::vec3 inverseTransformPoint(glm::vec3 world) const;
    glm::vec3 transformDirection(glm::vec3 local) const;
    glm::vec3 right() const;
    glm::vec3 up() const;
    glm::vec3 forward() const;
    void translate(glm::vec3 delta) { setPosition(position() + delta); }
    /// Grows whenever this object's local placement changes (services use it to notice moves).
    unsigned placementRevision() const { return placementRevision_; }

    // Components.
    template <class T, class... Args>
    T& add(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        attach(std::move(c), std::type_index(typeid(T)));
        return ref;
    }
    /// Adds a component of a registered type by its registry entry.
    Component& addByType(const TypeInfo& type);
    template <class T>
    T* get() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !isComponentDestroyed(*c)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getAll() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !isComponentDestroyed(*c))
                out.push_back(t);
        return out;
    }
    /// First T on this object or a descendant (depth first); inactive ones only when asked.
    template <class T>
    T* getInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (auto* t = get<T>()) return t;
        for (auto* ch : children_)
            if (auto* t = ch->getInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void collectInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return;
        for (auto* t : getAll<T>())
            out.push_back(t);
        for (auto* ch : children_)
            ch->collectInChildren<T>(out, includeInactive);
    }
    template <class T>
    T* getInParent() const {
        for (const Object* o = this; o; o = o->parent_)
            if (auto* t = o->get<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  private:
    friend class Engine;
    friend class Component;
    friend class SceneLoader;
    void attach(std::unique_ptr<Component> c, std::type_index type);
    static bool isComponentDestroyed(const Component& c);
    void detachFromParent();

    Engine* engine_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool persistent_ = false;
    bool destroyRequested_ = false;
    bool created_ = false;  // creation steps have run for its components
    Object* parent_ = nullptr;
    std::vector<Object*> children_;
    glm::vec3 localPosition_{0.0f};
    glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale_{1.0f};
    unsigned placementRevision_ = 0;
    std::vector<std::unique_ptr<Component>> components_;
    std::uint64_t serial_ = 0;  // creation order, for stable iteration
};

}  // namespace eng
