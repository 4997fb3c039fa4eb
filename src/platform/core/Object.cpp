/*
 * Implements the object tree: activity, parent and child links, path lookup and the transform.
 * Only local position, rotation and scale are stored; world values are computed by following the
 * parents on each call, so they cannot go stale but cost more the deeper the object sits.
 * Effective activity is derived the same way, and setActive and setParent compare it before and
 * after a change to tell the engine when component steps are due. The engine owns the objects;
 * links between them are plain pointers.
 */
#include "platform/core/Object.h"

#include <algorithm>
#include <glm/gtx/euler_angles.hpp>
#include <glm/gtx/matrix_decompose.hpp>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"

namespace eng {

namespace {
// Euler angles in degrees, applied z first, then x, then y (y-up, left-handed convention of
// 2D games: rotating about z turns a sprite in the screen plane).
glm::quat quatFromEuler(glm::vec3 deg) {
    glm::vec3 r = glm::radians(deg);
    glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
    glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
    glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    return qy * qx * qz;
}

// Brings an angle into 0 up to but not including 360. fmod keeps the sign, so -90 becomes 270,
// while 450 becomes 90. A tiny negative such as -1e-6 rounds to exactly 360 when 360 is added,
// which the next test catches.
float wrap360(float a) {
    a = std::fmod(a, 360.0f);
    if (a < 0) a += 360.0f;
    if (a >= 360.0f) a -= 360.0f;
    // Values a hair below 360 read as 0, as an angle that went full circle would.
    if (360.0f - a < 1e-4f) a = 0.0f;
    return a;
}

glm::vec3 eulerFromQuat(glm::quat q) {
    // Inverse of quatFromEuler (R = Ry * Rx * Rz).
    glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // m[col][row]
    float sx = -m[2][1];
    // Rounding can push the value just past 1, where asin would return NaN.
    sx = std::clamp(sx, -1.0f, 1.0f);
    // asin yields -90 to 90 only, so angles may read back as another triple for the same rotation:
    // (120, 0, 0) returns as (60, 180, 180).
    float x = std::asin(sx);
    float y, z;
    if (std::abs(sx) < 0.99999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // With x near 90 or -90 degrees, y and z turn about the same axis and cannot be told
        // apart, so z is set to 0 and y takes the whole turn.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    glm::vec3 d = glm::degrees(glm::vec3(x, y, z));
    return {wrap360(d.x), wrap360(d.y), wrap360(d.z)};
}
}  // namespace

Object::Object(Engine& engine, std::string name) : engine_(&engine), name_(std::move(name)) {}

Object::~Object() = default;

bool Object::activeInHierarchy() const {
    for (const Object* o = this; o; o = o->parent_)
        if (!o->activeSelf_) return false;
    return true;
}

void Object::setActive(bool active) {
    if (active == activeSelf_) return;
    bool was = activeInHierarchy();
    activeSelf_ = active;
    bool now = activeInHierarchy();
    // Under an inactive parent the flag changes but the effective state does not, so no steps run
    // until the parent becomes active.
    if (was != now) engine_->notifyActivation(*this, now);
}

// A scene unload looks at persistent_ on roots only, so a child is first made a root, keeping its
// place in the world.
void Object::keepAcrossLoads() {
    if (parent_) setParent(nullptr, true);
    persistent_ = true;
}

Object& Object::child(int index) const {
    if (index < 0 || index >= childCount())
        throw IndexError("child index " + std::to_string(index) + " outside 0.." +
                         std::to_string(childCount() - 1) + " of \"" + path() + "\"");
    return *children_[static_cast<std::size_t>(index)];
}

int Object::siblingIndex() const {
    if (!parent_) return 0;
    auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
    return static_cast<int>(it - parent_->children_.begin());
}

// The index counts in the list without this object. Of four children, index 9 is clamped to 3
// after the erase, which puts the object last. Roots have no sibling list and are left alone.
void Object::setSiblingIndex(int index) {
    if (!parent_) return;
    auto& v = parent_->children_;
    v.erase(std::find(v.begin(), v.end(), this));
    index = std::clamp(index, 0, static_cast<int>(v.size()));
    v.insert(v.begin() + index, this);
}

// Only cuts the link. Placement and activity steps are left to the caller, as setParent does.
void Object::detachFromParent() {
    if (!parent_) return;
    auto& v = parent_->children_;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    parent_ = nullptr;
}

void Object::setParent(Object* newParent, bool keepWorld) {
    if (newParent == parent_) return;
    if (newParent && (newParent == this || newParent->isChildOf(*this))) return;  // no cycles
    // World values and activity must be read before the links change, since they are computed
    // through the old parent.
    glm::vec3 wp = position();
    glm::quat wr = rotation();
    glm::vec3 ws = lossyScale();
    bool was = activeInHierarchy();
    detachFromParent();
    parent_ = newParent;
    if (newParent) {
        newParent->children_.push_back(this);
        // Persistence belongs to roots; below a parent, the object shares the fate of that
        // parent's root.
        persistent_ = false;
    }
    // Without keepWorld the local values stay as they are, so the object shifts along with its new
    // parent.
    if (keepWorld) {
        setPosition(wp);
        setRotation(wr);
        glm::vec3 ps = newParent ? newParent->lossyScale() : glm::vec3(1.0f);
        // A world scale of 6 under a parent scale of 2 gives a local 3. On an axis where the
        // parent's scale is 0, the world value is taken over unchanged.
        auto safeDiv = [](float a, float b) { return b == 0.0f ? a : a / b; };
        setLocalScale({safeDiv(ws.x, ps.x), safeDiv(ws.y, ps.y), safeDiv(ws.z, ps.z)});
    }
    ++placementRevision_;
    bool now = activeInHierarchy();
    if (was != now) engine_->notifyActivation(*this, now);
}

// Walks one path part at a time over direct children, taking the first match in sibling order,
// inactive ones included. An empty path returns this object, empty parts and "." are skipped, and
// ".." above a root gives null.
Object* Object::findChild(std::string_view path) const {
    const Object* cur = this;
    while (!path.empty()) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            cur = cur->parent_;
            if (!cur) return nullptr;
            continue;
        }
        const Object* next = nullptr;
        for (auto* c : cur->children_)
            if (c->name_ == part && !c->destroyRequested_) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        cur = next;
    }
    return const_cast<Object*>(cur);
}

