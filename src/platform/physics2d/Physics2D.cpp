#include "platform/physics2d/Physics2D.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "platform/core/Errors.h"
#include "platform/resources/Resources.h"

// Box2D is built with its asserts on: every call below is guarded so that no input of ours can
// reach an assert (no zero-length ray, no degenerate polygon, no change while the world steps).

namespace eng {

namespace detail {

struct ColliderRec;

struct BodyRec {
    Body2D* comp = nullptr;
    Object* obj = nullptr;
    b2Body* body = nullptr;
    std::uint64_t key = 0;
    glm::vec2 scale{1.0f};
    std::vector<ColliderRec*> colliders;
    std::size_t index = 0;
    bool massDirty = false;
};

struct ColliderRec {
    Collider2D* comp = nullptr;
    Object* obj = nullptr;
    bool active = false;
    bool pending = false;
    bool multi = false;  // more than one fixture: contacts are counted per collider pair
    bool warned = false;
    BodyRec* owner = nullptr;
    b2Body* implicitHost = nullptr;  // static body of a collider under no body
    std::vector<b2Fixture*> fixtures;
    std::uint64_t key = 0;
    int layer = -1;
    const PhysicsMaterial2D* material = nullptr;
    unsigned materialRevision = 0;
    float affine[6] = {0, 0, 0, 0, 0, 0};
    std::size_t index = 0;

