/*
 * Keeps a list of refs to drops and, on every fixed step, destroys those that LeftForGood() judges
 * unable to return. The judgement needs the level's box, which measureExtent() builds from the
 * camera and the colliders; it is cached between measurements, since it walks every collider.
 * While no box is known, no drop is removed.
 */
#include "level/LostDrops.h"

#include <algorithm>

#include "level/DynamicParticle.h"
#include "platform/physics2d/Physics2D.h"
#include "platform/render/Camera.h"

namespace {

// Widens the box to take in lo..hi; an empty optional takes them as they are, so no false origin
// point gets into the box.
void grow(std::optional<LevelExtent>& e, glm::vec2 lo, glm::vec2 hi) {
    if (!e) {
        e = LevelExtent{lo, hi};
        return;
    }
    e->min = glm::min(e->min, lo);
    e->max = glm::max(e->max, hi);
}

bool overlaps(const LevelExtent& e, glm::vec2 lo, glm::vec2 hi, float margin) {
    return lo.x <= e.max.x + margin && hi.x >= e.min.x - margin && lo.y <= e.max.y + margin &&
           hi.y >= e.min.y - margin;
}

}  // namespace

// One side is enough, and a speed or pull of zero counts as not coming back. With level.min.y at
// -5, a drop at y -7.5 moving at -3 under downward gravity is lost; the same drop moving at +1 is
// kept until it turns.
bool LostDrops::LeftForGood(const LevelExtent& level, glm::vec2 position, glm::vec2 velocity,
                            glm::vec2 pull) {
    // Per side: beyond it by the margin, and neither moving nor pulled back across it.
    if (position.y < level.min.y - kMargin && velocity.y <= 0.0f && pull.y <= 0.0f) return true;
    if (position.y > level.max.y + kMargin && velocity.y >= 0.0f && pull.y >= 0.0f) return true;
    if (position.x < level.min.x - kMargin && velocity.x <= 0.0f && pull.x <= 0.0f) return true;
    if (position.x > level.max.x + kMargin && velocity.x >= 0.0f && pull.x >= 0.0f) return true;
    return false;
}

LostDrops& LostDrops::install(eng::Engine& engine) {
    if (auto* s = engine.findService<LostDrops>()) return *s;
    return engine.addService(std::make_unique<LostDrops>(engine));
}

LostDrops::LostDrops(eng::Engine& engine) : engine_(engine) {}

void LostDrops::track(DynamicParticle& drop) {
    drops_.emplace_back(&drop);
}

int LostDrops::count() const {
    int n = 0;
    // The list is purged only in onFixedStep(), so drops destroyed since then must be skipped
    // here.
    for (const auto& d : drops_)
        if (const DynamicParticle* p = d.get(); p && !p->object().destroyRequested()) ++n;
    return n;
}

std::optional<LevelExtent> LostDrops::measureExtent() const {
    std::optional<LevelExtent> fixed;
    if (eng::Camera* cam = eng::Camera::main(engine_)) {
        const glm::vec3 at = cam->object().position();
        const glm::vec2 half = 0.5f * cam->viewSize();
        grow(fixed, glm::vec2(at) - half, glm::vec2(at) + half);
    }
    auto* physics = engine_.findService<eng::Physics2D>();
    if (!physics) return fixed;
    // What cannot fall first; then the dynamic geometry near it.
    struct Moving {
        glm::vec2 lo, hi;
    };
    // Moving boxes are held back until the walk is over, because the fixed box is complete only
    // then; the result does not depend on the order of the colliders.
    std::vector<Moving> moving;
    physics->forEachColliderBounds(
        [&](const eng::Collider2D& c, const eng::Body2D* body, glm::vec2 lo, glm::vec2 hi) {
            // A collider without a body counts as fixed, and so does one on any body that is not
            // dynamic.
            if (!body || body->bodyType() != eng::BodyType2D::Dynamic) {
                grow(fixed, lo, hi);
                return;
            }
            if (!c.object().get<DynamicParticle>()) moving.push_back({lo, hi});
        });
    if (!fixed) return fixed;
    std::optional<LevelExtent> all = fixed;
    // Tested against the fixed box, not the growing one, so a chain of moving bodies cannot carry
    // the extent outwards link by link.
    for (const Moving& m : moving)
        if (overlaps(*fixed, m.lo, m.hi, kMargin)) grow(all, m.lo, m.hi);
    return all;
}

void LostDrops::onFixedStep(float) {
    if (drops_.empty()) return;
    // The count starts at 0, so the first step with drops measures before it judges; after that
    // every sixth such step does.
    if (--stepsToMeasure_ <= 0) {
        extent_ = measureExtent();
        stepsToMeasure_ = kExtentSteps;
    }
    auto* physics = engine_.findService<eng::Physics2D>();
    const glm::vec2 gravity = physics ? physics->gravity() : glm::vec2(0.0f);
    // Compacts the list in place: kept never passes i, so no entry is overwritten before it has
    // been read.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < drops_.size(); ++i) {
        DynamicParticle* drop = drops_[i].get();
        if (!drop || drop->object().destroyRequested()) continue;
        const eng::Body2D* body = drop->rigid.get();
        // A heated drop touches nothing and shrinks away within its lifetime by itself.
        if (extent_ && body && body->simulated() && !drop->gas) {
            // The pull must match what really moves the drop: gravity by the body's own scale,
            // plus the lift for gas. Otherwise a rising drop above the level would seem to be on
            // its way back.
            glm::vec2 pull = gravity * body->gravityScale();
            if (drop->currentState == DynamicParticle::STATES::GAS)
                pull.y += drop->GAS_FLOATABILITY;
            if (LeftForGood(*extent_, body->position(), body->velocity(), pull)) {
                engine_.destroy(drop->object());
                ++removed_;
                continue;
            }
        }
        drops_[kept++] = drops_[i];
    }
    drops_.resize(kept);
}

void LostDrops::onSceneLoaded() {
    // A new scene measures its own extent before judging its drops.
    stepsToMeasure_ = 0;
}