std::string Object::path() const {
    std::string p;
    for (const Object* o = this; o; o = o->parent_)
        p = "/" + o->name_ + p;
    return p;
}

bool Object::isChildOf(const Object& ancestor) const {
    for (const Object* o = parent_; o; o = o->parent_)
        if (o == &ancestor) return true;
    return false;
}

glm::vec3 Object::localEulerAngles() const {
    return eulerFromQuat(localRotation_);
}
void Object::setLocalEulerAngles(glm::vec3 d) {
    setLocalRotation(quatFromEuler(d));
}

glm::mat4 Object::localToWorld() const {
    // Read from right to left: scale, then rotate, then move, then apply the parent's matrix.
    glm::mat4 m = glm::translate(glm::mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                  glm::scale(glm::mat4(1.0f), localScale_);
    return parent_ ? parent_->localToWorld() * m : m;
}

glm::mat4 Object::worldToLocal() const {
    return glm::inverse(localToWorld());
}

glm::vec3 Object::position() const {
    // The object's own rotation and scale do not move its origin, so the parent's matrix is
    // enough.
    return parent_ ? glm::vec3(parent_->localToWorld() * glm::vec4(localPosition_, 1.0f))
                   : localPosition_;
}

void Object::setPosition(glm::vec3 p) {
    setLocalPosition(parent_ ? glm::vec3(parent_->worldToLocal() * glm::vec4(p, 1.0f)) : p);
}

glm::quat Object::rotation() const {
    return parent_ ? parent_->rotation() * localRotation_ : localRotation_;
}

void Object::setRotation(glm::quat q) {
    // World rotation is parent times local, so the local part is the inverse of the parent's
    // rotation times q.
    setLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * q : q);
}

glm::vec3 Object::eulerAngles() const {
    return eulerFromQuat(rotation());
}
void Object::setEulerAngles(glm::vec3 d) {
    setRotation(quatFromEuler(d));
}

glm::vec3 Object::lossyScale() const {
    // Multiplies axis by axis and ignores rotation between levels. A rotated child under an
    // unevenly scaled parent is really sheared, which three factors cannot express.
    return parent_ ? parent_->lossyScale() * localScale_ : localScale_;
}

glm::vec3 Object::transformPoint(glm::vec3 local) const {
    return glm::vec3(localToWorld() * glm::vec4(local, 1.0f));
}

glm::vec3 Object::inverseTransformPoint(glm::vec3 world) const {
    return glm::vec3(worldToLocal() * glm::vec4(world, 1.0f));
}

glm::vec3 Object::transformDirection(glm::vec3 local) const {
    // Applies rotation only, so unlike transformPoint the length is kept and position has no
    // effect.
    return rotation() * local;
}
glm::vec3 Object::right() const {
    return rotation() * glm::vec3(1, 0, 0);
}
glm::vec3 Object::up() const {
    return rotation() * glm::vec3(0, 1, 0);
}
glm::vec3 Object::forward() const {
    return rotation() * glm::vec3(0, 0, 1);
}

void Object::attach(std::unique_ptr<Component> c, std::type_index type) {
    // Owner, type and list entry are all set before the engine is told, because componentAttached
    // may run onCreate and onEnable right away and these may use the object. deliverMessage skips
    // a component whose type_ is null.
    Component& ref = *c;
    ref.object_ = this;
    ref.type_ = engine_->registry().find(type);
    components_.push_back(std::move(c));
    engine_->componentAttached(*this, ref);
}

Component& Object::addByType(const TypeInfo& type) {
    if (!type.make) throw MissingObjectError("type " + type.name + " cannot be constructed");
    auto c = type.make();
    // Taken before the move; the component itself stays where it is in memory. On an active object
    // its create and enable steps have run by the time this returns.
    Component& ref = *c;
    attach(std::move(c), type.cppType);
    return ref;
}

bool Object::isComponentDestroyed(const Component& c) {
    return c.destroyed_;
}

std::string objectPathOf(const Object* o) {
    // Null gives an empty string, while an existing object's path starts with a slash.
    return o ? o->path() : std::string();
}
Object* objectOfComponent(const Component* c) {
    return c ? &c->object() : nullptr;
}

}  // namespace eng
