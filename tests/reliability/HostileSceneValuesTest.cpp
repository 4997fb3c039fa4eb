// Finite values a scene can hold that the libraries behind the components cannot take: each is
// refused where it enters, naming the file, object, component and field, or, where only a
// combination of accepted values is too much, the part concerned takes no part and says why.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "game/GameTypes.h"
#include "platform/core/Engine.h"
#include "platform/core/Errors.h"
#include "platform/physics2d/Physics2D.h"
#include "platform/scene/SceneLoader.h"
#include "platform/world3d/World3D.h"
#include "support/QuietEngine.h"

namespace {

namespace fs = std::filesystem;

// One scene that must be refused, with the evidence that it was refused for the right reason. The
// test wraps objects into a whole scene document, loads it, and holds the error against place and
// expected. The name serves both as the file name and as the test's name, so it must be unique and
// made of letters and digits.
struct Hostile {
    const char* name;
    std::string objects;  // the scene's "objects" array
    // Compared for equality, so the object path and every field level must be spelled out; a value
    // nested in a material gives two "field" parts.
    const char* place;    // after "FILE: "
    // Only a part of the error's full text, enough to tell a range refusal from some other error
    // at the same place.
    const char* expected;
};

// In the test temporary folder, named after the case.
fs::path sceneFile(const char* name) {
    // The folder is shared and the files stay there, so names must differ across both tables and
    // the single tests below. A later run overwrites its own file.
    return fs::path(::testing::TempDir()) / (std::string("hostile-") + name + ".json");
}

// Wraps component text into an array with a single object "A". The component text may hold several
// components separated by commas, as HugeRadius does. The extra text lands right after the name,
// so it must begin with its own comma.
std::string one(const std::string& component, const std::string& extra = "") {
    return R"([{"name": "A")" + extra + R"(, "components": [)" + component + "]}]";
}

// Each number here is finite and fits its type: 3e38 is still below the largest float, 1e-40 is
// tiny but not zero, and 2147483647 is the largest 32-bit int. A check for infinity, NaN or parse
// failure would therefore let them through; only a range check on the field stops them.
const Hostile kRefused[] = {
    {"NegativeMass", one(R"({"type": "Body2D", "autoMass": false, "mass": -5})"),
     R"(/A field "Body2D.mass")", "above 0"},
    {"HugeMass", one(R"({"type": "Body2D", "mass": 1e20})"), R"(/A field "Body2D.mass")",
     "at most"},
    {"NegativeLinearDamping", one(R"({"type": "Body2D", "linearDamping": -1})"),
     R"(/A field "Body2D.linearDamping")", "from 0"},
    {"HugeAngularDamping", one(R"({"type": "Body2D", "angularDamping": 1e30})"),
     R"(/A field "Body2D.angularDamping")", "from 0"},
    {"HugeGravityScale", one(R"({"type": "Body2D", "gravityScale": 1e10})"),
     R"(/A field "Body2D.gravityScale")", "expected a number"},
    {"HugeVelocity", one(R"({"type": "Body2D", "velocity": [1e30, 0]})"),
     R"(/A field "Body2D.velocity")", "expected numbers"},
    {"HugeAngularVelocity", one(R"({"type": "Body2D", "angularVelocity": -1e30})"),
     R"(/A field "Body2D.angularVelocity")", "expected a number"},
    {"NegativeDensity", one(R"({"type": "CircleShape2D", "density": -2})"),
     R"(/A field "CircleShape2D.density")", "from 0"},
    {"HugeRadius", one(R"({"type": "Body2D"}, {"type": "CircleShape2D", "radius": 1e20})"),
     R"(/A field "CircleShape2D.radius")", "expected a number"},
    {"HugeBoxSize", one(R"({"type": "BoxShape2D", "size": [1e20, 1]})"),
     R"(/A field "BoxShape2D.size")", "expected numbers"},
    {"FarOffset", one(R"({"type": "BoxShape2D", "offset": [0, -1e20]})"),
     R"(/A field "BoxShape2D.offset")", "expected numbers"},
    {"HugeCapsule", one(R"({"type": "CapsuleShape2D", "size": [1, 3e38]})"),
     R"(/A field "CapsuleShape2D.size")", "expected numbers"},
    {"FarPolygonPoint", one(R"({"type": "PolygonShape2D", "points": [[0,0],[1e20,0],[0,1]]})"),
     R"(/A field "PolygonShape2D.points")", "coordinates"},
    {"HugeFriction",
     one(R"({"type": "BoxShape2D", "material": {"friction": 1e20, "bounciness": 0}})"),
     R"(/A field "BoxShape2D.material" field "friction")", "from 0"},
    {"FarPosition", R"([{"name": "A", "position": [1e20, 0, 0]}])", R"(/A field "position")",
     "expected numbers"},
    {"HugeScale", R"([{"name": "A", "scale": 1e20}])", R"(/A field "scale")", "expected a number"},
    {"HugeScaleAxis", R"([{"name": "A", "scale": [1, 1e20, 1]}])", R"(/A field "scale")",
     "expected numbers"},
    {"ZeroCameraSize", one(R"({"type": "Camera", "orthographicSize": 0})"),
     R"(/A field "Camera.orthographicSize")", "expected a number"},
    {"DenormalCameraSize", one(R"({"type": "Camera", "orthographicSize": 1e-40})"),
     R"(/A field "Camera.orthographicSize")", "expected a number"},
    {"HugeCameraSize", one(R"({"type": "Camera", "orthographicSize": 1e30})"),
     R"(/A field "Camera.orthographicSize")", "expected a number"},
    {"TinyPixelsPerUnit", one(R"({"type": "SpriteView", "pixelsPerUnit": 1e-30})"),
     R"(/A field "SpriteView.pixelsPerUnit")", "expected a number"},
    {"MillionsOfCelebrationPieces", one(R"({"type": "CelebrationEffect", "count": 10000000})"),
     R"(/A field "CelebrationEffect.count")", "whole number"},
    {"EndlessCelebration", one(R"({"type": "CelebrationEffect", "lifetime": 1e30})"),
     R"(/A field "CelebrationEffect.lifetime")", "expected a number"},
    {"VeryLongLabel",
     one(R"({"type": "UiLabel", "wrap": true, "text": ")" + std::string(30000, 'a') + "\"}"),
     R"(/A field "UiLabel.text")", "at most"},
    {"HugeFontSize", one(R"({"type": "UiLabel", "fontSize": 2000000000})"),
     R"(/A field "UiLabel.fontSize")", "whole number"},
    {"LevelCountNearIntLimit", one(R"({"type": "LevelGrid", "maxLevels": 2147483647})"),
     R"(/A field "LevelGrid.maxLevels")", "whole number"},
    {"HugeCollider3D", one(R"({"type": "Collider3D", "size": [1e20, 1, 1]})"),
     R"(/A field "Collider3D.size")", "expected numbers"},
    {"TerrainMapNearIntLimit", one(R"({"type": "TerrainSurface", "mapWidth": 2147483647})"),
     R"(/A field "TerrainSurface.mapWidth")", "whole number"},
    {"ColumnsNearIntLimit", one(R"({"type": "LevelGrid", "columns": 2147483647})"),
     R"(/A field "LevelGrid.columns")", "whole number"},
};

