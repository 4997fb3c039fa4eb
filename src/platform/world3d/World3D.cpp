#include "platform/world3d/World3D.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "platform/world3d/NavAgent.h"
#include "platform/world3d/Orientation.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletCollisionCommon.h>

#include "DetourNavMesh.h"
#include "DetourNavMeshBuilder.h"
#include "DetourNavMeshQuery.h"
#include "Recast.h"

namespace eng {

namespace {

constexpr int kColliderTag = 1;
constexpr int kMaxPathPolys = 256;
constexpr int kMaxCorners = 64;

btVector3 bt(glm::vec3 v) {
    return {v.x, v.y, v.z};
}
glm::vec3 gl(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}

float maxAbs(float a, float b) {
    return std::max(std::fabs(a), std::fabs(b));
}

/// What a collider's Bullet shape was built from; a change rebuilds it.
struct ShapeKey {
    Shape3D shape = Shape3D::Box;
    glm::vec3 size{0.0f}, scale{0.0f};
    float radius = 0.0f, height = 0.0f;
    std::size_t vertexCount = 0, indexCount = 0;
    float meshSum = 0.0f;  // notices mesh edits that keep the counts
    bool operator==(const ShapeKey&) const = default;
};

float meshSum(const Collider3D& c) {
    if (c.shape != Shape3D::Mesh) return 0.0f;
    float sum = 0.0f;
    for (const auto& v : c.vertices)
        sum = sum * 0.5f + v.x + 3.0f * v.y + 7.0f * v.z;
    for (int i : c.triangles)
        sum = sum * 0.5f + float(i);
    return sum;
}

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

/// Capsule radius and full height after scaling (height never below the two caps).
void capsuleDims(const Collider3D& c, glm::vec3 scale, float& r, float& h) {
    r = std::max(1e-4f, c.radius * maxAbs(scale.x, scale.z));
    h = std::max(c.height * std::fabs(scale.y), 2.0f * r);
}

}  // namespace

struct World3D::Impl {
    struct Entry {
        Collider3D* collider = nullptr;
        std::unique_ptr<btTriangleMesh> mesh;
        std::unique_ptr<btCollisionShape> shape;
        btCollisionObject object;
        ShapeKey key;
        glm::mat4 placed{0.0f};
        bool inWorld = false;
    };

    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &config};
    std::vector<std::unique_ptr<Entry>> entries;
    std::vector<NavAgent*> agents;

    dtNavMesh* nav = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtQueryFilter filter;
    bool navDirty = true;
    int navPolys = 0;

    ~Impl() {
        for (auto& e : entries)
            if (e->inWorld) world.removeCollisionObject(&e->object);
        freeNav();
    }
    void freeNav() {
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(nav);
        query = nullptr;
        nav = nullptr;
        navPolys = 0;
    }
    Entry* find(const Collider3D& c) {
        for (auto& e : entries)
            if (e->collider == &c) return e.get();
        return nullptr;
    }