    b2Body* host() const { return owner ? owner->body : implicitHost; }
};

}  // namespace detail

using detail::BodyRec;
using detail::ColliderRec;

namespace {

constexpr float kPi = 3.14159265358979f;
// Smallest half thickness of a box and smallest radius: Box2D misbehaves on thinner shapes.
constexpr float kMinHalfExtent = b2_linearSlop;
constexpr float kMaxRayLength = 1.0e6f;

bool finite(glm::vec2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

b2Vec2 toB2(glm::vec2 v) {
    return {v.x, v.y};
}
glm::vec2 toGlm(b2Vec2 v) {
    return {v.x, v.y};
}

b2BodyType toB2(BodyType2D t) {
    switch (t) {
        case BodyType2D::Dynamic:
            return b2_dynamicBody;
        case BodyType2D::Kinematic:
            return b2_kinematicBody;
        case BodyType2D::Static:
            return b2_staticBody;
    }
    return b2_dynamicBody;
}

std::uint64_t chainKey(const Object* o, const Object* stop) {
    std::uint64_t h = 1469598103934665603ull;
    for (; o && o != stop; o = o->parent()) {
        h ^= static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(o));
        h *= 1099511628211ull;
        h ^= o->placementRevision();
        h *= 1099511628211ull;
    }
    return h;
}

// World placement of an object in the plane: position and turn about z (radians).
struct Pose2 {
    glm::vec2 p;
    float angle;
};

Pose2 worldPose(const Object& o) {
    glm::vec3 p = o.position();
    glm::vec3 x = o.rotation() * glm::vec3(1, 0, 0);
    float a = (std::abs(x.x) + std::abs(x.y) > 1e-6f) ? std::atan2(x.y, x.x) : 0.0f;
    return {{p.x, p.y}, a};
}

// Linear map and offset from a collider's local space into its host body's frame.
struct Affine2 {
    glm::vec2 c0, c1, t;
    glm::vec2 apply(glm::vec2 p) const { return c0 * p.x + c1 * p.y + t; }
};

Affine2 affineInto(const Object& o, b2Vec2 hostPos, float hostAngle) {
    glm::mat4 m = o.localToWorld();
    float c = std::cos(-hostAngle), s = std::sin(-hostAngle);
    auto rot = [&](glm::vec2 v) { return glm::vec2(c * v.x - s * v.y, s * v.x + c * v.y); };
    return {rot({m[0].x, m[0].y}), rot({m[1].x, m[1].y}),
            rot(glm::vec2(m[3].x, m[3].y) - toGlm(hostPos))};
}

struct ShapeSet {
    // At most a capsule's three parts, or one edge per chain segment.
    std::vector<b2PolygonShape> polygons;
    std::vector<b2CircleShape> circles;
    std::vector<b2EdgeShape> edges;
    std::size_t count() const { return polygons.size() + circles.size() + edges.size(); }
};

void addCircle(ShapeSet& s, glm::vec2 c, float r) {
    b2CircleShape cs;
    cs.m_p = toB2(c);
    cs.m_radius = std::max(r, kMinHalfExtent);
    s.circles.push_back(cs);
}

void addBox(ShapeSet& s, glm::vec2 c, float hx, float hy, float angle) {
    b2PolygonShape ps;
    ps.SetAsBox(std::max(hx, kMinHalfExtent), std::max(hy, kMinHalfExtent), toB2(c), angle);
    s.polygons.push_back(ps);
}

// Convex hull (monotone chain) of points closer than Box2D's weld distance merged; empty when
// Box2D would reject it (fewer than 3 corners, too many, or too small an area).
std::vector<glm::vec2> safeHull(std::vector<glm::vec2> pts) {
    std::sort(pts.begin(), pts.end(),
              [](glm::vec2 a, glm::vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    std::vector<glm::vec2> uniq;
    for (auto p : pts) {
        bool near = false;
        for (auto q : uniq)
            if (glm::dot(p - q, p - q) < b2_linearSlop * b2_linearSlop) near = true;
        if (!near) uniq.push_back(p);
    }
    if (uniq.size() < 3) return {};
    auto cross = [](glm::vec2 o, glm::vec2 a, glm::vec2 b) {
        return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
    };
    std::vector<glm::vec2> h(2 * uniq.size());
    std::size_t k = 0;
    for (std::size_t i = 0; i < uniq.size(); ++i) {
        while (k >= 2 && cross(h[k - 2], h[k - 1], uniq[i]) <= 0)
            --k;
        h[k++] = uniq[i];
    }
    for (std::size_t i = uniq.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && cross(h[k - 2], h[k - 1], uniq[i - 1]) <= 0)
            --k;
        h[k++] = uniq[i - 1];
    }
    h.resize(k - 1);
    if (h.size() < 3 || h.size() > static_cast<std::size_t>(b2_maxPolygonVertices)) return {};
    float area = 0.0f;
    for (std::size_t i = 0; i < h.size(); ++i)
        area += cross(h[0], h[i], h[(i + 1) % h.size()]);
    if (area * 0.5f < b2_linearSlop * b2_linearSlop * 4.0f) return {};
    for (std::size_t i = 0; i < h.size(); ++i) {
        glm::vec2 d = h[(i + 1) % h.size()] - h[i];
        if (glm::dot(d, d) < b2_linearSlop * b2_linearSlop * 4.0f) return {};
    }
    return h;
}

// Builds the shapes of a collider in its host's frame; false (with a reason) when it has none.
bool buildShapes(const Collider2D& col, const Affine2& a, ShapeSet& out, std::string& why) {
    float sx = glm::length(a.c0), sy = glm::length(a.c1);
    float angle = sx > 1e-9f ? std::atan2(a.c0.y, a.c0.x) : 0.0f;
    glm::vec2 center = a.apply(col.offset());
    if (!finite(center) || !std::isfinite(sx) || !std::isfinite(sy)) {
        why = "its placement is not a finite number";
        return false;
    }
    switch (col.shapeKind()) {
        case ShapeKind2D::Box: {
            glm::vec2 size = static_cast<const BoxShape2D&>(col).size();
            addBox(out, center, std::abs(size.x) * sx * 0.5f, std::abs(size.y) * sy * 0.5f, angle);
            return true;
        }
        case ShapeKind2D::Circle: {
            float r = std::abs(static_cast<const CircleShape2D&>(col).radius());
            addCircle(out, center, r * std::max(sx, sy));
            return true;
        }
        case ShapeKind2D::Capsule: {
            const auto& cap = static_cast<const CapsuleShape2D&>(col);
            float w = std::abs(cap.size().x) * sx, h = std::abs(cap.size().y) * sy;
            glm::vec2 ax(std::cos(angle), std::sin(angle)), ay(-ax.y, ax.x);
            bool vertical = cap.direction() == CapsuleDirection2D::Vertical;
            float across = vertical ? w : h, along = vertical ? h : w;
            glm::vec2 dir = vertical ? ay : ax;
            float r = across * 0.5f, half = (along - across) * 0.5f;
            if (half <= kMinHalfExtent) {
                addCircle(out, center, std::max(r, along * 0.5f));
                return true;
            }
            if (vertical)
                addBox(out, center, r, half, angle);
            else
                addBox(out, center, half, r, angle);
            addCircle(out, center + dir * half, r);
            addCircle(out, center - dir * half, r);
            return true;
        }
        case ShapeKind2D::Polygon: {
            std::vector<glm::vec2> pts = static_cast<const PolygonShape2D&>(col).points();
            for (auto& p : pts) {
                p = a.apply(p + col.offset());
                if (!finite(p)) {
                    why = "a polygon point is not a finite number";
                    return false;
                }
            }
            auto hull = safeHull(pts);
            if (hull.empty()) {
                why = "the polygon needs 3 to 8 distinct corners enclosing some area";
                return false;
            }
            b2Vec2 v[b2_maxPolygonVertices];
            for (std::size_t i = 0; i < hull.size(); ++i)
                v[i] = toB2(hull[i]);
            b2PolygonShape ps;
            ps.Set(v, static_cast<int32>(hull.size()));
            out.polygons.push_back(ps);
            return true;
        }
        case ShapeKind2D::Edge: {
            const auto& e = static_cast<const EdgeShape2D&>(col);
            std::vector<glm::vec2> pts;
            for (auto p : e.points()) {
                glm::vec2 q = a.apply(p + col.offset());
                if (!finite(q)) {
                    why = "an edge point is not a finite number";
                    return false;
                }
                if (pts.empty() ||
                    glm::dot(q - pts.back(), q - pts.back()) > b2_linearSlop * b2_linearSlop)
                    pts.push_back(q);
            }
            if (e.loop() && pts.size() > 2 &&
                glm::dot(pts.front() - pts.back(), pts.front() - pts.back()) >
                    b2_linearSlop * b2_linearSlop)
                pts.push_back(pts.front());
            if (pts.size() < 2) {
                why = "an edge chain needs at least two distinct points";
                return false;
            }
            for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
                b2EdgeShape es;
                es.SetTwoSided(toB2(pts[i]), toB2(pts[i + 1]));
                out.edges.push_back(es);
            }
            return true;
        }
    }
    return false;
}

struct ContactEvent {
    Ref<Collider2D> a, b;
    bool trigger = false;
    glm::vec2 normal{0.0f};  // from a towards b
    glm::vec2 points[2];
    int pointCount = 0;
    glm::vec2 velA{0.0f}, velB{0.0f};
};

std::uint64_t pairKey(const ColliderRec* a, const ColliderRec* b) {
    auto x = reinterpret_cast<std::uintptr_t>(a), y = reinterpret_cast<std::uintptr_t>(b);
    if (x > y) std::swap(x, y);
    return (static_cast<std::uint64_t>(x) * 0x9E3779B97F4A7C15ull) ^ static_cast<std::uint64_t>(y);
}

ColliderRec* recOf(b2Fixture* f) {
    return f ? reinterpret_cast<ColliderRec*>(f->GetUserData().pointer) : nullptr;
}

}  // namespace

// Two shapes moving relative to each other by less than this share of the sum of their half
// thicknesses in a step cannot pass each other's middle in it: the discrete contact holds them.
constexpr float kSweepShare = 0.5f;

// Half of the thinnest dimension of a shape: how far it can be entered before its far side.
float thinness(const b2Shape& s) {
    if (s.GetType() != b2Shape::e_polygon) return s.m_radius;
    const auto& p = static_cast<const b2PolygonShape&>(s);
    float t = 1.0e9f;
    for (int32 i = 0; i < p.m_count; ++i)
        t = std::min(t, b2Dot(p.m_normals[i], p.m_vertices[i] - p.m_centroid));
    return std::max(t, 0.0f) + p.m_radius;
}

// How far any point of the fixture can move in a step: linear motion plus turning about the
// body's centre, bounded by the fixture's box.
float motionBound(const b2Fixture& f, float dt) {
    const b2Body& b = *f.GetBody();
    float reach = 0.0f;
    if (b.GetAngularVelocity() != 0.0f) {
        const b2AABB& box = f.GetAABB(0);
        const b2Vec2 c = b.GetWorldCenter();
        const b2Vec2 far(
            std::max(std::abs(box.lowerBound.x - c.x), std::abs(box.upperBound.x - c.x)),
            std::max(std::abs(box.lowerBound.y - c.y), std::abs(box.upperBound.y - c.y)));
        reach = std::abs(b.GetAngularVelocity()) * far.Length();
    }
    return (b.GetLinearVelocity().Length() + reach) * dt;
}

// A bound on how far the fixtures can move relative to each other in a step: their relative
// linear motion plus what each one's turning adds.
float relativeMotion(const b2Fixture& a, const b2Fixture& b, float dt) {
    const b2Body& ba = *a.GetBody();
    const b2Body& bb = *b.GetBody();
    const float linear = (bb.GetLinearVelocity() - ba.GetLinearVelocity()).Length() * dt;
    const float turn = motionBound(a, dt) - ba.GetLinearVelocity().Length() * dt +
                       motionBound(b, dt) - bb.GetLinearVelocity().Length() * dt;
    return linear + turn;
}

struct Physics2D::Impl : public b2ContactListener, public b2ContactFilter {
    Physics2D& self;
    Engine& engine;
    b2World world{b2Vec2(0.0f, -9.81f)};
    std::uint32_t masks[32];
    int velocityIterations = 8;
    int positionIterations = 3;
    std::vector<std::unique_ptr<BodyRec>> bodies;
    std::vector<std::unique_ptr<ColliderRec>> colliders;
    std::vector<ColliderRec*> pendingList;
    std::vector<ContactEvent> events, delivering;
    std::unordered_set<b2Contact*> toiMuted;
    float stepDt = 1.0f / 60.0f;
    std::unordered_map<std::uint64_t, int> pairTouches;
    std::map<std::string, std::shared_ptr<PhysicsMaterial2D>, std::less<>> materials;
    bool refilterAll = false;
    float syncMs = 0.0f, writeBackMs = 0.0f, deliverMs = 0.0f;
    int contactEvents = 0;
    int sweptBodies = 0;