// GoogleTest finds this by argument type, so it must stay in the namespace of Hostile. Without it
// a failing case would print the struct's raw bytes.
void PrintTo(const Hostile& h, std::ostream* os) {
    *os << h.name;
}

class HostileSceneValues : public ::testing::TestWithParam<Hostile> {};

TEST_P(HostileSceneValues, AreRefusedNamingTheFileObjectComponentAndField) {
    const Hostile& h = GetParam();
    auto engine = test::quietEngine({.types = registerGameTypes});
    const fs::path file = sceneFile(h.name);
    // The stream is a temporary and closes at the end of this statement, so the file is complete
    // on disk before the loader opens it.
    std::ofstream(file) << R"({"objects": )" << h.objects << "}";
    try {
        engine->scenes().loadFileNow(file);
        // Reached only if the load did not throw. An exception of another type passes the handler
        // below and fails the test as well.
        ADD_FAILURE() << "loaded";
    } catch (const eng::DataError& e) {
        EXPECT_EQ(e.file(), file.string());
        EXPECT_EQ(e.place(), h.place) << e.what();
        EXPECT_NE(std::string(e.what()).find(h.expected), std::string::npos) << e.what();
    }
    // Checked on both paths, since every case names its object "A". An object created before the
    // bad field was met must be gone again.
    EXPECT_EQ(engine->find("A"), nullptr) << "nothing of a refused scene is left";
}