    /// Rebuilds the shape when its dimensions changed and places the object; true when
    /// anything changed.
    bool update(Entry& e) {
        const Collider3D& c = *e.collider;
        ShapeKey key = keyOf(c);
        glm::mat4 placed = c.object().localToWorld();
        if (e.shape && key == e.key && placed == e.placed) return false;
        if (!e.shape || !(key == e.key)) {
            if (e.inWorld) world.removeCollisionObject(&e.object);
            e.inWorld = false;
            e.shape.reset();
            e.mesh.reset();
            e.key = key;
            glm::vec3 s = key.scale;
            switch (c.shape) {
                case Shape3D::Box:
                    e.shape = std::make_unique<btBoxShape>(bt(glm::abs(c.size * s) * 0.5f));
                    break;
                case Shape3D::Sphere:
                    e.shape = std::make_unique<btSphereShape>(
                        std::max(1e-4f, c.radius * std::max(maxAbs(s.x, s.y), std::fabs(s.z))));
                    break;
                case Shape3D::Capsule: {
                    float r, h;
                    capsuleDims(c, s, r, h);
                    e.shape = std::make_unique<btCapsuleShape>(r, h - 2.0f * r);
                    break;
                }
                case Shape3D::Mesh: {
                    const auto& v = c.vertices;
                    const auto& t = c.triangles;
                    auto mesh = std::make_unique<btTriangleMesh>();
                    for (std::size_t i = 0; i + 2 < t.size(); i += 3) {
                        int a = t[i], b = t[i + 1], d = t[i + 2];
                        int n = static_cast<int>(v.size());
                        if (a < 0 || b < 0 || d < 0 || a >= n || b >= n || d >= n) continue;
                        mesh->addTriangle(bt(v[a] * s), bt(v[b] * s), bt(v[d] * s));
                    }
                    if (mesh->getNumTriangles() > 0) {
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
        glm::quat q = c.object().rotation();
        btTransform tr(btQuaternion(q.x, q.y, q.z, q.w), bt(centre));
        e.object.setWorldTransform(tr);
        if (!e.inWorld) {
            world.addCollisionObject(&e.object);
            e.inWorld = true;
        } else {
            world.updateSingleAabb(&e.object);
        }
        return true;
    }
};

Object* RayHit3D::object() const {
    Collider3D* c = collider.get();
    return c ? &c->object() : nullptr;
}

World3D& World3D::install(Engine& engine) {
    if (auto* w = engine.findService<World3D>()) return *w;
    return engine.addService(std::make_unique<World3D>(engine));
}

World3D::World3D(Engine& engine) : engine_(engine), impl_(std::make_unique<Impl>()) {
    impl_->filter.setIncludeFlags(0xffff);
    impl_->filter.setExcludeFlags(0);
}

World3D::~World3D() = default;

std::uint32_t World3D::defaultLayers() const {
    int ignore = engine_.project().layerIndex("Ignore Raycast");
    std::uint32_t all = 0xffffffffu;
    return ignore >= 0 && ignore < 32 ? all & ~(1u << ignore) : all;
}

// ---- colliders -----------------------------------------------------------------------

void World3D::addCollider(Collider3D& c) {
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
        m_flags |= btTriangleRaycastCallback::kF_FilterBackfaces;
    }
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
    if (!(len > 1e-6f) || !(maxDistance > 0.0f) || !std::isfinite(maxDistance)) return out;
    sync();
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
    if (debugFrame_ != engine_.time().frameCount()) {
        debugLines_.clear();
        debugFrame_ = engine_.time().frameCount();
    }
    debugLines_.push_back({from, to, color});
}

void World3D::debugRay(glm::vec3 from, glm::vec3 directionTimesLength, Color color) {
    debugLine(from, from + directionTimesLength, color);
}

// ---- the capsule mover ---------------------------------------------------------------

namespace {

struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
    SweepCallback(const btVector3& a, const btVector3& b, const btCollisionObject* self)
        : ClosestConvexResultCallback(a, b), self_(self), dir_((b - a).normalized()) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o == self_) return false;
        return (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) == 0;
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
        btVector3 n = normalInWorld ? r.m_hitNormalLocal
                                    : r.m_hitCollisionObject->getWorldTransform().getBasis() *
                                          r.m_hitNormalLocal;
        // Surfaces we are leaving or gliding along do not stop the sweep.
        if (n.dot(dir_) >= -1e-3f) return 1.0f;
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorld);
    }
    const btCollisionObject* self_;
    btVector3 dir_;
};

struct Sweep {
    bool hit = false;
    float distance = 0.0f;  // how far the capsule may go, skin kept
    glm::vec3 normal{0.0f};
    glm::vec3 point{0.0f};
};

}  // namespace

