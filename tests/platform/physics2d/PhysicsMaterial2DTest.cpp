/*
 * Physics materials are exercised from loading to simulation: a scene written to a temporary
 * folder is loaded by an engine, and the colliders found by object name are asked for the material
 * they ended up with. One test skips files and steps the simulation to see a bounce. The
 * parameterised test feeds broken material files through the same scene load and inspects the
 * error text. Assets must be written before the load, since the scene names its material by file
 * stem.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>

#include "PhysicsTestUtil.h"
#include "platform/resources/Resources.h"
#include "platform/scene/SceneLoader.h"

using namespace eng;
using namespace physics_test;

namespace {

// Owns a folder on disk for the length of one test; the engine is declared after it and so is
// destroyed before the folder goes.
struct TempAssets {
    std::filesystem::path dir;
    // One folder per test and process: parameterised cases may run side by side.
    explicit TempAssets(const char* name)
        : dir(std::filesystem::temp_directory_path() /
              (std::string(name) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" +
               std::to_string(::getpid()))) {
        // A folder left by an earlier process with the same id would otherwise leak its files into
        // this run, for example a Mat.json into the case that needs none.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "resources");
    }
    ~TempAssets() { std::filesystem::remove_all(dir); }
    void write(const std::string& rel, const std::string& text) const {
        std::ofstream(dir / rel) << text;
    }
    EngineConfig config() const {
        EngineConfig c = quietConfig();
        c.assetsDir = dir;
        return c;
    }
};

}  // namespace

TEST(PhysicsMaterial2D, LoadedOnceAndSharedByPath) {
    TempAssets a("brimful-physmat-shared");
    a.write("resources/WaterPhysMat.json",
            R"({"kind": "physicsMaterial2D", "friction": 0.05, "bounciness": 0.2})");
    a.write("scene.json", R"({"objects": [
        {"name": "L", "components": [{"type": "CapsuleShape2D", "material": "WaterPhysMat"}]},
        {"name": "R", "components": [{"type": "BoxShape2D", "material": "WaterPhysMat"}]},
        {"name": "I", "components": [{"type": "BoxShape2D", "material": {"friction": 1}}]}]})");
    Engine e(a.config());
    e.scenes().loadFileNow(a.dir / "scene.json");
    // Materials are compared as pointers, so equal values in two separate instances would not
    // pass.
    auto l = e.find("L")->get<Collider2D>()->material();
    auto r = e.find("R")->get<Collider2D>()->material();
    ASSERT_TRUE(l);
    EXPECT_EQ(l, r);
    EXPECT_EQ(l, PhysicsMaterial2D::load(e, "WaterPhysMat"));
    EXPECT_FLOAT_EQ(l->friction(), 0.05f);
    EXPECT_FLOAT_EQ(l->bounciness(), 0.2f);
    // The inline material sets friction only, so bounciness is expected to be 0.
    EXPECT_FLOAT_EQ(e.find("I")->get<Collider2D>()->friction(), 1.0f);
    EXPECT_FLOAT_EQ(e.find("I")->get<Collider2D>()->bounciness(), 0.0f);
}

TEST(PhysicsMaterial2D, BouncinessTakesEffectAndFollowsChanges) {
    Engine e(quietConfig());
    auto mat = std::make_shared<PhysicsMaterial2D>(0.4f, 0.0f);
    // The box is 1 high and centred at -0.5, which puts its top at y = 0; a resting ball of radius
    // 0.25 has its centre near 0.25.
    Object& ground = boxAt(e, "Ground", {0, -0.5f}, {20, 1});
    ground.get<Collider2D>()->setMaterial(mat);
    Object& ball = ballAt(e, "Ball", {0, 3}, 0.25f);
    ball.get<Collider2D>()->setMaterial(mat);
    mat->setBounciness(1.0f);  // changed after the colliders were made
    float maxAfterBounce = 0.0f;
    bool landed = false;
    for (int i = 0; i < 240; ++i) {
        step(e);
        float y = pos2(ball).y;
        if (y < 0.4f) landed = true;
        // Heights count only after the landing, otherwise the start at y = 3 would satisfy the
        // final check without any bounce.
        if (landed) maxAfterBounce = std::max(maxAfterBounce, y);
    }
    EXPECT_TRUE(landed);
    EXPECT_GT(maxAfterBounce, 2.0f);
}

struct BadMaterialCase {
    const char* name;
    const char* fileText;  // nullptr: no file
    const char* expected;
};

class PhysicsMaterial2DBad : public ::testing::TestWithParam<BadMaterialCase> {};

TEST_P(PhysicsMaterial2DBad, SceneLoadFailsNamingTheField) {
    const auto& c = GetParam();
    TempAssets a("brimful-physmat-bad");
    if (c.fileText) a.write("resources/Mat.json", c.fileText);
    a.write("scene.json", R"({"objects": [
        {"name": "Wall", "components": [{"type": "BoxShape2D", "material": "Mat"}]}]})");
    Engine e(a.config());
    try {
        e.scenes().loadFileNow(a.dir / "scene.json");
        // Reached only when no exception came; FAIL records the failure and returns from the test.
        FAIL() << "loaded";
    } catch (const DataError& err) {
        std::string w = err.what();
        EXPECT_NE(w.find("scene.json"), std::string::npos) << w;
        EXPECT_NE(w.find("/Wall field \"BoxShape2D.material\""), std::string::npos) << w;
        EXPECT_NE(w.find(c.expected), std::string::npos) << w;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PhysicsMaterial2DBad,
    ::testing::Values(
        BadMaterialCase{"Missing", nullptr, "no physics material \"Mat\""},
        BadMaterialCase{"WrongKind", R"({"kind": "template"})", "physicsMaterial2D"},
        BadMaterialCase{"NotJson", "{friction", "Mat.json"},
        BadMaterialCase{"NegativeFriction", R"({"kind": "physicsMaterial2D", "friction": -1})",
                        "friction"},
        BadMaterialCase{"UnknownKey", R"({"kind": "physicsMaterial2D", "fricton": 1})", "fricton"}),
    [](const auto& info) { return std::string(info.param.name); });
