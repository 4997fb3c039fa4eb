/*
 * Places, turns and moves scene objects, casts 3D and 2D rays, and finds which texture layer lies
 * under a point of a terrain. Object arguments pass through Require first, and the overloads for
 * looking and moving then share file-local helpers that read the node's position and write back a
 * new rotation or position. Turning with a speed and moving do one step per call, so a caller
 * repeats them until the target is reached. The ray overloads that take a colour run the same
 * query as the plain ones and also draw it.
 */
#include <cmath>

#include "platform/physics2d/Physics2D.h"
#include "platform/ui/UiRect.h"
#include "platform/world3d/Orientation.h"
#include "platform/world3d/TerrainSurface.h"
#include "platform/world3d/World3D.h"
#include "util/Methods.h"
#include "util/MethodsDebugLines.h"

namespace {

// The quat constructor takes w first, so this is the identity rotation.
const glm::quat kNoTurn(1.0f, 0.0f, 0.0f, 0.0f);

// A direction this short names no orientation, so the node keeps the one it has.
void lookAt(eng::Object& node, glm::vec3 point) {
    glm::vec3 d = point - node.position();
    if (glm::length(d) > 1e-5f) node.setRotation(eng::lookRotation(d));
}

// speed is the slerp factor for this one call, with no delta time in it: at 0.1 each call closes a
// tenth of the turn that is left, so the pace follows the call rate. A node already at the point
// goes to lookAt, which leaves its rotation alone.
void turnToward(eng::Object& node, glm::vec3 point, float speed) {
    glm::vec3 d = point - node.position();
    if (glm::length(d) > 0.0f)
        node.setRotation(eng::slerpClamped(node.rotation(), eng::lookRotation(d), speed));
    else
        lookAt(node, point);
}

// Returns the distance still to go, 0 on arrival. With speed 5 and a delta time of 0.02 the step
// is 0.1, so a target 3 away leaves 2.9. The test for a zero distance also guards the division by
// dist, and a negative speed moves the node away from the target.
float moveToward(eng::Object& node, glm::vec3 target, float speed) {
    glm::vec3 from = node.position();
    glm::vec3 d = target - from;
    float dist = glm::length(d);
    float step = speed * node.engine().time().deltaTime();
    // Landing on the target exactly (not within rounding of it) when the step reaches it.
    glm::vec3 to =
        (dist == 0.0f || (step >= 0.0f && dist <= step)) ? target : from + d / dist * step;
    node.setPosition(to);
    return glm::length(target - to);
}

// All layer bits except that of "Ignore Raycast", so 2D rays pass through objects on that layer.
std::uint32_t defaultLayers2D(eng::Physics2D& physics) {
    return ~physics.layerMask({"Ignore Raycast"});
}

}  // namespace

// ---- Placement -----------------------------------------------------------------------------

void Methods::Reset(eng::UiRect* trans, bool Pos, bool Rot, bool Sca) {
    eng::Object& o = Require(trans, "UI rectangle").object();
    if (Pos) o.setLocalPosition(glm::vec3(0.0f));
    if (Rot) o.setLocalRotation(kNoTurn);
    if (Sca) o.setLocalScale(glm::vec3(1.0f));
}

// Position is cleared in world space here, unlike in the UI overload, while rotation and scale are
// local: a child of a parent at (5, 0, 0) ends at the world origin, not at its parent.
void Methods::Reset(eng::Object* trans, bool Pos, bool Rot, bool Sca) {
    eng::Object& o = Require(trans, "object");
    if (Pos) o.setPosition(glm::vec3(0.0f));
    if (Rot) o.setLocalRotation(kNoTurn);
    if (Sca) o.setLocalScale(glm::vec3(1.0f));
}

// Position is copied in world space but rotation and scale as local values, so two objects under
// differently turned or scaled parents can still look different afterwards.
void Methods::CopyFrom(eng::Object* trans, eng::Object* From, bool Pos, bool Rot, bool Sca) {
    eng::Object& to = Require(trans, "object");
    eng::Object& from = Require(From, "object to copy from");
    if (Pos) to.setPosition(from.position());
    if (Rot) to.setLocalRotation(from.localRotation());
    if (Sca) to.setLocalScale(from.localScale());
}

void Methods::CopyTo(eng::Object* trans, eng::Object* To, bool Pos, bool Rot, bool Sca) {
    CopyFrom(&Require(To, "object to copy to"), &Require(trans, "object"), Pos, Rot, Sca);
}

void Methods::SetRandomRotation(eng::Object* trans, bool x, bool y, bool z) {
    eng::Object& o = Require(trans, "object");
    eng::Random& random = o.engine().random();
    // Starts from the current angles so that an axis whose flag is false keeps its own; the others
    // get whole degrees.
    glm::vec3 e = o.localEulerAngles();
    if (x) e.x = static_cast<float>(random.range(0, 360));
    if (y) e.y = static_cast<float>(random.range(0, 360));
    if (z) e.z = static_cast<float>(random.range(0, 360));
    o.setLocalEulerAngles(e);
}

void Methods::FlipHorizontally(eng::Object* Trans) {
    eng::Object& o = Require(Trans, "object");
    glm::vec3 s = o.localScale();
    // Subtracting from zero instead of negating keeps a zero scale at +0 rather than -0.
    o.setLocalScale({0.0f - s.x, s.y, s.z});
}

void Methods::FlipVertically(eng::Object* Trans) {
    eng::Object& o = Require(Trans, "object");
    glm::vec3 s = o.localScale();
    o.setLocalScale({s.x, 0.0f - s.y, s.z});
}

// ---- Looking and moving --------------------------------------------------------------------

