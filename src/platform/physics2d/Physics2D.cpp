/*
 * Keeps a Box2D world matched to the scene's bodies and colliders and carries the simulated poses
 * back. A fixed step pulls in scene changes, chooses the swept bodies, steps the world, writes
 * poses to the objects and then delivers the recorded contacts, in that order. Ray and overlap
 * queries also synchronise first, so they see objects moved since the last step. Changes are
 * noticed by comparing placement hashes, or queued on pendingList when a collider must be rebuilt.
 * Body masses are marked dirty by fixture changes and summed once after the rebuilds.
 */
#include "platform/physics2d/Physics2D.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <glm/gtc/constants.hpp>

#include "platform/core/Assert.h"
#include "platform/core/ValueChecks.h"
#include "platform/physics2d/Physics2DLimits.h"

#include "platform/physics2d/Physics2DImpl.h"

namespace eng {

using detail::BodyRec;
using detail::ColliderRec;
using namespace physics2d;

namespace {

constexpr float kMaxRayLength = 1.0e6f;

// Hashes the address and placement revision of the object and its ancestors, up to but not
// including `stop`, so a move or a new parent anywhere along the chain changes the key. With the
// host body's object as `stop`, the host's own motion leaves the key alone; with null the chain
// runs to the root.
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
    // The angle is that of the turned x axis seen in the plane: a quarter turn gives (0,1) and so
    // pi/2. An axis pointing along z has no direction there and gives zero.
    float a = (std::abs(x.x) + std::abs(x.y) > 1e-6f) ? std::atan2(x.y, x.x) : 0.0f;
    return {{p.x, p.y}, a};
}

// Whether a body may be put there: Box2D keeps no useful precision far out.
bool placeable(const Pose2& pose) {
    return finite(pose.p) && std::isfinite(pose.angle) &&
           checks::coordinatesWithin(pose.p, kMaxWorldCoordinate);
}

// Drops z, takes positions relative to the host and turns them back by its angle. With the host at
// (5,0) turned 90 degrees, an object at (5,2) differs by (0,2), which becomes (2,0) in the host's
// frame. Scale stays in the columns, since a Box2D body has none.
Affine2 affineInto(const Object& o, b2Vec2 hostPos, float hostAngle) {
    glm::mat4 m = o.localToWorld();
    float c = std::cos(-hostAngle), s = std::sin(-hostAngle);
    auto rot = [&](glm::vec2 v) { return glm::vec2(c * v.x - s * v.y, s * v.x + c * v.y); };
    return {rot({m[0].x, m[0].y}), rot({m[1].x, m[1].y}),
            rot(glm::vec2(m[3].x, m[3].y) - toGlm(hostPos))};
}

}  // namespace

Physics2D::Impl::Impl(Physics2D& s, Engine& e) : self(s), engine(e) {
    // All layers collide by default. This must precede readSettings, which clears the bits of
    // ignored pairs.
    std::fill(std::begin(masks), std::end(masks), kAllLayers);
    world.SetContactListener(this);
    world.SetContactFilter(this);
    world.SetAllowSleeping(true);
    world.SetContinuousPhysics(true);
    events.reserve(1024);
    delivering.reserve(1024);
    readSettings();
}

Physics2D::Impl::~Impl() {
    // The world must not call back into a listener that is being torn down. Components can outlive
    // these records, so their rec_ pointers are cleared below.
    world.SetContactListener(nullptr);
    world.SetContactFilter(nullptr);
    for (auto& b : bodies)
        b->comp->rec_ = nullptr;
    for (auto& c : colliders)
        c->comp->rec_ = nullptr;
}

// `place` continues the key path, so ".ignore[2]" is logged as "physics2d.ignore[2]".
void Physics2D::Impl::settingsError(const std::string& place, const std::string& what) {
    engine.log().error((engine.assetsDir() / "project.json").string() + ": physics2d" + place +
                       ": " + what);
}