INSTANTIATE_TEST_SUITE_P(Values, HostileSceneValues, ::testing::ValuesIn(kRefused),
                         [](const ::testing::TestParamInfo<Hostile>& i) { return i.param.name; });

// Each value within its limits, but together beyond what Box2D can sum or place.
struct Combined {
    const char* name;
    std::string objects;
    const char* logged;
};

// In the first case the radius becomes 10000 * 10000 = 100,000,000 units. In the second the two
// positions alone add up to 200,000, which is within the limit; the parent's scale turns the
// child's offset into 1,000,000,000 and carries it out.
const Combined kCombined[] = {
    {"LargeRadiusTimesLargeScale",
     R"([{"name": "A", "scale": 10000, "components": [{"type": "Body2D"},
         {"type": "CircleShape2D", "radius": 10000}]}])",
     "takes no part: it is larger than"},
    {"NestedPositionsFarOut",
     R"([{"name": "P", "position": [100000, 0, 0], "scale": 10000, "children": [{"name": "A",
         "position": [100000, 0, 0], "components": [{"type": "Body2D"},
         {"type": "CircleShape2D"}]}]}])",
     "within 1000000 units"},
};

void PrintTo(const Combined& c, std::ostream* os) {
    *os << c.name;
}

class CombinedSceneValues : public ::testing::TestWithParam<Combined> {};

// Here the load must succeed, so it stands outside any try block and a throw fails the test. The
// frames then give the physics a chance to run with the shape left out.
TEST_P(CombinedSceneValues, LoadAndStepWithTheShapeLeftOutAndReported) {
    const Combined& c = GetParam();
    auto engine = test::quietEngine({.types = registerGameTypes});
    const fs::path file = sceneFile(c.name);
    std::ofstream(file) << R"({"objects": )" << c.objects << "}";
    engine->scenes().loadFileNow(file);
    for (int i = 0; i < 5; ++i)
        engine->runFrame(1.0f / 60.0f);
    EXPECT_TRUE(engine->log().contains(c.logged));
}

INSTANTIATE_TEST_SUITE_P(Values, CombinedSceneValues, ::testing::ValuesIn(kCombined),
                         [](const ::testing::TestParamInfo<Combined>& i) { return i.param.name; });

// A small shape far from its body's origin: Box2D's own mass sum subtracts the offset's share of
// the inertia in floats and reaches zero (its assert aborts the game). The body now falls.
TEST(CombinedSceneValuesInRange, SmallShapeFarFromItsBodyKeepsAPositiveInertia) {
    auto engine = test::quietEngine({.types = registerGameTypes});
    const fs::path file = sceneFile("SmallShapeFar");
    // Per unit of mass, the circle's own inertia is 0.001 * 0.001 / 2 = 0.0000005, while the
    // offset's share is 10000 * 10000 = 100,000,000. A float keeps about seven digits, so the
    // small term vanishes in the sum and subtracting the share leaves nothing.
    std::ofstream(file) << R"({"objects": [{"name": "A", "components": [{"type": "Body2D"},
        {"type": "CircleShape2D", "radius": 0.001, "offset": [10000, 0]}]}]})";
    engine->scenes().loadFileNow(file);
    // Half a second of fall; at a gravity near 9.8 that is about 1.2 units, well past the 0.5
    // asked for below.
    for (int i = 0; i < 30; ++i)
        engine->runFrame(1.0f / 60.0f);
    eng::Object* a = engine->find("A");
    // Stops the test here, as the next line follows the pointer.
    ASSERT_NE(a, nullptr);
    EXPECT_LT(a->position().y, -0.5f);
}

// Ground 10,000 units wide is within range, but its navigation grid at 0.1 units a cell would be
// ten billion cells allocated at once.
TEST(CombinedSceneValuesInRange, NavigationOverTooLargeAGroundIsRefusedNotAllocated) {
    auto engine = test::quietEngine({.types = registerGameTypes});
    const fs::path file = sceneFile("WideGround");
    std::ofstream(file) << R"({"objects": [{"name": "Ground", "components": [
        {"type": "Collider3D", "size": [10000, 1, 10000]}]}]})";
    engine->scenes().loadFileNow(file);
    // The refusal shows as an empty mesh, not as an exception. Zero polygons could also mean that
    // no ground was found, so the log line below is what proves the size was the reason.
    EXPECT_EQ(eng::World3D::install(*engine).navPolygonCount(), 0);
    EXPECT_TRUE(engine->log().contains("cells of the mesh"));
}

}  // namespace