CapsuleMover::MoveResult World3D::moveCapsule(CapsuleMover& m, glm::vec3 d) {
    CapsuleMover::MoveResult result;
    sync();
    Impl::Entry* e = impl_->find(m);
    Object& obj = m.object();
    glm::vec3 startPos = obj.position();
    if (!e || !e->shape) {
        obj.setPosition(startPos + d);
        m.lastMove_ = d;
        return result;
    }
    auto* shape = static_cast<btConvexShape*>(e->shape.get());
    const float skin = std::max(0.0f, m.skinWidth);
    const btQuaternion upright(0, 0, 0, 1);

    auto sweep = [&](glm::vec3 a, glm::vec3 delta) {
        Sweep s;
        float len = glm::length(delta);
        s.distance = len;
        if (len < 1e-7f) return s;
        btVector3 from = bt(a), to = bt(a + delta);
        SweepCallback cb(from, to, &e->object);
        impl_->world.convexSweepTest(shape, btTransform(upright, from), btTransform(upright, to),
                                     cb, 0.0f);
        if (!cb.hasHit()) return s;
        s.hit = true;
        s.normal = glm::normalize(gl(cb.m_hitNormalWorld));
        s.point = gl(cb.m_hitPointWorld);
        s.distance = std::max(0.0f, cb.m_closestHitFraction * len - skin);
        return s;
    };

    const glm::vec3 up(0.0f, 1.0f, 0.0f);
    const float walkable = std::cos(glm::radians(m.slopeLimit));
    const glm::vec3 startCentre = obj.transformPoint(m.center);
    float capRadius, capHeight;
    capsuleDims(m, e->key.scale, capRadius, capHeight);
    const float startBottom = startCentre.y - capHeight * 0.5f;
    const glm::vec3 horiz(d.x, 0.0f, d.z);
    const bool walking = glm::length(horiz) > 1e-7f;

    // Up, across with sliding, down. Returns false when it ends on ground too steep to stand
    // on after stepping up (the capsule's round bottom would otherwise climb edges).
    auto attempt = [&](float stepOffset, glm::vec3& cur, CapsuleMover::MoveResult& res) {
        cur = startCentre;
        res = {};
        // 1. Up: a rise asked for, plus the step offset when walking so ledges are climbed.
        float rise = std::max(0.0f, d.y) + (walking ? stepOffset : 0.0f);
        float risen = 0.0f;
        if (rise > 0.0f) {
            Sweep s = sweep(cur, up * rise);
            risen = s.distance;
            if (s.hit && d.y > 0.0f && s.distance < d.y) res.above = true;
            cur += up * risen;
        }
        // 2. Across: slide along what is hit, a few times at most.
        glm::vec3 remaining = horiz;
        for (int i = 0; i < 4 && glm::length(remaining) > 1e-7f; ++i) {
            glm::vec3 dir = remaining / glm::length(remaining);
            Sweep s = sweep(cur, remaining);
            cur += dir * s.distance;
            if (!s.hit) break;
            res.sides = true;
            glm::vec3 leftover = remaining - dir * s.distance;
            // Walls are slid along horizontally; walkable slopes are followed.
            glm::vec3 n = s.normal;
            if (n.y < walkable) {
                n.y = 0.0f;
                float nl = glm::length(n);
                if (nl < 1e-6f) break;
                n /= nl;
            }
            remaining = leftover - n * glm::dot(leftover, n);
            if (glm::dot(remaining, horiz) <= 0.0f) break;  // never turn back
        }
        // 3. Down: undo the step rise and make the downward part of the move.
        float drop = d.y > 0.0f ? (walking ? std::max(0.0f, risen - d.y) : 0.0f)
                                : (walking ? risen : 0.0f) - d.y;
        if (drop > 0.0f) {
            Sweep s = sweep(cur, -up * drop);
            cur -= up * s.distance;
            // Resting on an edge no higher than a step counts as ground: the round bottom
            // rolls over it on the next move. A higher edge means the step was too tall.
            bool edge = s.hit && s.normal.y < walkable;
            bool stepEdge = edge && s.point.y - startBottom <= stepOffset + 1e-3f;
            if (s.hit && (!edge || stepEdge)) res.below = true;
            if (edge) res.sides = true;
            if (edge && !stepEdge && stepOffset > 0.0f && risen > 0.0f) return false;
        }
        return true;
    };
    glm::vec3 cur;
    if (!attempt(std::max(0.0f, m.stepOffset), cur, result)) attempt(0.0f, cur, result);

    glm::vec3 moved = cur - startCentre;
    obj.setPosition(startPos + moved);
    m.grounded_ = result.below;
    m.lastMove_ = moved;
    impl_->update(*e);
    return result;
}

// ---- navigation mesh -----------------------------------------------------------------