// A missing key silently keeps the current value. A bad one is logged and skipped, so the
// remaining settings still apply.
void Physics2D::Impl::readSettings() {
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
            checks::inRange(g[0].get<float>(), -kMaxGravity, kMaxGravity) &&
            checks::inRange(g[1].get<float>(), -kMaxGravity, kMaxGravity))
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
            // A negative index means the project has no layer of that name.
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

// Sets both directions, which keeps the masks symmetric: setCollide(0, 3, false) clears bit 3 of
// masks[0] and bit 0 of masks[3]. Indices outside 0..31 are ignored, as they would shift or index
// out of range.
void Physics2D::Impl::setCollide(int a, int b, bool c) {
    if (a < 0 || a > 31 || b < 0 || b > 31) return;
    if (c) {
        masks[a] |= 1u << b;
        masks[b] |= 1u << a;
    } else {
        masks[a] &= ~(1u << b);
        masks[b] &= ~(1u << a);
    }
    // Contacts that already exist are not tested again by themselves, so the next syncAll
    // refilters the fixtures of active colliders.
    refilterAll = true;
}

int Physics2D::Impl::layerOf(const Object& o) {
    int l = o.layer();
    // An invalid layer counts as layer 0, so the result can always be used as an index and a
    // shift.
    return l >= 0 && l < 32 ? l : 0;
}

// Layers are filtered here with 32-bit masks (Box2D's own filter has 16 bits).
bool Physics2D::Impl::ShouldCollide(b2Fixture* fa, b2Fixture* fb) {
    ColliderRec* ra = recOf(fa);
    ColliderRec* rb = recOf(fb);
    if (!ra || !rb) return true;
    // One lookup is enough because setCollide writes both masks.
    return (masks[ra->layer] & (1u << rb->layer)) != 0;
}

// The flag keeps a collider from being queued twice, however many changes reach it before the
// flush.
void Physics2D::Impl::markPending(ColliderRec& c) {
    if (c.pending) return;
    c.pending = true;
    pendingList.push_back(&c);
}

// Walks the whole subtree, since an object's change can alter the placement or the host of
// colliders far below it. Colliders without a record are passed over.
void Physics2D::Impl::markSubtree(Object& o) {
    for (auto& c : o.components())
        if (auto* col = dynamic_cast<Collider2D*>(c.get()); col && col->rec_)
            markPending(*col->rec_);
    for (Object* k : o.children())
        markSubtree(*k);
}