    Impl(Physics2D& s, Engine& e) : self(s), engine(e) {
        std::fill(std::begin(masks), std::end(masks), kAllLayers);
        world.SetContactListener(this);
        world.SetContactFilter(this);
        world.SetAllowSleeping(true);
        world.SetContinuousPhysics(true);
        events.reserve(1024);
        delivering.reserve(1024);
        readSettings();
    }

    ~Impl() override {
        world.SetContactListener(nullptr);
        world.SetContactFilter(nullptr);
        for (auto& b : bodies)
            b->comp->rec_ = nullptr;
        for (auto& c : colliders)
            c->comp->rec_ = nullptr;
    }

    void settingsError(const std::string& place, const std::string& what) {
        engine.log().error((engine.assetsDir() / "project.json").string() + ": physics2d" + place +
                           ": " + what);
    }

    void readSettings() {
        const auto& raw = engine.project().raw;
        if (!raw.is_object() || !raw.contains("physics2d")) return;
        const auto& p = raw["physics2d"];
        if (!p.is_object()) {
            settingsError("", "expected an object");
            return;
        }
        if (p.contains("gravity")) {
            const auto& g = p["gravity"];
            if (g.is_array() && g.size() == 2 && g[0].is_number() && g[1].is_number() &&
                std::isfinite(g[0].get<float>()) && std::isfinite(g[1].get<float>()))
                world.SetGravity({g[0].get<float>(), g[1].get<float>()});
            else
                settingsError(".gravity", "expected [x, y], got " + g.dump());
        }
        auto iterations = [&](const char* key, int& out) {
            if (!p.contains(key)) return;
            const auto& v = p[key];
            if (v.is_number_integer() && v.get<int>() >= 1 && v.get<int>() <= 100)
                out = v.get<int>();
            else
                settingsError(std::string(".") + key, "expected a whole number 1..100");
        };
        iterations("velocityIterations", velocityIterations);
        iterations("positionIterations", positionIterations);
        if (p.contains("ignore")) {
            const auto& ig = p["ignore"];
            if (!ig.is_array()) {
                settingsError(".ignore", "expected an array of [layer, layer] pairs");
                return;
            }
            for (std::size_t i = 0; i < ig.size(); ++i) {
                const auto& pair = ig[i];
                std::string place = ".ignore[" + std::to_string(i) + "]";
                if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() ||
                    !pair[1].is_string()) {
                    settingsError(place, "expected [\"LayerA\", \"LayerB\"], got " + pair.dump());
                    continue;
                }
                int a = engine.project().layerIndex(pair[0].get<std::string>());
                int b = engine.project().layerIndex(pair[1].get<std::string>());
                if (a < 0 || b < 0) {
                    settingsError(place, "unknown layer in " + pair.dump());
                    continue;
                }
                setCollide(a, b, false);
            }
        }
    }

    void setCollide(int a, int b, bool c) {
        if (a < 0 || a > 31 || b < 0 || b > 31) return;
        if (c) {
            masks[a] |= 1u << b;
            masks[b] |= 1u << a;
        } else {
            masks[a] &= ~(1u << b);
            masks[b] &= ~(1u << a);
        }
        refilterAll = true;
    }

    static int layerOf(const Object& o) {
        int l = o.layer();
        return l >= 0 && l < 32 ? l : 0;
    }

    // Layers are filtered here with 32-bit masks (Box2D's own filter has 16 bits).
    bool ShouldCollide(b2Fixture* fa, b2Fixture* fb) override {
        ColliderRec* ra = recOf(fa);
        ColliderRec* rb = recOf(fb);
        if (!ra || !rb) return true;
        return (masks[ra->layer] & (1u << rb->layer)) != 0;
    }

    // ---- contact listener (runs inside Step: record only) ----
    void BeginContact(b2Contact* contact) override {
        ColliderRec* ra = recOf(contact->GetFixtureA());
        ColliderRec* rb = recOf(contact->GetFixtureB());
        if (!ra || !rb || ra == rb) return;
        if (ra->multi || rb->multi) {
            if (pairTouches[pairKey(ra, rb)]++ > 0) return;
        }
        ContactEvent ev;
        ev.a = Ref<Collider2D>(ra->comp);
        ev.b = Ref<Collider2D>(rb->comp);
        ev.trigger = contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor();
        b2WorldManifold wm;
        contact->GetWorldManifold(&wm);
        int n = contact->GetManifold()->pointCount;
        ev.pointCount = std::clamp(n, 0, 2);
        ev.normal = toGlm(wm.normal);
        for (int i = 0; i < ev.pointCount; ++i)
            ev.points[i] = toGlm(wm.points[i]);
        b2Vec2 at = ev.pointCount > 0
                        ? wm.points[0]
                        : 0.5f * (contact->GetFixtureA()->GetBody()->GetWorldCenter() +
                                  contact->GetFixtureB()->GetBody()->GetWorldCenter());
        ev.velA = toGlm(contact->GetFixtureA()->GetBody()->GetLinearVelocityFromWorldPoint(at));
        ev.velB = toGlm(contact->GetFixtureB()->GetBody()->GetLinearVelocityFromWorldPoint(at));
        events.push_back(std::move(ev));
    }

    // A touching pair the solver has just left moving slowly relative to each other cannot pass
    // through one another in the rest of the step, so the time-of-impact pass may skip it. Without
    // this, a pile resting on a continuous body (or on static ground) sets off a sub-step per
    // pressed-in contact every step. Muted pairs are re-enabled as soon as the step returns.
    void PostSolve(b2Contact* contact, const b2ContactImpulse*) override {
        const b2Fixture* fa = contact->GetFixtureA();
        const b2Fixture* fb = contact->GetFixtureB();
        const b2Body* ba = fa->GetBody();
        const b2Body* bb = fb->GetBody();
        const bool sweptA = ba->IsBullet() || ba->GetType() != b2_dynamicBody;
        const bool sweptB = bb->IsBullet() || bb->GetType() != b2_dynamicBody;
        if ((!sweptA && !sweptB) || !contact->IsEnabled()) return;
        if (relativeMotion(*fa, *fb, stepDt) >
            kSweepShare * (thinness(*fa->GetShape()) + thinness(*fb->GetShape())))
            return;
        contact->SetEnabled(false);
        toiMuted.insert(contact);
    }

    // A time-of-impact solve refreshes the contacts of the bodies it moves, which would switch
    // muted pairs back on and pull the resting drops into the sub-step; they stay out.
    void PreSolve(b2Contact* contact, const b2Manifold*) override {
        if (!toiMuted.empty() && toiMuted.count(contact)) contact->SetEnabled(false);
    }

    void EndContact(b2Contact* contact) override {
        ColliderRec* ra = recOf(contact->GetFixtureA());
        ColliderRec* rb = recOf(contact->GetFixtureB());
        if (!ra || !rb || ra == rb || !(ra->multi || rb->multi)) return;
        auto it = pairTouches.find(pairKey(ra, rb));
        if (it != pairTouches.end() && --it->second <= 0) pairTouches.erase(it);
    }

    // ---- bodies ----
    BodyRec* findOwner(const Object& o) const {
        for (const Object* p = &o; p; p = p->parent())
            for (auto& c : p->components())
                if (auto* b = dynamic_cast<Body2D*>(c.get()); b && b->rec_ && !b->destroyed())
                    return b->rec_;
        return nullptr;
    }

