/*
 * Keeps a Bullet collision object for each registered collider, answers closest-hit ray queries
 * against them and builds the navigation mesh from the static solid ones. Collider changes are
 * found by polling: sync() compares each collider with what its entry was last built from, and
 * raycast() and ensureNavMesh() call it before they rely on the world. A change to a static solid
 * collider raises navDirty, and the next navigation query that calls ensureNavMesh() rebuilds the
 * mesh. The Bullet world is never stepped here, so bounding boxes have to be refreshed by hand.
 */
#include "platform/world3d/World3D.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <glm/gtc/quaternion.hpp>

#include "platform/world3d/NavAgent.h"
#include "platform/world3d/World3DImpl.h"

namespace eng {

using namespace world3d;

namespace {

// Marks Bullet objects whose user pointer is a Collider3D; colliderOf() checks it before casting.
constexpr int kColliderTag = 1;

// An order-dependent checksum: vertices (1,0,0), (0,1,0) give 1, then 0.5 + 3 = 3.5, while the
// swapped order gives 3, then 1.5 + 1 = 2.5. Halving at each step keeps the sum bounded for large
// meshes.
float meshSum(const Collider3D& c) {
    if (c.shape != Shape3D::Mesh) return 0.0f;
    float sum = 0.0f;
    for (const auto& v : c.vertices)
        sum = sum * 0.5f + v.x + 3.0f * v.y + 7.0f * v.z;
    for (int i : c.triangles)
        sum = sum * 0.5f + float(i);
    return sum;
}

// World scale is part of the key because it is baked into the shape, so rescaling a parent
// rebuilds too. The values must follow the field order of ShapeKey.
ShapeKey keyOf(const Collider3D& c) {
    return {c.shape,
            c.size,
            c.object().lossyScale(),
            c.radius,
            c.height,
            c.vertices.size(),
            c.triangles.size(),
            meshSum(c)};
}

}  // namespace

// Rebuilds the shape when its dimensions changed and places the object; true when
// anything changed.
bool World3D::Impl::update(Entry& e) {
    const Collider3D& c = *e.collider;
    ShapeKey key = keyOf(c);
    glm::mat4 placed = c.object().localToWorld();
    if (e.shape && key == e.key && placed == e.placed) return false;
    if (!e.shape || !(key == e.key)) {
        // The object leaves the world before its shape is freed, since the world still reaches the
        // shape through it. Clearing inWorld makes the end of this method add it again.
        if (e.inWorld) world.removeCollisionObject(&e.object);
        e.inWorld = false;
        // Shape before mesh: a triangle mesh shape points into the mesh data and does not own it.
        e.shape.reset();
        e.mesh.reset();
        e.key = key;
        glm::vec3 s = key.scale;
        switch (c.shape) {
            case Shape3D::Box:
                // Bullet wants half extents, and abs undoes mirroring: size (2,4,2) at scale
                // (-1,1,3) gives (1,2,3).
                e.shape = std::make_unique<btBoxShape>(bt(glm::abs(c.size * s) * 0.5f));
                break;
            case Shape3D::Sphere:
                // A sphere cannot be stretched, so the largest axis scale wins: radius 0.5 at
                // scale (1,-3,2) becomes 1.5. The floor keeps the radius above zero.
                e.shape = std::make_unique<btSphereShape>(
                    std::max(1e-4f, c.radius * std::max(maxAbs(s.x, s.y), std::fabs(s.z))));
                break;
            case Shape3D::Capsule: {
                float r, h;
                capsuleDims(c, s, r, h);
                // Bullet's capsule height is the distance between the cap centres: full height 2
                // with radius 0.5 passes 1. capsuleDims() keeps h at 2r or more, so this is not
                // negative.
                e.shape = std::make_unique<btCapsuleShape>(r, h - 2.0f * r);
                break;
            }
            case Shape3D::Mesh: {
                const auto& v = c.vertices;
                const auto& t = c.triangles;
                auto mesh = std::make_unique<btTriangleMesh>();
                // One or two indices left over at the end are ignored, and a triangle naming a
                // vertex outside the list is skipped whole.
                for (std::size_t i = 0; i + 2 < t.size(); i += 3) {
                    int a = t[i], b = t[i + 1], d = t[i + 2];
                    int n = static_cast<int>(v.size());
                    if (a < 0 || b < 0 || d < 0 || a >= n || b >= n || d >= n) continue;
                    mesh->addTriangle(bt(v[a] * s), bt(v[b] * s), bt(v[d] * s));
                }
                if (mesh->getNumTriangles() > 0) {
                    // The shape keeps this raw pointer, so the entry takes the mesh over; moving
                    // the unique_ptr does not change the address.
                    e.shape = std::make_unique<btBvhTriangleMeshShape>(mesh.get(), true);
                    e.mesh = std::move(mesh);
                }
                break;
            }
        }
        if (!e.shape) return true;  // an empty mesh takes no part
        e.object.setCollisionShape(e.shape.get());
    }
    e.placed = placed;
    // Scale lives in the shape; the transform carries position and rotation only.
    glm::vec3 centre = c.object().transformPoint(c.center);
    // Bullet's constructor takes w last, whereas glm's takes it first, so the parts are passed by
    // name.
    glm::quat q = c.object().rotation();
    btTransform tr(btQuaternion(q.x, q.y, q.z, q.w), bt(centre));
    e.object.setWorldTransform(tr);
    if (!e.inWorld) {
        world.addCollisionObject(&e.object);
        e.inWorld = true;
    } else {
        // Adding an object computes its bounding box, but moving one does not; without this, rays
        // would be tested against the old place.
        world.updateSingleAabb(&e.object);
    }
    return true;
}

Object* RayHit3D::object() const {
    Collider3D* c = collider.get();
    return c ? &c->object() : nullptr;
}

World3D& World3D::install(Engine& engine) {
    if (auto* w = engine.findService<World3D>()) return *w;
    return engine.addService(std::make_unique<World3D>(engine));
}

World3D::World3D(Engine& engine) : engine_(engine), impl_(std::make_unique<Impl>()) {}

// Defined here because destroying the unique_ptr needs the complete Impl, which the public header
// only declares.
World3D::~World3D() = default;

std::uint32_t World3D::defaultLayers() const {
    int ignore = engine_.project().layerIndex("Ignore Raycast");
    std::uint32_t all = 0xffffffffu;
    // Layer 2 would give 0xfffffffb. The range check also keeps the shift below 32, beyond which
    // it is undefined.
    return ignore >= 0 && ignore < 32 ? all & ~(1u << ignore) : all;
}

// ---- colliders -----------------------------------------------------------------------

void World3D::addCollider(Collider3D& c) {
    // Adding a collider twice keeps the first entry.
    if (impl_->find(c)) return;
    auto e = std::make_unique<Impl::Entry>();
    e->collider = &c;
    e->object.setUserIndex(kColliderTag);
    e->object.setUserPointer(&c);
    if (c.isTrigger) e->object.setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE);
    impl_->update(*e);
    impl_->entries.push_back(std::move(e));
    if (c.isStatic && !c.isTrigger) impl_->navDirty = true;
}