// Box2D never sums a body's mass itself: the fixtures carry no density (so that adding or
// removing one costs no recomputation over all of them, and Box2D's own check cannot fail), and
// this sums the colliders' densities the way b2Body::ResetMassData does, then hands the result
// over. A shape far from its body's origin with a tiny inertia of its own would make Box2D's
// float subtraction of the offset's share reach zero and trip its assert: there the inertia
// about the centre of mass is kept at a safe minimum instead.
void Physics2D::Impl::applyMass(BodyRec& b) {
    // Cleared before the type check, so a body that is not dynamic is not looked at again each
    // step.
    b.massDirty = false;
    Body2D& comp = *b.comp;
    if (!b.body || b.body->GetType() != b2_dynamicBody) return;
    ++massComputations;
    float mass = 0.0f, inertia = 0.0f;
    b2Vec2 center = b2Vec2_zero;
    for (b2Fixture* f = b.body->GetFixtureList(); f; f = f->GetNext()) {
        const ColliderRec* r = recOf(f);
        const float density = r ? std::max(0.0f, r->comp->density()) : 0.0f;
        if (density == 0.0f) continue;
        b2MassData part;
        f->GetShape()->ComputeMass(&part, density);
        mass += part.mass;
        // Weighted by mass here and divided by the total below. part.I is about the body's origin,
        // so the parts' inertias can simply be added.
        center += part.mass * part.center;
        inertia += part.I;
    }
    // Written as a negation so that a NaN mass also takes this branch.
    if (!(mass > 0.0f)) {
        // Nothing with mass: Box2D's own reset gives such a body its usual state.
        b.body->ResetMassData();
        if (comp.autoMass_) return;
    } else {
        center *= 1.0f / mass;
    }
    const bool turns = !comp.freezeRotation_;
    float cc = b2Dot(center, center);
    // The inertia about the centre of mass, as Box2D would keep it.
    float icm = inertia > 0.0f && turns ? inertia - mass * cc : 0.0f;
    b2MassData md;
    if (comp.autoMass_) {
        md.mass = mass;
        md.center = center;
        md.I = inertia;
        // Here the subtraction has lost nearly all its digits. The inertia is summed again in
        // double, each part giving its own share plus that of its distance from the common centre,
        // and is held to at least a thousandth of the offset's share.
        if (turns && inertia > 0.0f && !(icm > 1e-5f * mass * cc)) {
            double exact = 0.0;
            for (b2Fixture* f = b.body->GetFixtureList(); f; f = f->GetNext()) {
                const ColliderRec* r = recOf(f);
                const float density = r ? std::max(0.0f, r->comp->density()) : 0.0f;
                if (density == 0.0f) continue;
                b2MassData part;
                f->GetShape()->ComputeMass(&part, density);
                const b2Vec2 d = part.center - center;
                exact += double(part.I) - double(part.mass) * b2Dot(part.center, part.center) +
                         double(part.mass) * b2Dot(d, d);
            }
            md.I = mass * cc + float(std::max(exact, 1e-3 * double(mass) * cc));
        }
        b.body->SetMassData(&md);
        return;
    }
    float m = comp.mass_;
    if (b.body->GetFixtureList() && mass > 0.0f) {
        md.I = icm + mass * cc;  // what b2Body::GetMassData would give
        // A set mass scales the inertia of the shapes: if they sum to mass 2 with 0.5 about the
        // centre, a mass of 6 gives 1.5.
        icm = (md.I - mass * cc) * (m / mass);
    } else {
        // Without shapes that have mass, the body balances on its origin and gets only the minimum
        // inertia below.
        center.SetZero();
        cc = 0.0f;
        icm = 0.0f;
    }
    // Keep the inertia safely positive: Box2D asserts on a non-positive one.
    icm = std::max(icm, m * std::max(1e-4f, 1e-3f * cc));
    md.mass = m;
    md.center = center;
    // SetMassData expects the inertia about the body's origin and subtracts the offset's share
    // itself, so that share is added back.
    md.I = icm + m * cc;
    b.body->SetMassData(&md);
}

// Creates the Box2D body from the component's stored settings and the object's world pose. A
// position that cannot be used is logged and replaced by the origin, so the component still gets a
// body.
void Physics2D::Impl::createBody(Body2D& comp) {
    auto rec = std::make_unique<BodyRec>();
    rec->comp = &comp;
    rec->obj = &comp.object();
    Pose2 pose = worldPose(*rec->obj);
    if (!placeable(pose)) {
        engine.log().error("2D body on \"" + rec->obj->path() +
                           "\": its position is not a finite number within 1000000 units of the "
                           "origin; placed at the origin");
        pose = {{0.0f, 0.0f}, 0.0f};
    }
    b2BodyDef def;
    def.type = toB2(comp.type_);
    def.position = toB2(pose.p);
    def.angle = pose.angle;
    def.linearVelocity = toB2(comp.velocity_);
    def.angularVelocity = glm::radians(comp.angularVelocity_);
    def.gravityScale = comp.gravityScale_;
    // Only the starting value: updateSweeps decides it again before each step for enabled dynamic
    // bodies that have fixtures.
    def.bullet = comp.continuous_;
    def.fixedRotation = comp.freezeRotation_;
    def.linearDamping = comp.linearDamping_;
    def.angularDamping = comp.angularDamping_;
    rec->body = world.CreateBody(&def);
    // Storing the key now keeps the next syncBody from taking the starting pose for a move.
    rec->key = chainKey(rec->obj, nullptr);
    glm::vec3 s = rec->obj->lossyScale();
    rec->scale = {s.x, s.y};
    // The record's own position in the vector, which lets removeBody work without a search.
    rec->index = bodies.size();
    comp.rec_ = rec.get();
    // Summed before the next step or query, once the colliders have joined.
    rec->massDirty = true;
    bodies.push_back(std::move(rec));
}