    void markPending(ColliderRec& c) {
        if (c.pending) return;
        c.pending = true;
        pendingList.push_back(&c);
    }

    void markSubtree(Object& o) {
        for (auto& c : o.components())
            if (auto* col = dynamic_cast<Collider2D*>(c.get()); col && col->rec_)
                markPending(*col->rec_);
        for (Object* k : o.children())
            markSubtree(*k);
    }

    void applyMass(BodyRec& b) {
        b.massDirty = false;
        Body2D& comp = *b.comp;
        if (!b.body || b.body->GetType() != b2_dynamicBody) return;
        b.body->ResetMassData();
        if (comp.autoMass_) return;
        float m = comp.mass_;
        b2MassData md;
        b.body->GetMassData(&md);
        float cc = b2Dot(md.center, md.center);
        float icm = 0.0f;
        if (b.body->GetFixtureList() && md.mass > 0.0f) {
            icm = (md.I - md.mass * cc) * (m / md.mass);
        } else {
            md.center.SetZero();
            cc = 0.0f;
        }
        // Keep the inertia safely positive: Box2D asserts on a non-positive one.
        icm = std::max(icm, m * std::max(1e-4f, 1e-3f * cc));
        md.mass = m;
        md.I = icm + m * cc;
        b.body->SetMassData(&md);
    }

    void createBody(Body2D& comp) {
        auto rec = std::make_unique<BodyRec>();
        rec->comp = &comp;
        rec->obj = &comp.object();
        Pose2 pose = worldPose(*rec->obj);
        if (!finite(pose.p) || !std::isfinite(pose.angle)) {
            engine.log().error("2D body on \"" + rec->obj->path() +
                               "\": its position is not a finite number; placed at the origin");
            pose = {{0.0f, 0.0f}, 0.0f};
        }
        b2BodyDef def;
        def.type = toB2(comp.type_);
        def.position = toB2(pose.p);
        def.angle = pose.angle;
        def.linearVelocity = toB2(comp.velocity_);
        def.angularVelocity = comp.angularVelocity_ * kPi / 180.0f;
        def.gravityScale = comp.gravityScale_;
        def.bullet = comp.continuous_;
        def.fixedRotation = comp.freezeRotation_;
        def.linearDamping = comp.linearDamping_;
        def.angularDamping = comp.angularDamping_;
        rec->body = world.CreateBody(&def);
        rec->key = chainKey(rec->obj, nullptr);
        glm::vec3 s = rec->obj->lossyScale();
        rec->scale = {s.x, s.y};
        rec->index = bodies.size();
        comp.rec_ = rec.get();
        rec->massDirty = !comp.autoMass_;
        if (rec->massDirty) applyMass(*rec);
        bodies.push_back(std::move(rec));
    }

    void removeBody(BodyRec& b) {
        for (ColliderRec* c : b.colliders) {
            destroyFixtures(*c);
            c->owner = nullptr;
            markPending(*c);
        }
        b.colliders.clear();
        if (b.body) world.DestroyBody(b.body);
        b.body = nullptr;
        b.comp->rec_ = nullptr;
        std::size_t i = b.index;
        std::swap(bodies[i], bodies.back());
        bodies[i]->index = i;
        bodies.pop_back();
    }

    void syncBody(BodyRec& b) {
        if (!b.body || !b.body->IsEnabled()) return;
        std::uint64_t key = chainKey(b.obj, nullptr);
        if (key == b.key) return;
        b.key = key;
        Pose2 pose = worldPose(*b.obj);
        if (!finite(pose.p) || !std::isfinite(pose.angle)) {
            engine.log().error("2D body on \"" + b.obj->path() +
                               "\" was moved to a position that is not a finite number; ignored");
            return;
        }
        b2Vec2 cur = b.body->GetPosition();
        if (std::abs(cur.x - pose.p.x) > 1e-6f || std::abs(cur.y - pose.p.y) > 1e-6f ||
            std::abs(std::remainder(b.body->GetAngle() - pose.angle, 2.0f * kPi)) > 1e-6f) {
            b.body->SetTransform(toB2(pose.p), pose.angle);
            b.body->SetAwake(true);
        }
        glm::vec3 s = b.obj->lossyScale();
        if (s.x != b.scale.x || s.y != b.scale.y) {
            b.scale = {s.x, s.y};
            for (ColliderRec* c : b.colliders)
                markPending(*c);
        }
    }

    // ---- colliders ----
    void destroyFixtures(ColliderRec& c) {
        if (b2Body* h = c.host())
            for (b2Fixture* f : c.fixtures)
                h->DestroyFixture(f);
        c.fixtures.clear();
        if (c.owner) c.owner->massDirty = true;
    }

    void detach(ColliderRec& c) {
        destroyFixtures(c);
        if (c.owner) {
            auto& v = c.owner->colliders;
            v.erase(std::remove(v.begin(), v.end(), &c), v.end());
            c.owner = nullptr;
        }
        if (c.implicitHost) {
            world.DestroyBody(c.implicitHost);
            c.implicitHost = nullptr;
        }
    }

    void removeCollider(ColliderRec& c) {
        detach(c);
        if (c.pending)
            pendingList.erase(std::remove(pendingList.begin(), pendingList.end(), &c),
                              pendingList.end());
        c.comp->rec_ = nullptr;
        std::size_t i = c.index;
        std::swap(colliders[i], colliders.back());
        colliders[i]->index = i;
        colliders.pop_back();
    }

    void rebuild(ColliderRec& c, const Affine2& a) {
        destroyFixtures(c);
        b2Body* host = c.host();
        if (!host) return;
        ShapeSet shapes;
        std::string why;
        if (!buildShapes(*c.comp, a, shapes, why)) {
            if (!c.warned)
                engine.log().error("2D collider " + c.comp->typeName() + " on \"" + c.obj->path() +
                                   "\" takes no part: " + why);
            c.warned = true;
            c.multi = false;
            return;
        }
        c.warned = false;
        c.multi = shapes.count() > 1;
        c.layer = layerOf(*c.obj);
        auto mat = c.comp->material();
        c.material = mat.get();
        c.materialRevision = mat ? mat->revision() : 0;
        b2FixtureDef fd;
        fd.density = std::max(0.0f, c.comp->density());
        fd.friction = c.comp->friction();
        fd.restitution = c.comp->bounciness();
        fd.isSensor = c.comp->isTrigger();
        fd.userData.pointer = reinterpret_cast<std::uintptr_t>(&c);
        auto add = [&](const b2Shape& s) {
            fd.shape = &s;
            c.fixtures.push_back(host->CreateFixture(&fd));
        };
        for (auto& s : shapes.polygons)
            add(s);
        for (auto& s : shapes.circles)
            add(s);
        for (auto& s : shapes.edges)
            add(s);
        if (c.owner) c.owner->massDirty = true;
    }