bool World3D::ensureNavMesh() {
    Impl& im = *impl_;
    sync();
    if (!im.navDirty) return im.nav != nullptr;
    im.navDirty = false;
    im.freeNav();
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
        if (c.isStatic && !c.isTrigger && !dynamic_cast<const CapsuleMover*>(&c))
            c.worldTriangles(tris);
    }
    if (tris.empty()) return false;

    std::vector<float> verts;
    std::vector<int> indices;
    verts.reserve(tris.size() * 3);
    for (std::size_t i = 0; i < tris.size(); ++i) {
        verts.push_back(tris[i].x);
        verts.push_back(tris[i].y);
        verts.push_back(tris[i].z);
        indices.push_back(static_cast<int>(i));
    }
    const int nv = static_cast<int>(tris.size());
    const int nt = nv / 3;

    const NavMeshSettings& s = navSettings_;
    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.maxSlopeDegrees;
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = 6;
    cfg.detailSampleDist = 6.0f * cfg.cs;
    cfg.detailSampleMaxError = cfg.ch;
    rcCalcBounds(verts.data(), nv, cfg.bmin, cfg.bmax);
    cfg.bmax[1] += s.agentHeight;
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

    rcContext ctx(false);
    struct Parts {
        rcHeightfield* hf = rcAllocHeightfield();
        rcCompactHeightfield* chf = rcAllocCompactHeightfield();
        rcContourSet* cset = rcAllocContourSet();
        rcPolyMesh* pmesh = rcAllocPolyMesh();
        rcPolyMeshDetail* dmesh = rcAllocPolyMeshDetail();
        ~Parts() {
            rcFreeHeightField(hf);
            rcFreeCompactHeightfield(chf);
            rcFreeContourSet(cset);
            rcFreePolyMesh(pmesh);
            rcFreePolyMeshDetail(dmesh);
        }
    } p;
    std::vector<unsigned char> areas(static_cast<std::size_t>(nt), 0);
    bool ok =
        rcCreateHeightfield(&ctx, *p.hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch);
    if (ok) {
        rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts.data(), nv, indices.data(), nt,
                                areas.data());
        ok = rcRasterizeTriangles(&ctx, verts.data(), nv, indices.data(), areas.data(), nt, *p.hf,
                                  cfg.walkableClimb);
    }
    if (ok) {
        rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *p.hf);
        rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *p.hf);
        rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *p.hf);
        ok =
            rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *p.hf, *p.chf) &&
            rcErodeWalkableArea(&ctx, cfg.walkableRadius, *p.chf) &&
            rcBuildDistanceField(&ctx, *p.chf) &&
            rcBuildRegions(&ctx, *p.chf, 0, cfg.minRegionArea, cfg.mergeRegionArea) &&
            rcBuildContours(&ctx, *p.chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *p.cset) &&
            rcBuildPolyMesh(&ctx, *p.cset, cfg.maxVertsPerPoly, *p.pmesh) &&
            rcBuildPolyMeshDetail(&ctx, *p.pmesh, *p.chf, cfg.detailSampleDist,
                                  cfg.detailSampleMaxError, *p.dmesh);
    }
    if (!ok || p.pmesh->npolys == 0) {
        if (!ok) engine_.log().error("navigation mesh: Recast could not build the mesh");
        return false;
    }
    // Recast leaves the flags at 0, which every query filter rejects.
    for (int i = 0; i < p.pmesh->npolys; ++i)
        p.pmesh->flags[i] = 1;

    dtNavMeshCreateParams params{};
    params.verts = p.pmesh->verts;
    params.vertCount = p.pmesh->nverts;
    params.polys = p.pmesh->polys;
    params.polyAreas = p.pmesh->areas;
    params.polyFlags = p.pmesh->flags;
    params.polyCount = p.pmesh->npolys;
    params.nvp = p.pmesh->nvp;
    params.detailMeshes = p.dmesh->meshes;
    params.detailVerts = p.dmesh->verts;
    params.detailVertsCount = p.dmesh->nverts;
    params.detailTris = p.dmesh->tris;
    params.detailTriCount = p.dmesh->ntris;
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.agentClimb;
    rcVcopy(params.bmin, p.pmesh->bmin);
    rcVcopy(params.bmax, p.pmesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&params, &data, &size)) {
        engine_.log().error("navigation mesh: Detour could not take the mesh");
        return false;
    }
    im.nav = dtAllocNavMesh();
    if (!im.nav || dtStatusFailed(im.nav->init(data, size, DT_TILE_FREE_DATA))) {
        dtFree(data);
        im.freeNav();
        return false;
    }
    im.query = dtAllocNavMeshQuery();
    if (!im.query || dtStatusFailed(im.query->init(im.nav, 2048))) {
        im.freeNav();
        return false;
    }
    im.navPolys = p.pmesh->npolys;
    return true;
}