void Methods::SmoothLookAt(eng::Object* trans, glm::vec3 pos, bool x, bool y, bool z) {
    eng::Object& o = Require(trans, "object");
    glm::vec3 own = o.position();
    // A true flag takes that axis out of the turn, because the node's own coordinate makes its
    // part of the direction 0. With all three set the direction is zero and lookAt changes
    // nothing.
    if (x) pos.x = own.x;
    if (y) pos.y = own.y;
    if (z) pos.z = own.z;
    lookAt(o, pos);
}

void Methods::SmoothLookAt(eng::Object* trans, eng::Object* target, float speed) {
    turnToward(Require(trans, "object"), Require(target, "target").position(), speed);
}

void Methods::SmoothLookAt(eng::Object* trans, glm::vec3 targetPosition, float speed) {
    turnToward(Require(trans, "object"), targetPosition, speed);
}

void Methods::LookAt2D(eng::Object* trans, eng::Object* target) {
    eng::Object& o = Require(trans, "object");
    glm::vec3 d = eng::normalizedOrZero(Require(target, "target").position() - o.position());
    // atan2 measures from the x axis; taking off 90 degrees aims the node's y axis at the target
    // instead. A target straight to the right gives 0 - 90 = -90, which swings up round to the
    // right.
    float degrees = std::atan2(d.y, d.x) * 57.29578f - 90.0f;
    o.setRotation(glm::angleAxis(glm::radians(degrees), glm::vec3(0.0f, 0.0f, 1.0f)));
}

float Methods::IsLookingAt(eng::Object* looker, glm::vec3 targetPos) {
    eng::Object& o = Require(looker, "looker");
    glm::vec3 d = eng::normalizedOrZero(targetPos - o.position());
    // One minus the cosine, scaled by 180, so the result is not in degrees: 0 is straight ahead,
    // 90 is 60 degrees off, 180 is a right angle and 360 is directly behind. A target at the
    // looker's own position gives 180, since its direction is zero.
    return (1.0f - glm::dot(o.forward(), d)) * 180.0f;
}

float Methods::IsLookingAt(eng::Object* looker, eng::Object* target) {
    return IsLookingAt(looker, Require(target, "target").position());
}

float Methods::MoveTowards(eng::Object* trans, eng::Object* target, float speed) {
    return moveToward(Require(trans, "object"), Require(target, "target").position(), speed);
}

float Methods::MoveTowards(eng::Object* trans, glm::vec3 targetPosition, float speed) {
    return moveToward(Require(trans, "object"), targetPosition, speed);
}

// ---- Ray queries ---------------------------------------------------------------------------

eng::RayHit3D Methods::Raycast3D(glm::vec3 from, glm::vec3 direction, float distance,
                                 eng::Engine& engine) {
    return eng::World3D::install(engine).raycast(from, direction, distance);
}

eng::RayHit3D Methods::Raycast3D(glm::vec3 from, glm::vec3 direction, float distance,
                                 eng::Color color, eng::Engine& engine) {
    eng::World3D& world = eng::World3D::install(engine);
    eng::RayHit3D hit = world.raycast(from, direction, distance);
    // A hit splits the drawn line: color up to the hit point, the inverted colour from there to
    // the far end. direction is not normalised here, so one of length 2 draws a line twice as long
    // as distance.
    if (hit) {
        world.debugLine(from, hit.point, color);
        world.debugLine(hit.point, from + direction * distance, Invert(color));
    } else {
        world.debugRay(from, direction * distance, color);
    }
    return hit;
}

eng::Collider2D* Methods::Raycast2D(eng::Object* thisObject, glm::vec2 Position,
                                    glm::vec3 Direction, float Distance) {
    eng::Physics2D& physics = eng::Physics2D::install(Require(thisObject, "object").engine());
    // The z of Direction is dropped for the 2D query; a miss gives a null collider.
    auto hit = physics.raycast(Position, glm::vec2(Direction), Distance, defaultLayers2D(physics));
    return hit ? hit->collider : nullptr;
}

eng::Collider2D* Methods::Raycast2D(eng::Object* thisObject, glm::vec2 Position,
                                    glm::vec3 Direction, float Distance, eng::Color color) {
    // This call has to come first: its Require checks thisObject before the next statement
    // dereferences it. The line is drawn at full length whether or not something was hit.
    eng::Collider2D* hit = Raycast2D(thisObject, Position, Direction, Distance);
    MethodsDebugLines::of(thisObject->engine())
        .ray(glm::vec3(Position, 0.0f), Direction * Distance, color);
    return hit;
}

// ---- Terrain -------------------------------------------------------------------------------

int Methods::GetTerrainTextureAt(eng::TerrainSurface* terrain, glm::vec3 position) {
    eng::TerrainSurface& t = Require(terrain, "terrain");
    int layers = t.layerCount();
    glm::vec3 origin = t.origin();
    // Scales the offset from the terrain's origin to a cell of the weight map: 25 along a side of
    // 100 with a map 512 wide gives column 128. size is two-dimensional, so its y is the extent
    // along world z.
    float x = (position.x - origin.x) / t.size.x * static_cast<float>(t.mapWidth);
    float z = (position.z - origin.z) / t.size.y * static_cast<float>(t.mapHeight);
    if (layers < 1) return 0;
    // ToInt truncates toward zero and saturates, so a far-off point is an index error too.
    int row = ToInt(z);
    int column = ToInt(x);
    // The first layer with a weight above zero wins, not the heaviest: weights 0.1 and 0.9 give
    // layer 0. The result is also 0 when no layer has weight or the terrain has no layers.
    for (int layer = 0; layer < layers; ++layer)
        if (t.weight(row, column, layer) > 0.0f) return layer;
    return 0;
}