    // Brings one collider up to date; `force` re-resolves its body and rebuilds its shape.
    void syncCollider(ColliderRec& c, bool force) {
        if (!c.active) return;
        BodyRec* owner = c.owner;
        const Object* stop = owner ? owner->obj : nullptr;
        std::uint64_t key = chainKey(c.obj, stop);
        if (force || key != c.key) {
            owner = findOwner(*c.obj);
            if (owner != c.owner || (!owner && !c.implicitHost)) {
                detach(c);
                force = true;
                c.owner = owner;
                if (owner) {
                    owner->colliders.push_back(&c);
                } else {
                    b2BodyDef def;
                    def.type = b2_staticBody;
                    c.implicitHost = world.CreateBody(&def);
                }
            }
            c.key = chainKey(c.obj, owner ? owner->obj : nullptr);
            b2Vec2 hostPos(0.0f, 0.0f);
            float hostAngle = 0.0f;
            if (owner) {
                // The object's pose, not the body's: the body may not have been teleported yet.
                Pose2 pose = worldPose(*owner->obj);
                if (finite(pose.p) && std::isfinite(pose.angle)) {
                    hostPos = toB2(pose.p);
                    hostAngle = pose.angle;
                } else {
                    hostPos = owner->body->GetPosition();
                    hostAngle = owner->body->GetAngle();
                }
            } else {
                Pose2 pose = worldPose(*c.obj);
                if (finite(pose.p) && std::isfinite(pose.angle)) {
                    hostPos = toB2(pose.p);
                    hostAngle = pose.angle;
                }
                b2Vec2 cur = c.implicitHost->GetPosition();
                if (cur.x != hostPos.x || cur.y != hostPos.y ||
                    c.implicitHost->GetAngle() != hostAngle)
                    c.implicitHost->SetTransform(hostPos, hostAngle);
            }
            Affine2 a = affineInto(*c.obj, hostPos, hostAngle);
            float v[6] = {a.c0.x, a.c0.y, a.c1.x, a.c1.y, a.t.x, a.t.y};
            bool same = true;
            for (int i = 0; i < 6; ++i)
                if (std::abs(v[i] - c.affine[i]) > 1e-6f) same = false;
            if (force || !same) {
                std::copy(v, v + 6, c.affine);
                rebuild(c, a);
                return;
            }
        }
        int layer = layerOf(*c.obj);
        if (layer != c.layer || refilterAll) {
            c.layer = layer;
            for (b2Fixture* fx : c.fixtures)
                fx->Refilter();
        }
        auto mat = c.comp->material_.get();
        if (mat != c.material || (mat && mat->revision() != c.materialRevision)) {
            c.material = mat;
            c.materialRevision = mat ? mat->revision() : 0;
            for (b2Fixture* fx : c.fixtures) {
                fx->SetFriction(c.comp->friction());
                fx->SetRestitution(c.comp->bounciness());
            }
        }
    }

    void flushPending() {
        // By index: the list is not expected to grow here, but a vector may move if it does.
        for (std::size_t i = 0; i < pendingList.size(); ++i) {
            ColliderRec* c = pendingList[i];
            c->pending = false;
            syncCollider(*c, true);
        }
        pendingList.clear();
        for (auto& b : bodies)
            if (b->massDirty) applyMass(*b);
    }

    void syncAll() {
        for (auto& b : bodies)
            syncBody(*b);
        flushPending();
        for (auto& c : colliders)
            syncCollider(*c, false);
        refilterAll = false;
        for (auto& b : bodies)
            if (b->massDirty) applyMass(*b);
    }

    void writeBack() {
        for (auto& bp : bodies) {
            BodyRec& b = *bp;
            if (!b.body || !b.body->IsEnabled() || b.body->GetType() == b2_staticBody ||
                !b.body->IsAwake())
                continue;
            b2Vec2 p = b.body->GetPosition();
            float angle = b.body->GetAngle();
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(angle)) {
                // Never let a broken body spread NaN into the scene: stop it where it was.
                glm::vec3 last = b.obj->position();
                b.body->SetTransform({last.x, last.y}, 0.0f);
                b.body->SetLinearVelocity({0.0f, 0.0f});
                b.body->SetAngularVelocity(0.0f);
                continue;
            }
            float z = b.obj->position().z;
            b.obj->setPosition({p.x, p.y, z});
            b.obj->setRotation(glm::angleAxis(angle, glm::vec3(0.0f, 0.0f, 1.0f)));
            b.key = chainKey(b.obj, nullptr);
        }
    }

    bool contains(const ColliderRec& c, b2Vec2 p) const {
        for (b2Fixture* f : c.fixtures)
            if (f->TestPoint(p)) return true;
        return false;
    }

    // A continuous body is swept against other moving bodies only in steps where it, or a body
    // that can reach it within the step, moves relative to the other far enough to pass half way
    // through the thinner of the two shapes; slower than that, the discrete contacts already keep
    // them apart. A resting stroke in a pile of particles would otherwise take a time-of-impact
    // solve per particle near it, several times a step. Static geometry is always swept.
    void updateSweeps(float dt) {
        sweptBodies = 0;
        // Where the continuous bodies are, and the largest motion of any other body that can
        // reach them within the step (drops falling far below do not widen every query).
        b2AABB reach;
        reach.lowerBound.SetZero();
        reach.upperBound.SetZero();
        bool anyContinuous = false;
        for (auto& bp : bodies) {
            b2Body* body = bp->body;
            if (!bp->comp->continuous_ || !body || !body->IsEnabled() ||
                body->GetType() != b2_dynamicBody)
                continue;
            for (const b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
                b2AABB box = f->GetAABB(0);
                const float m = motionBound(*f, dt) + b2_aabbExtension;
                box.lowerBound -= b2Vec2(m, m);
                box.upperBound += b2Vec2(m, m);
                if (anyContinuous)
                    reach.Combine(box);
                else
                    reach = box;
                anyContinuous = true;
            }
        }
        if (!anyContinuous) return;
        float fastest = 0.0f;
        for (auto& bp : bodies) {
            b2Body* body = bp->body;
            if (bp->comp->continuous_ || !body || !body->IsEnabled() ||
                body->GetType() != b2_dynamicBody || !body->IsAwake())
                continue;
            for (const b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
                const float m = motionBound(*f, dt);
                if (m <= fastest) continue;
                b2AABB box = f->GetAABB(0);
                box.lowerBound -= b2Vec2(m, m);
                box.upperBound += b2Vec2(m, m);
                if (b2TestOverlap(box, reach)) fastest = m;
            }
        }
        for (auto& bp : bodies) {
            b2Body* body = bp->body;
            if (!bp->comp->continuous_ || !body || !body->IsEnabled() ||
                body->GetType() != b2_dynamicBody)
                continue;
            bool sweep = false;
            for (const b2Fixture* f = body->GetFixtureList(); f && !sweep; f = f->GetNext())
                sweep = needsSweep(*f, fastest, dt);
            if (body->IsBullet() != sweep) body->SetBullet(sweep);
            sweptBodies += sweep ? 1 : 0;
        }
    }

    bool needsSweep(const b2Fixture& own, float fastest, float dt) {
        if (own.IsSensor()) return false;
        const float ownThin = thinness(*own.GetShape());
        const float ownMotion = motionBound(own, dt);
        // Nothing anywhere moves fast enough relative to this fixture.
        if (ownMotion + fastest <= kSweepShare * ownThin) return false;
        struct Cb : b2QueryCallback {
            const b2Fixture* own;
            float ownThin, dt;
            bool found = false;
            bool ReportFixture(b2Fixture* f) override {
                const b2Body* other = f->GetBody();
                if (other == own->GetBody() || f->IsSensor() ||
                    other->GetType() != b2_dynamicBody || other->IsBullet())
                    return true;
                if (relativeMotion(*own, *f, dt) >
                    kSweepShare * (ownThin + thinness(*f->GetShape())))
                    found = true;
                return !found;
            }
        } cb;
        cb.own = &own;
        cb.ownThin = ownThin;
        cb.dt = dt;
        b2AABB box = own.GetAABB(0);
        const float grow = ownMotion + fastest + b2_aabbExtension;
        box.lowerBound -= b2Vec2(grow, grow);
        box.upperBound += b2Vec2(grow, grow);
        world.QueryAABB(&cb, box);
        return cb.found;
    }

    void deliver() {
        if (events.empty()) return;
        delivering.swap(events);
        for (auto& ev : delivering) {
            deliverSide(ev, ev.a, ev.b, -ev.normal, ev.velB - ev.velA);
            deliverSide(ev, ev.b, ev.a, ev.normal, ev.velA - ev.velB);
        }
        delivering.clear();
    }

    void deliverSide(const ContactEvent& ev, const Ref<Collider2D>& ownRef,
                     const Ref<Collider2D>& otherRef, glm::vec2 normal, glm::vec2 relVel) {
        Collider2D* own = ownRef.get();
        if (!own || !otherRef.get()) return;
        Ref<Object> targets[2] = {Ref<Object>(&own->object()), {}};
        if (Body2D* b = own->attachedBody(); b && &b->object() != &own->object())
            targets[1] = Ref<Object>(&b->object());
        for (auto& target : targets) {
            for (std::size_t i = 0;; ++i) {
                Object* t = target.get();
                Collider2D* self = ownRef.get();
                Collider2D* other = otherRef.get();
                if (!t || !self || !other || i >= t->components().size()) break;
                Component& c = *t->components()[i];
                if (!c.isActiveAndEnabled()) continue;
                if (ev.trigger) {
                    engine.guarded(c, "trigger enter", [&] { c.onTriggerEnter(*other); });
                } else {
                    Collision2D col;
                    col.collider = other;
                    col.object = &other->object();
                    col.body = other->attachedBody();
                    col.ownCollider = self;
                    col.contactCount = ev.pointCount;
                    for (int k = 0; k < ev.pointCount; ++k)
                        col.contacts[static_cast<std::size_t>(k)] = {ev.points[k], normal};
                    col.relativeVelocity = relVel;
                    engine.guarded(c, "collision begin", [&] { c.onCollisionBegin(col); });
                }
            }
        }
    }
};