void World3D::rebuildNavMesh() {
    impl_->navDirty = true;
    ensureNavMesh();
}

int World3D::navPolygonCount() {
    ensureNavMesh();
    return impl_->navPolys;
}

std::optional<glm::vec3> World3D::sampleNavMesh(glm::vec3 point, float maxDistance) {
    if (!(maxDistance >= 0.0f) || !ensureNavMesh()) return std::nullopt;
    const float ext[3] = {maxDistance, maxDistance, maxDistance};
    dtPolyRef ref = 0;
    float nearest[3];
    dtStatus st = impl_->query->findNearestPoly(&point.x, ext, &impl_->filter, &ref, nearest);
    // Success with a zero reference means nothing was found.
    if (dtStatusFailed(st) || ref == 0) return std::nullopt;
    glm::vec3 n(nearest[0], nearest[1], nearest[2]);
    if (glm::distance(n, point) > maxDistance) return std::nullopt;
    return n;
}

// ---- agents --------------------------------------------------------------------------

void World3D::addAgent(NavAgent& a) {
    if (std::find(impl_->agents.begin(), impl_->agents.end(), &a) == impl_->agents.end())
        impl_->agents.push_back(&a);
}

void World3D::removeAgent(NavAgent& a) {
    std::erase(impl_->agents, &a);
}

bool World3D::placeAgent(NavAgent& a, glm::vec3 feet) {
    a.polyRef_ = 0;
    if (!ensureNavMesh()) return false;
    const float ext[3] = {std::max(2.0f, a.radius * 2.0f), std::max(2.0f, a.height),
                          std::max(2.0f, a.radius * 2.0f)};
    dtPolyRef ref = 0;
    float nearest[3];
    dtStatus st = impl_->query->findNearestPoly(&feet.x, ext, &impl_->filter, &ref, nearest);
    if (dtStatusFailed(st) || ref == 0) return false;
    a.polyRef_ = ref;
    a.meshPos_ = {nearest[0], nearest[1], nearest[2]};
    a.written_ = a.meshPos_ + glm::vec3(0.0f, a.baseOffset, 0.0f);
    a.object().setPosition(a.written_);
    return true;
}

bool World3D::agentSetDestination(NavAgent& a, glm::vec3 point) {
    if (!ensureNavMesh()) return false;
    glm::vec3 objPos = a.object().position();
    if (a.polyRef_ == 0 || glm::distance(objPos, a.written_) > 1e-4f)
        if (!placeAgent(a, objPos - glm::vec3(0.0f, a.baseOffset, 0.0f))) return false;
    const float ext[3] = {2.0f, std::max(2.0f, a.height), 2.0f};
    dtPolyRef ref = 0;
    float nearest[3];
    dtStatus st = impl_->query->findNearestPoly(&point.x, ext, &impl_->filter, &ref, nearest);
    if (dtStatusFailed(st) || ref == 0) return false;
    glm::vec3 target(nearest[0], nearest[1], nearest[2]);
    // The same destination again keeps the path (callers set it every frame).
    if (a.hasTarget_ && (a.hasPath_ || a.pending_) && glm::distance(target, a.target_) < 1e-4f)
        return true;
    a.target_ = target;
    a.targetRef_ = ref;
    a.hasTarget_ = true;
    a.pending_ = true;
    return true;
}

bool World3D::agentWarp(NavAgent& a, glm::vec3 point) {
    a.hasTarget_ = a.hasPath_ = a.pending_ = false;
    a.corners_.clear();
    a.velocity_ = {};
    return placeAgent(a, point);
}