void Physics2D::Impl::removeBody(BodyRec& b) {
    // The fixtures go while the owner is still set, because destroyFixtures marks its mass through
    // it, and before DestroyBody, which would free them and leave the collider with dangling
    // pointers. The colliders are queued so that the next flush finds them another host.
    for (ColliderRec* c : b.colliders) {
        destroyFixtures(*c);
        c->owner = nullptr;
        markPending(*c);
    }
    b.colliders.clear();
    if (b.body) world.DestroyBody(b.body);
    b.body = nullptr;
    b.comp->rec_ = nullptr;
    // The index is copied first, because `b` itself is freed by pop_back. The last record takes
    // its place, so the order of bodies is not kept.
    std::size_t i = b.index;
    std::swap(bodies[i], bodies.back());
    bodies[i]->index = i;
    bodies.pop_back();
}

void Physics2D::Impl::syncBody(BodyRec& b) {
    // A disabled body returns before its key is updated, so a move made meanwhile is noticed once
    // it is enabled.
    if (!b.body || !b.body->IsEnabled()) return;
    std::uint64_t key = chainKey(b.obj, nullptr);
    if (key == b.key) return;
    // Stored before the position is checked, so a bad position is logged once per move and not at
    // every sync.
    b.key = key;
    Pose2 pose = worldPose(*b.obj);
    if (!placeable(pose)) {
        engine.log().error("2D body on \"" + b.obj->path() +
                           "\" was moved to a position that is not a finite number within "
                           "1000000 units of the origin; ignored");
        return;
    }
    b2Vec2 cur = b.body->GetPosition();
    // Box2D's angle keeps growing with full turns while the object's stays within pi, so the
    // difference is taken modulo a turn: 2 pi + 0.1 against 0.1 counts as equal.
    if (std::abs(cur.x - pose.p.x) > 1e-6f || std::abs(cur.y - pose.p.y) > 1e-6f ||
        std::abs(std::remainder(b.body->GetAngle() - pose.angle, glm::two_pi<float>())) > 1e-6f) {
        b.body->SetTransform(toB2(pose.p), pose.angle);
        // SetTransform does not wake a body, and a sleeping one would hang where it was put.
        b.body->SetAwake(true);
    }
    glm::vec3 s = b.obj->lossyScale();
    // Scale is baked into the shapes, so a change means rebuilding every collider on the body.
    if (s.x != b.scale.x || s.y != b.scale.y) {
        b.scale = {s.x, s.y};
        for (ColliderRec* c : b.colliders)
            markPending(*c);
    }
}

// ---- colliders ----
void Physics2D::Impl::destroyFixtures(ColliderRec& c) {
    // Each DestroyFixture ends the fixture's touching contacts, so EndContact runs from here.
    if (b2Body* h = c.host())
        for (b2Fixture* f : c.fixtures)
            h->DestroyFixture(f);
    c.fixtures.clear();
    if (c.owner) c.owner->massDirty = true;
}