// ---- Physics2D ------------------------------------------------------------------------

Physics2D& Physics2D::install(Engine& engine) {
    if (auto* p = engine.findService<Physics2D>()) return *p;
    return engine.addService(std::make_unique<Physics2D>(engine));
}

Physics2D::Physics2D(Engine& engine)
    : engine_(engine), impl_(std::make_unique<Impl>(*this, engine)) {}

Physics2D::~Physics2D() = default;

glm::vec2 Physics2D::gravity() const {
    return toGlm(impl_->world.GetGravity());
}

void Physics2D::setGravity(glm::vec2 g) {
    if (!finite(g)) return;
    impl_->world.SetGravity(toB2(g));
    for (auto& b : impl_->bodies)
        if (b->body) b->body->SetAwake(true);
}

bool Physics2D::layersCollide(int a, int b) const {
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return (impl_->masks[a] & (1u << b)) != 0;
}

void Physics2D::setLayersCollide(int a, int b, bool collide) {
    impl_->setCollide(a, b, collide);
}

std::uint32_t Physics2D::defaultRaycastLayers() const {
    int i = engine_.project().layerIndex("Ignore Raycast");
    return i >= 0 && i < 32 ? kAllLayers & ~(1u << i) : kAllLayers;
}

std::uint32_t Physics2D::layerMask(std::initializer_list<std::string_view> names) const {
    std::uint32_t m = 0;
    for (auto n : names) {
        int i = engine_.project().layerIndex(n);
        if (i >= 0 && i < 32) m |= 1u << i;
    }
    return m;
}

void Physics2D::sync() {
    impl_->syncAll();
}

void Physics2D::onFixedStep(float dt) {
    if (!(dt > 0.0f) || !std::isfinite(dt)) return;
    using Clock = std::chrono::steady_clock;
    auto ms = [](Clock::time_point a, Clock::time_point b) {
        return std::chrono::duration<float, std::milli>(b - a).count();
    };
    const Clock::time_point t0 = Clock::now();
    impl_->syncAll();
    impl_->updateSweeps(dt);
    const Clock::time_point t1 = Clock::now();
    impl_->stepDt = dt;
    impl_->world.Step(dt, impl_->velocityIterations, impl_->positionIterations);
    for (b2Contact* c : impl_->toiMuted)
        c->SetEnabled(true);
    impl_->toiMuted.clear();
    const Clock::time_point t2 = Clock::now();
    impl_->writeBack();
    const Clock::time_point t3 = Clock::now();
    impl_->contactEvents = static_cast<int>(impl_->events.size());
    impl_->deliver();
    const Clock::time_point t4 = Clock::now();
    impl_->syncMs = ms(t0, t1);
    impl_->writeBackMs = ms(t2, t3);
    impl_->deliverMs = ms(t3, t4);
}

void Physics2D::onComponentDestroyed(Component& c) {
    if (auto* b = dynamic_cast<Body2D*>(&c); b && b->rec_) impl_->removeBody(*b->rec_);
    if (auto* col = dynamic_cast<Collider2D*>(&c); col && col->rec_)
        impl_->removeCollider(*col->rec_);
}

std::optional<RayHit2D> Physics2D::raycast(glm::vec2 origin, glm::vec2 direction, float distance,
                                           std::uint32_t layerMask) {
    if (!finite(origin) || !finite(direction) || !std::isfinite(distance) || distance <= 0.0f)
        return std::nullopt;
    float len = glm::length(direction);
    if (!(len > 1e-12f) || !std::isfinite(len)) return std::nullopt;
    distance = std::min(distance, kMaxRayLength);
    glm::vec2 d = direction / len;
    b2Vec2 p1 = toB2(origin), p2 = toB2(origin + d * distance);
    if ((p2 - p1).LengthSquared() <= 0.0f) return std::nullopt;
    impl_->syncAll();

    struct Cb : b2RayCastCallback {
        Impl* impl;
        b2Vec2 start;
        std::uint32_t mask;
        ColliderRec* best = nullptr;
        b2Vec2 point, normal;
        float fraction = 2.0f;
        float ReportFixture(b2Fixture* f, const b2Vec2& p, const b2Vec2& n, float fr) override {
            ColliderRec* r = recOf(f);
            if (!r || !(mask & (1u << r->layer))) return -1.0f;
            if (impl->contains(*r, start)) return -1.0f;
            if (fr < fraction) {
                best = r;
                point = p;
                normal = n;
                fraction = fr;
            }
            return fr;
        }
    } cb;
    cb.impl = impl_.get();
    cb.start = p1;
    cb.mask = layerMask;
    impl_->world.RayCast(&cb, p1, p2);
    if (!cb.best) return std::nullopt;
    RayHit2D hit;
    hit.collider = cb.best->comp;
    hit.object = &cb.best->comp->object();
    hit.point = toGlm(cb.point);
    hit.normal = toGlm(cb.normal);
    hit.fraction = cb.fraction;
    hit.distance = cb.fraction * distance;
    return hit;
}