void World3D::removeCollider(Collider3D& c) {
    auto& v = impl_->entries;
    for (auto it = v.begin(); it != v.end(); ++it) {
        if ((*it)->collider != &c) continue;
        // Bullet holds a plain pointer to the object inside the entry, so it must be taken out
        // before the erase destroys it.
        if ((*it)->inWorld) impl_->world.removeCollisionObject(&(*it)->object);
        v.erase(it);
        if (c.isStatic && !c.isTrigger) impl_->navDirty = true;
        return;
    }
}

void World3D::sync() {
    for (auto& e : impl_->entries) {
        const Collider3D& c = *e->collider;
        bool wasTrigger =
            (e->object.getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0;
        if (wasTrigger != c.isTrigger)
            e->object.setCollisionFlags(c.isTrigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE
                                                    : 0);
        // update() stands first so that it runs for every entry, not only for those that shape the
        // navigation mesh.
        if (impl_->update(*e) && c.isStatic && !c.isTrigger) impl_->navDirty = true;
    }
}

std::vector<Collider3D*> World3D::colliders() const {
    std::vector<Collider3D*> out;
    for (auto& e : impl_->entries)
        out.push_back(e->collider);
    return out;
}

std::vector<CapsuleMover*> World3D::movers() const {
    std::vector<CapsuleMover*> out;
    for (auto& e : impl_->entries)
        if (auto* m = dynamic_cast<CapsuleMover*>(e->collider)) out.push_back(m);
    return out;
}

std::vector<NavAgent*> World3D::agents() const {
    return impl_->agents;
}

// ---- ray queries ---------------------------------------------------------------------

namespace {

const Collider3D* colliderOf(const btCollisionObject* o) {
    return o && o->getUserIndex() == kColliderTag ? static_cast<Collider3D*>(o->getUserPointer())
                                                  : nullptr;
}

struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
    RayCallback(const btVector3& a, const btVector3& b, std::uint32_t mask, bool triggers)
        : ClosestRayResultCallback(a, b), mask_(mask), triggers_(triggers) {
        // Triangles are hit from their front side only, so winding matters for mesh colliders.
        m_flags |= btTriangleRaycastCallback::kF_FilterBackfaces;
    }
    // Replaces Bullet's own group and mask test with the engine's layers: mask 5 admits layers 0
    // and 2. Objects without the collider tag and layers outside 0 to 31 are never hit.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const Collider3D* c = colliderOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
        if (!c || (c->isTrigger && !triggers_)) return false;
        int layer = c->object().layer();
        return layer >= 0 && layer < 32 && (mask_ & (1u << layer)) != 0;
    }
    std::uint32_t mask_;
    bool triggers_;
};

}  // namespace