void Physics2D::Impl::detach(ColliderRec& c) {
    // Fixtures go first: this needs the host, and destroying the implicit body would free them
    // while the list still points at them.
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

void Physics2D::Impl::removeCollider(ColliderRec& c) {
    detach(c);
    // A freed record left in the queue would be followed by the next flush.
    if (c.pending)
        pendingList.erase(std::remove(pendingList.begin(), pendingList.end(), &c),
                          pendingList.end());
    c.comp->rec_ = nullptr;
    std::size_t i = c.index;
    // The last record fills the gap and takes over its index. `c` is freed by pop_back.
    std::swap(colliders[i], colliders.back());
    colliders[i]->index = i;
    colliders.pop_back();
}

void Physics2D::Impl::rebuild(ColliderRec& c, const Affine2& a) {
    // The old fixtures go even if the new shape is then refused, so a collider with bad parameters
    // has none. This must also come before `multi` changes: EndContact reads the old flag to undo
    // the counts made with it.
    destroyFixtures(c);
    b2Body* host = c.host();
    if (!host) return;
    ShapeSet shapes;
    std::string why;
    if (!buildShapes(*c.comp, a, shapes, why)) {
        // Logged once, then silent until a successful build clears the flag.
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
    fd.density = 0.0f;  // the mass is summed by applyMass
    fd.friction = c.comp->friction();
    fd.restitution = c.comp->bounciness();
    fd.isSensor = c.comp->isTrigger();
    // Lets callbacks and queries get from a fixture back to its collider's record.
    fd.userData.pointer = reinterpret_cast<std::uintptr_t>(&c);
    auto add = [&](const b2Shape& s) {
        // CreateFixture copies the shape, so pointing at one in the local set is enough.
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
void Physics2D::Impl::syncCollider(ColliderRec& c, bool force) {
    if (!c.active) return;
    BodyRec* owner = c.owner;
    // The chain stops at the owner, so a body moving with its colliders does not make them look
    // changed.
    const Object* stop = owner ? owner->obj : nullptr;
    std::uint64_t key = chainKey(c.obj, stop);
    if (force || key != c.key) {
        Body2D* body = c.comp->attachedBody();
        owner = body ? body->rec_ : nullptr;
        // True when the body has changed, or when a collider without a body has no host yet.
        if (owner != c.owner || (!owner && !c.implicitHost)) {
            detach(c);
            // The new host has no fixtures of this collider, so they must be built even if the
            // placement is the same.
            force = true;
            c.owner = owner;
            if (owner) {
                owner->colliders.push_back(&c);
            } else {
                b2BodyDef def;
                def.type = b2_staticBody;
                // A collider without a body gets a static body of its own, freed again by detach.
                c.implicitHost = world.CreateBody(&def);
            }
        }
        // Computed again because the chain now ends at a possibly different owner.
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
            // The implicit host follows the object, so moving a collider without a body only
            // shifts this body. The relative map stays the same and no shape is rebuilt.
            if (cur.x != hostPos.x || cur.y != hostPos.y || c.implicitHost->GetAngle() != hostAngle)
                c.implicitHost->SetTransform(hostPos, hostAngle);
        }
        Affine2 a = affineInto(*c.obj, hostPos, hostAngle);
        // The hash only says that something in the chain changed. These six numbers tell whether
        // the shape differs from the one last built, so a move that leaves it in place relative to
        // its host costs no rebuild.
        float v[6] = {a.c0.x, a.c0.y, a.c1.x, a.c1.y, a.t.x, a.t.y};
        bool same = true;
        for (int i = 0; i < 6; ++i)
            if (std::abs(v[i] - c.affine[i]) > 1e-6f) same = false;
        if (force || !same) {
            std::copy(v, v + 6, c.affine);
            rebuild(c, a);
            // rebuild has already read the layer and material, so the checks below are not needed.
            return;
        }
    }
    int layer = layerOf(*c.obj);
    if (layer != c.layer || refilterAll) {
        c.layer = layer;
        // Refilter makes Box2D ask ShouldCollide again for the contacts this fixture already has.
        for (b2Fixture* fx : c.fixtures)
            fx->Refilter();
    }
    auto mat = c.comp->material_.get();
    // Catches both another material and an edit to the same one. Friction and bounciness can be
    // set on existing fixtures without a rebuild.
    if (mat != c.material || (mat && mat->revision() != c.materialRevision)) {
        c.material = mat;
        c.materialRevision = mat ? mat->revision() : 0;
        for (b2Fixture* fx : c.fixtures) {
            fx->SetFriction(c.comp->friction());
            fx->SetRestitution(c.comp->bounciness());
        }
    }
}

void Physics2D::Impl::flushPending() {
    // By index: the list is not expected to grow here, but a vector may move if it does.
    for (std::size_t i = 0; i < pendingList.size(); ++i) {
        ColliderRec* c = pendingList[i];
        // Cleared before the sync, so the collider can be queued again from then on.
        c->pending = false;
        syncCollider(*c, true);
    }
    pendingList.clear();
    // After all rebuilds, so a body that gained many colliders is summed once.
    for (auto& b : bodies)
        if (b->massDirty) applyMass(*b);
}

// The order matters. Bodies come first, since a scale change queues their colliders; the flush
// rebuilds those; then every collider is checked for its own move, layer or material. The last
// loop sums masses made dirty by that check.
void Physics2D::Impl::syncAll() {
    for (auto& b : bodies)
        syncBody(*b);
    flushPending();
    for (auto& c : colliders)
        syncCollider(*c, false);
    // Cleared only after every collider has had the chance to refilter.
    refilterAll = false;
    for (auto& b : bodies)
        if (b->massDirty) applyMass(*b);
}

void Physics2D::Impl::writeBack() {
    for (auto& bp : bodies) {
        BodyRec& b = *bp;
        // Static and sleeping bodies have not moved, so their objects are left alone.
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
        // The simulation knows no depth, so the object keeps its z.
        float z = b.obj->position().z;
        b.obj->setPosition({p.x, p.y, z});
        b.obj->setRotation(glm::angleAxis(angle, glm::vec3(0.0f, 0.0f, 1.0f)));
        // Taken after the writes, so the next syncBody does not mistake them for a move from
        // outside.
        b.key = chainKey(b.obj, nullptr);
    }
}

// ---- Physics2D ------------------------------------------------------------------------

Physics2D& Physics2D::install(Engine& engine) {
    // Repeated calls share one service and so one world.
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
    ENG_ASSERT_OR_RETURN(checks::coordinatesWithin(g, kMaxGravity),
                         fmt::format("gravity ({}, {}) is out of range", g.x, g.y));
    impl_->world.SetGravity(toB2(g));
    // Sleeping bodies are not integrated and would ignore the new gravity until something touched
    // them.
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
    // A project without that layer gets every layer. With index 2, bit 2 is cleared.
    return i >= 0 && i < 32 ? kAllLayers & ~(1u << i) : kAllLayers;
}

std::uint32_t Physics2D::layerMask(std::initializer_list<std::string_view> names) const {
    std::uint32_t m = 0;
    for (auto n : names) {
        int i = engine_.project().layerIndex(n);
        // Names the project does not know add nothing, so a list of only such names gives 0, which
        // matches no collider. Layers 0 and 3 give 1 + 8 = 9.
        if (i >= 0 && i < 32) m |= 1u << i;
    }
    return m;
}

void Physics2D::sync() {
    impl_->syncAll();
}

void Physics2D::onFixedStep(float dt) {
    // The negated test also turns away a NaN, which would otherwise reach every body.
    if (!(dt > 0.0f) || !std::isfinite(dt)) return;
    using Clock = std::chrono::steady_clock;
    auto ms = [](Clock::time_point a, Clock::time_point b) {
        return std::chrono::duration<float, std::milli>(b - a).count();
    };
    const Clock::time_point t0 = Clock::now();
    // Must come before updateSweeps, which reads the fixtures' boxes and the bodies' velocities.
    impl_->syncAll();
    impl_->updateSweeps(dt);
    const Clock::time_point t1 = Clock::now();
    // PostSolve reads this during Step to judge how far a pair can still move.
    impl_->stepDt = dt;
    impl_->world.Step(dt, impl_->velocityIterations, impl_->positionIterations);
    // Contacts muted for the time-of-impact pass are restored at once, and the set is emptied
    // because it must not hold pointers to contacts that are destroyed later.
    for (b2Contact* c : impl_->toiMuted)
        c->SetEnabled(true);
    impl_->toiMuted.clear();
    const Clock::time_point t2 = Clock::now();
    impl_->writeBack();
    const Clock::time_point t3 = Clock::now();
    // Counted before deliver, which swaps the list away.
    impl_->contactEvents = static_cast<int>(impl_->events.size());
    // After the write-back, so handlers see objects at their new poses, and outside Step, when the
    // world is unlocked and they may create or destroy bodies.
    impl_->deliver();
    const Clock::time_point t4 = Clock::now();
    impl_->syncMs = ms(t0, t1);
    impl_->writeBackMs = ms(t2, t3);
    impl_->deliverMs = ms(t3, t4);
}

void Physics2D::onComponentDestroyed(Component& c) {
    // Removing a body queues its remaining colliders for a new host, while removing a collider
    // also takes it off the queue.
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
    // Far from the origin a short ray can round to nothing, and Box2D asserts on a ray of zero
    // length.
    if ((p2 - p1).LengthSquared() <= 0.0f) return std::nullopt;
    impl_->syncAll();

    struct Cb : b2RayCastCallback {
        b2Vec2 start;
        std::uint32_t mask;
        ColliderRec* best = nullptr;
        b2Vec2 point, normal;
        // Hit fractions lie in 0..1, so the first hit always replaces this.
        float fraction = 2.0f;
        float ReportFixture(b2Fixture* f, const b2Vec2& p, const b2Vec2& n, float fr) override {
            ColliderRec* r = recOf(f);
            // Returning -1 tells Box2D to ignore the fixture and carry on with the ray
            // unshortened.
            if (!r || !(mask & (1u << r->layer))) return -1.0f;
            // A ray that starts inside a collider passes out of it and reports what lies beyond.
            if (r->contains(start)) return -1.0f;
            if (fr < fraction) {
                best = r;
                point = p;
                normal = n;
                fraction = fr;
            }
            // Shortens the ray to this hit, so fixtures farther away are no longer reported.
            return fr;
        }
    } cb;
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
    // The direction was normalised, so a fraction of 0.25 on a ray of length 8 is a distance of 2.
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
            // The query only compares boxes, so the exact shape is tested here. Returning true
            // goes on to the next candidate.
            if (!r || !(mask & (1u << r->layer)) || !f->TestPoint(p)) return true;
            found = r->comp;
            // Ends the search at the first match. Where colliders overlap, which one is found
            // depends on the order of Box2D's tree.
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
            // A collider with several shapes is reported once per fixture, but must appear once in
            // the result.
            if (std::find(out->begin(), out->end(), r->comp) != out->end()) return true;
            b2Transform identity;
            // The circle is given in world coordinates, so it needs no transform of its own.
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
    // The first one found, which is not necessarily the nearest.
    return all.empty() ? nullptr : all.front();
}

void Physics2D::forEachColliderBounds(
    const std::function<void(const Collider2D&, const Body2D*, glm::vec2, glm::vec2)>& visit)
    const {
    for (const auto& c : impl_->colliders) {
        // Works on the state of the last sync, as nothing is synchronised here. Colliders that are
        // inactive or have no fixtures have no box and are not visited.
        if (!c->active || c->fixtures.empty()) continue;
        // Starts from a real box, because combining with a zeroed one would stretch the result to
        // the origin.
        b2AABB box = c->fixtures.front()->GetAABB(0);
        for (const b2Fixture* f : c->fixtures)
            for (int32 i = 0; i < f->GetShape()->GetChildCount(); ++i)
                box.Combine(f->GetAABB(i));
        visit(*c->comp, c->owner ? c->owner->comp : nullptr, toGlm(box.lowerBound),
              toGlm(box.upperBound));
    }
}

Physics2DStats Physics2D::stats() const {
    Physics2DStats s;
    const b2World& w = impl_->world;
    // Includes the static bodies made for colliders without a body, so it can exceed the number of
    // Body2D components.
    s.bodyCount = w.GetBodyCount();
    for (const b2Body* b = w.GetBodyList(); b; b = b->GetNext())
        if (b->IsAwake() && b->GetType() != b2_staticBody) ++s.awakeBodyCount;
    s.colliderCount = static_cast<int>(impl_->colliders.size());
    // Box2D keeps a contact as soon as two boxes overlap, so this can be larger than the touching
    // count.
    s.contactCount = w.GetContactCount();
    s.touchingContactCount = impl_->touching;
    // The timings describe the last step and do not add up over time.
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
    s.massComputations = impl_->massComputations;
    return s;
}

}  // namespace eng