Collider2D* Physics2D::overlapPoint(glm::vec2 point, std::uint32_t layerMask) {
    if (!finite(point)) return nullptr;
    impl_->syncAll();
    struct Cb : b2QueryCallback {
        b2Vec2 p;
        std::uint32_t mask;
        Collider2D* found = nullptr;
        bool ReportFixture(b2Fixture* f) override {
            ColliderRec* r = recOf(f);
            if (!r || !(mask & (1u << r->layer)) || !f->TestPoint(p)) return true;
            found = r->comp;
            return false;
        }
    } cb;
    cb.p = toB2(point);
    cb.mask = layerMask;
    b2AABB box;
    box.lowerBound = cb.p - b2Vec2(1e-4f, 1e-4f);
    box.upperBound = cb.p + b2Vec2(1e-4f, 1e-4f);
    impl_->world.QueryAABB(&cb, box);
    return cb.found;
}

std::vector<Collider2D*> Physics2D::overlapCircleAll(glm::vec2 center, float radius,
                                                     std::uint32_t layerMask) {
    std::vector<Collider2D*> out;
    if (!finite(center) || !std::isfinite(radius) || radius <= 0.0f) return out;
    impl_->syncAll();
    struct Cb : b2QueryCallback {
        b2CircleShape circle;
        std::uint32_t mask;
        std::vector<Collider2D*>* out;
        bool ReportFixture(b2Fixture* f) override {
            ColliderRec* r = recOf(f);
            if (!r || !(mask & (1u << r->layer))) return true;
            if (std::find(out->begin(), out->end(), r->comp) != out->end()) return true;
            b2Transform identity;
            identity.SetIdentity();
            for (int32 i = 0; i < f->GetShape()->GetChildCount(); ++i)
                if (b2TestOverlap(&circle, 0, f->GetShape(), i, identity,
                                  f->GetBody()->GetTransform())) {
                    out->push_back(r->comp);
                    break;
                }
            return true;
        }
    } cb;
    cb.circle.m_p = toB2(center);
    cb.circle.m_radius = radius;
    cb.mask = layerMask;
    cb.out = &out;
    b2AABB box;
    box.lowerBound = toB2(center - glm::vec2(radius));
    box.upperBound = toB2(center + glm::vec2(radius));
    impl_->world.QueryAABB(&cb, box);
    return out;
}

Collider2D* Physics2D::overlapCircle(glm::vec2 center, float radius, std::uint32_t layerMask) {
    auto all = overlapCircleAll(center, radius, layerMask);
    return all.empty() ? nullptr : all.front();
}

Physics2DStats Physics2D::stats() const {
    Physics2DStats s;
    const b2World& w = impl_->world;
    s.bodyCount = w.GetBodyCount();
    for (const b2Body* b = w.GetBodyList(); b; b = b->GetNext())
        if (b->IsAwake() && b->GetType() != b2_staticBody) ++s.awakeBodyCount;
    s.colliderCount = static_cast<int>(impl_->colliders.size());
    s.contactCount = w.GetContactCount();
    for (const b2Contact* c = w.GetContactList(); c; c = c->GetNext())
        if (c->IsTouching()) ++s.touchingContactCount;
    const b2Profile& p = w.GetProfile();
    s.stepMs = p.step;
    s.collideMs = p.collide;
    s.solveMs = p.solve;
    s.solveToiMs = p.solveTOI;
    s.broadphaseMs = p.broadphase;
    s.syncMs = impl_->syncMs;
    s.writeBackMs = impl_->writeBackMs;
    s.deliverMs = impl_->deliverMs;
    s.contactEvents = impl_->contactEvents;
    s.sweptBodies = impl_->sweptBodies;
    return s;
}

// ---- PhysicsMaterial2D ----------------------------------------------------------------

std::shared_ptr<PhysicsMaterial2D> PhysicsMaterial2D::load(Engine& engine, std::string_view path) {
    auto& cache = Physics2D::install(engine).impl_->materials;
    if (auto it = cache.find(path); it != cache.end()) return it->second;
    const nlohmann::json* j = engine.resources().loadJson(path);
    std::string file =
        (engine.resources().root() / std::filesystem::u8path(std::string(path) + ".json")).string();
    if (!j) throw MissingObjectError("no physics material \"" + std::string(path) + "\"");
    if (!j->is_object() || !j->contains("kind") || (*j)["kind"] != "physicsMaterial2D")
        throw DataError(file, "/", "expected a resource of kind \"physicsMaterial2D\"");
    PhysicsMaterial2D m = fromJson(*j, file, "/");
    auto shared =
        std::make_shared<PhysicsMaterial2D>(m.friction(), m.bounciness(), std::string(path));
    cache.emplace(std::string(path), shared);
    return shared;
}

// ---- Body2D ---------------------------------------------------------------------------

namespace {
bool containsPoint(const detail::ColliderRec& r, glm::vec2 p) {
    for (b2Fixture* f : r.fixtures)
        if (f->TestPoint(toB2(p))) return true;
    return false;
}

b2Body* liveBody(detail::BodyRec* r) {
    return r && r->body && r->body->IsEnabled() ? r->body : nullptr;
}
}  // namespace

Body2D::~Body2D() = default;

void Body2D::onEnable() {
    auto& impl = *Physics2D::install(engine()).impl_;
    if (!rec_) {
        impl.createBody(*this);
    } else if (rec_->body) {
        rec_->body->SetEnabled(true);
        rec_->key = 0;  // re-read the placement at the next sync
        impl.syncBody(*rec_);
        rec_->body->SetLinearVelocity(toB2(velocity_));
        rec_->body->SetAngularVelocity(angularVelocity_ * kPi / 180.0f);
    }
    if (pendingForce_ != glm::vec2(0.0f) || pendingTorque_ != 0.0f) {
        rec_->body->ApplyForceToCenter(toB2(pendingForce_), true);
        rec_->body->ApplyTorque(pendingTorque_, true);
        pendingForce_ = glm::vec2(0.0f);
        pendingTorque_ = 0.0f;
    }
    impl.markSubtree(object());
}

void Body2D::onDisable() {
    if (!rec_ || !rec_->body) return;
    velocity_ = toGlm(rec_->body->GetLinearVelocity());
    angularVelocity_ = rec_->body->GetAngularVelocity() * 180.0f / kPi;
    rec_->body->SetEnabled(false);
}

void Body2D::onDestroy() {
    if (!rec_) return;
    if (auto* p = engine().findService<Physics2D>()) p->impl_->removeBody(*rec_);
}

void Body2D::setBodyType(BodyType2D t) {
    type_ = t;
    if (!rec_ || !rec_->body) return;
    if (rec_->body->GetType() != toB2(t)) {
        rec_->body->SetType(toB2(t));
        rec_->body->SetBullet(continuous_);
    }
    Physics2D::install(engine()).impl_->applyMass(*rec_);
    rec_->body->SetAwake(true);
}

float Body2D::mass() const {
    if (rec_ && rec_->body && type_ == BodyType2D::Dynamic) {
        Physics2D::install(engine()).impl_->flushPending();
        return rec_->body->GetMass();
    }
    return mass_;
}