void World3D::computePath(NavAgent& a) {
    a.pending_ = false;
    a.hasPath_ = false;
    a.corners_.clear();
    if (a.polyRef_ == 0) return;
    if (a.targetRef_ == 0) {  // lost with a rebuilt mesh: find it again
        const float ext[3] = {2.0f, std::max(2.0f, a.height), 2.0f};
        float nearest[3];
        dtPolyRef ref = 0;
        if (dtStatusFailed(
                impl_->query->findNearestPoly(&a.target_.x, ext, &impl_->filter, &ref, nearest)) ||
            ref == 0)
            return;
        a.targetRef_ = ref;
    }
    dtPolyRef path[kMaxPathPolys];
    int n = 0;
    dtStatus st = impl_->query->findPath(a.polyRef_, a.targetRef_, &a.meshPos_.x, &a.target_.x,
                                         &impl_->filter, path, &n, kMaxPathPolys);
    if (dtStatusFailed(st) || n == 0) return;
    float end[3] = {a.target_.x, a.target_.y, a.target_.z};
    if (path[n - 1] != a.targetRef_)  // partial: walk to the nearest reachable point
        impl_->query->closestPointOnPoly(path[n - 1], &a.target_.x, end, nullptr);
    float straight[kMaxCorners * 3];
    unsigned char flags[kMaxCorners];
    dtPolyRef refs[kMaxCorners];
    int ns = 0;
    st = impl_->query->findStraightPath(&a.meshPos_.x, end, path, n, straight, flags, refs, &ns,
                                        kMaxCorners, 0);
    if (dtStatusFailed(st) || ns == 0) return;
    for (int i = 1; i < ns; ++i)
        a.corners_.emplace_back(straight[i * 3], straight[i * 3 + 1], straight[i * 3 + 2]);
    a.hasPath_ = true;
}

void World3D::stepAgent(NavAgent& a, float dt) {
    a.velocity_ = {};
    if (!ensureNavMesh()) return;
    glm::vec3 objPos = a.object().position();
    if (a.polyRef_ == 0 || glm::distance(objPos, a.written_) > 1e-4f) {
        if (!placeAgent(a, objPos - glm::vec3(0.0f, a.baseOffset, 0.0f))) return;
        if (a.hasTarget_) a.pending_ = true;  // moved by someone else: plan again
    }
    if (a.pending_) computePath(a);
    if (!a.hasPath_ || a.corners_.empty()) return;
    float room = a.remainingDistance() - a.stoppingDistance;
    if (room <= 0.0f) return;
    float step = std::min(a.speed * dt, room);
    const glm::vec3 start = a.meshPos_;
    glm::vec3 pos = start;
    while (step > 1e-7f && !a.corners_.empty()) {
        glm::vec3 c = a.corners_.front();
        float dist = glm::distance(pos, c);
        if (dist <= step) {
            pos = c;
            step -= dist;
            a.corners_.erase(a.corners_.begin());
        } else {
            pos += (c - pos) / dist * step;
            step = 0.0f;
        }
    }
    dtPolyRef visited[16];
    int nvisited = 0;
    float res[3];
    dtStatus st = impl_->query->moveAlongSurface(a.polyRef_, &start.x, &pos.x, &impl_->filter, res,
                                                 visited, &nvisited, 16);
    if (dtStatusSucceed(st) && nvisited > 0) {
        a.polyRef_ = visited[nvisited - 1];
        float h = 0.0f;
        if (dtStatusSucceed(impl_->query->getPolyHeight(a.polyRef_, res, &h))) res[1] = h;
        // Keep exact corners where the surface agrees, so a finished path leaves 0 to go.
        if (std::fabs(res[0] - pos.x) < 1e-3f && std::fabs(res[2] - pos.z) < 1e-3f)
            pos = {pos.x, res[1], pos.z};
        else
            pos = {res[0], res[1], res[2]};
    }
    a.meshPos_ = pos;
    a.velocity_ = dt > 0.0f ? (pos - start) / dt : glm::vec3(0.0f);
    a.written_ = pos + glm::vec3(0.0f, a.baseOffset, 0.0f);
    a.object().setPosition(a.written_);
    glm::vec3 flat(a.velocity_.x, 0.0f, a.velocity_.z);
    if (a.updateRotation && glm::length(flat) > 1e-4f) {
        a.object().setRotation(
            rotateTowards(a.object().rotation(), lookRotation(flat), a.angularSpeed * dt));
    }
}

void World3D::onFixedStep(float dt) {
    if (impl_->agents.empty()) return;
    std::vector<Ref<NavAgent>> agents(impl_->agents.begin(), impl_->agents.end());
    for (auto& r : agents)
        if (NavAgent* a = r.get(); a && a->isActiveAndEnabled()) stepAgent(*a, dt);
}

}  // namespace eng