RayHit3D World3D::raycast(glm::vec3 from, glm::vec3 direction, float maxDistance) {
    return raycast(from, direction, maxDistance, defaultLayers(), true);
}

RayHit3D World3D::raycast(glm::vec3 from, glm::vec3 direction, float maxDistance,
                          std::uint32_t layerMask, bool hitTriggers) {
    RayHit3D out;
    float len = glm::length(direction);
    // Written as negated comparisons so that NaN fails them as well. An infinite distance is
    // refused because the end point must be finite.
    if (!(len > 1e-6f) || !(maxDistance > 0.0f) || !std::isfinite(maxDistance)) return out;
    sync();
    // Dividing by the length makes maxDistance a world distance: direction (0,0,2) with 10 ends 10
    // units away, not 20.
    glm::vec3 to = from + direction / len * maxDistance;
    RayCallback cb(bt(from), bt(to), layerMask, hitTriggers);
    impl_->world.rayTest(bt(from), bt(to), cb);
    if (!cb.hasHit()) return out;
    auto* c = const_cast<Collider3D*>(colliderOf(cb.m_collisionObject));
    if (!c) return out;
    out.collider = Ref<Collider3D>(c);
    out.point = gl(cb.m_hitPointWorld);
    out.normal = glm::normalize(gl(cb.m_hitNormalWorld));
    out.distance = glm::distance(from, out.point);
    out.bounds = c->bounds();
    return out;
}

void World3D::debugLine(glm::vec3 from, glm::vec3 to, Color color) {
    // The first line of a new frame drops those of the frame before; later ones in that frame are
    // appended.
    if (debugFrame_ != engine_.time().frameCount()) {
        debugLines_.clear();
        debugFrame_ = engine_.time().frameCount();
    }
    debugLines_.push_back({from, to, color});
}

void World3D::debugRay(glm::vec3 from, glm::vec3 directionTimesLength, Color color) {
    debugLine(from, from + directionTimesLength, color);
}

// ---- navigation mesh -----------------------------------------------------------------

bool World3D::ensureNavMesh() {
    Impl& im = *impl_;
    // Must come before the test below, as this is what notices moved or reshaped static colliders.
    sync();
    if (!im.navDirty) return im.nav.ready();
    // Lowered before building, so a failed build is not repeated at each query but waits for the
    // next change or rebuildNavMesh().
    im.navDirty = false;
    im.nav.clear();
    // Polygon references and corners belong to the mesh just cleared. Agents lose them, and those
    // that still have a target are marked pending.
    for (NavAgent* a : im.agents) {
        a->polyRef_ = 0;
        a->targetRef_ = 0;
        a->hasPath_ = false;
        a->corners_.clear();
        a->pending_ = a->hasTarget_;
    }

    std::vector<glm::vec3> tris;
    for (auto& e : im.entries) {
        const Collider3D& c = *e->collider;
        // Movers are left out even when marked static, so they do not carve the mesh.
        if (c.isStatic && !c.isTrigger && !dynamic_cast<const CapsuleMover*>(&c))
            c.worldTriangles(tris);
    }
    if (tris.empty()) return false;
    std::string error;
    if (!im.nav.build(tris, navSettings_, error)) {
        if (!error.empty()) engine_.log().error("navigation mesh: " + error);
        return false;
    }
    return true;
}

void World3D::rebuildNavMesh() {
    // Forces a build even when no collider changed, for instance after navSettings() was edited.
    impl_->navDirty = true;
    ensureNavMesh();
}

int World3D::navPolygonCount() {
    ensureNavMesh();
    return impl_->nav.polygonCount();
}

std::optional<glm::vec3> World3D::sampleNavMesh(glm::vec3 point, float maxDistance) {
    if (!(maxDistance >= 0.0f) || !ensureNavMesh()) return std::nullopt;
    // The search volume is a box with these half extents, so with maxDistance 1 its corners lie
    // about 1.73 away. The distance test further down trims it to a sphere.
    const float ext[3] = {maxDistance, maxDistance, maxDistance};
    dtPolyRef ref = 0;
    float nearest[3];
    dtStatus st =
        impl_->nav.query().findNearestPoly(&point.x, ext, &impl_->nav.filter(), &ref, nearest);
    // Success with a zero reference means nothing was found.
    if (dtStatusFailed(st) || ref == 0) return std::nullopt;
    glm::vec3 n(nearest[0], nearest[1], nearest[2]);
    if (glm::distance(n, point) > maxDistance) return std::nullopt;
    return n;
}

void World3D::onFixedStep(float dt) {
    if (impl_->agents.empty()) return;
    // Steps over a copy made of Refs, so agents added, removed or destroyed during a step cannot
    // upset the loop; a Ref that has become empty is skipped.
    std::vector<Ref<NavAgent>> agents(impl_->agents.begin(), impl_->agents.end());
    for (auto& r : agents)
        if (NavAgent* a = r.get(); a && a->isActiveAndEnabled()) stepAgent(*a, dt);
}

}  // namespace eng