void Body2D::setMass(float m) {
    if (!std::isfinite(m) || m <= 0.0f) return;
    mass_ = m;
    if (rec_ && !autoMass_) Physics2D::install(engine()).impl_->applyMass(*rec_);
}

void Body2D::setAutoMass(bool a) {
    autoMass_ = a;
    if (rec_) Physics2D::install(engine()).impl_->applyMass(*rec_);
}

void Body2D::setGravityScale(float g) {
    if (!std::isfinite(g)) return;
    gravityScale_ = g;
    if (rec_ && rec_->body) {
        rec_->body->SetGravityScale(g);
        rec_->body->SetAwake(true);
    }
}

void Body2D::setContinuous(bool c) {
    continuous_ = c;
    if (rec_ && rec_->body) rec_->body->SetBullet(c);
}

void Body2D::setFreezeRotation(bool f) {
    freezeRotation_ = f;
    if (rec_ && rec_->body) {
        rec_->body->SetFixedRotation(f);
        if (!autoMass_) Physics2D::install(engine()).impl_->applyMass(*rec_);
    }
}

void Body2D::setLinearDamping(float d) {
    if (!std::isfinite(d) || d < 0.0f) return;
    linearDamping_ = d;
    if (rec_ && rec_->body) rec_->body->SetLinearDamping(d);
}

void Body2D::setAngularDamping(float d) {
    if (!std::isfinite(d) || d < 0.0f) return;
    angularDamping_ = d;
    if (rec_ && rec_->body) rec_->body->SetAngularDamping(d);
}

glm::vec2 Body2D::velocity() const {
    if (b2Body* b = liveBody(rec_)) return toGlm(b->GetLinearVelocity());
    return velocity_;
}

void Body2D::setVelocity(glm::vec2 v) {
    if (!finite(v)) return;
    velocity_ = v;
    if (rec_ && rec_->body) {
        rec_->body->SetLinearVelocity(toB2(v));
        if (v != glm::vec2(0.0f)) rec_->body->SetAwake(true);
    }
}

float Body2D::angularVelocity() const {
    if (b2Body* b = liveBody(rec_)) return b->GetAngularVelocity() * 180.0f / kPi;
    return angularVelocity_;
}

void Body2D::setAngularVelocity(float d) {
    if (!std::isfinite(d)) return;
    angularVelocity_ = d;
    if (rec_ && rec_->body) rec_->body->SetAngularVelocity(d * kPi / 180.0f);
}

void Body2D::addForce(glm::vec2 f) {
    if (!finite(f)) return;
    if (b2Body* b = liveBody(rec_))
        b->ApplyForceToCenter(toB2(f), true);
    else
        pendingForce_ += f;
}

void Body2D::addImpulse(glm::vec2 i) {
    if (!finite(i)) return;
    if (b2Body* b = liveBody(rec_))
        b->ApplyLinearImpulseToCenter(toB2(i), true);
    else if (type_ == BodyType2D::Dynamic)
        velocity_ += i / mass_;
}

void Body2D::addTorque(float t) {
    if (!std::isfinite(t)) return;
    if (b2Body* b = liveBody(rec_))
        b->ApplyTorque(t, true);
    else
        pendingTorque_ += t;
}

glm::vec2 Body2D::position() const {
    if (rec_ && rec_->body) return toGlm(rec_->body->GetPosition());
    glm::vec3 p = object().position();
    return {p.x, p.y};
}

glm::vec2 Body2D::worldCenterOfMass() const {
    if (rec_ && rec_->body) {
        Physics2D::install(engine()).impl_->flushPending();
        return toGlm(rec_->body->GetWorldCenter());
    }
    return position();
}

bool Body2D::isAwake() const {
    b2Body* b = liveBody(rec_);
    return b && b->IsAwake();
}

void Body2D::wakeUp() {
    if (b2Body* b = liveBody(rec_)) b->SetAwake(true);
}

bool Body2D::simulated() const {
    return liveBody(rec_) != nullptr;
}

// ---- Collider2D -----------------------------------------------------------------------

Collider2D::~Collider2D() = default;

void Collider2D::onEnable() {
    auto& impl = *Physics2D::install(engine()).impl_;
    if (!rec_) {
        auto rec = std::make_unique<ColliderRec>();
        rec->comp = this;
        rec->obj = &object();
        rec->index = impl.colliders.size();
        rec_ = rec.get();
        impl.colliders.push_back(std::move(rec));
    }
    rec_->active = true;
    impl.markPending(*rec_);
}

void Collider2D::onDisable() {
    if (!rec_) return;
    if (auto* p = engine().findService<Physics2D>()) p->impl_->detach(*rec_);
    rec_->active = false;
}

void Collider2D::onDestroy() {
    if (!rec_) return;
    if (auto* p = engine().findService<Physics2D>()) p->impl_->removeCollider(*rec_);
}

void Collider2D::shapeChanged() {
    if (rec_ && rec_->active)
        if (auto* p = engine().findService<Physics2D>()) p->impl_->markPending(*rec_);
}

void Collider2D::setTrigger(bool t) {
    if (trigger_ == t) return;
    trigger_ = t;
    shapeChanged();
}

void Collider2D::setOffset(glm::vec2 o) {
    if (!finite(o)) return;
    offset_ = o;
    shapeChanged();
}

void Collider2D::setDensity(float d) {
    if (!std::isfinite(d) || d < 0.0f) return;
    density_ = d;
    shapeChanged();
}

void Collider2D::setMaterial(std::shared_ptr<PhysicsMaterial2D> m) {
    material_ = std::move(m);
}

float Collider2D::friction() const {
    return material_ ? material_->friction() : PhysicsMaterial2D::kDefaultFriction;
}

float Collider2D::bounciness() const {
    return material_ ? material_->bounciness() : 0.0f;
}

Body2D* Collider2D::attachedBody() const {
    for (const Object* p = &object(); p; p = p->parent())
        for (auto& c : p->components())
            if (auto* b = dynamic_cast<Body2D*>(c.get()); b && b->rec_ && !b->destroyed()) return b;
    return nullptr;
}

bool Collider2D::overlapsPoint(glm::vec2 worldPoint) const {
    if (!rec_ || !rec_->active || !finite(worldPoint)) return false;
    if (auto* p = engine().findService<Physics2D>()) p->sync();
    return rec_ && containsPoint(*rec_, worldPoint);
}

void BoxShape2D::setSize(glm::vec2 s) {
    if (!finite(s)) return;
    size_ = s;
    shapeChanged();
}

void CircleShape2D::setRadius(float r) {
    if (!std::isfinite(r)) return;
    radius_ = r;
    shapeChanged();
}

void CapsuleShape2D::setSize(glm::vec2 s) {
    if (!finite(s)) return;
    size_ = s;
    shapeChanged();
}

void CapsuleShape2D::setDirection(CapsuleDirection2D d) {
    direction_ = d;
    shapeChanged();
}

void PolygonShape2D::setPoints(std::vector<glm::vec2> p) {
    points_ = std::move(p);
    shapeChanged();
}

void EdgeShape2D::setPoints(std::vector<glm::vec2> p) {
    points_ = std::move(p);
    shapeChanged();
}

void EdgeShape2D::setLoop(bool l) {
    loop_ = l;
    shapeChanged();
}

}  // namespace eng
