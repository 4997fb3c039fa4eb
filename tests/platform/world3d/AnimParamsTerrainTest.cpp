/*
 * Checks the named bools and triggers of AnimParams and the flat weight array that TerrainSurface
 * addresses by row, column and layer. Each test builds its engine and object in code, without a
 * scene file. Misuse shows up in two ways: a wrong parameter name is logged and the call has no
 * other effect, while a weight cell out of range throws.
 */
#include <gtest/gtest.h>

#include "platform/core/Errors.h"
#include "platform/world3d/AnimParams.h"
#include "platform/world3d/TerrainSurface.h"
#include "support/QuietEngine.h"

namespace {

TEST(AnimParams, DeclaredBoolsAndTriggersHoldValuesUndeclaredNamesAreReported) {
    eng::Engine e{test::testConfig()};
    auto& a = e.createObject("Guy").add<eng::AnimParams>();
    a.bools = {"walk", "run"};
    a.triggers = {"attack"};
    a.setBool("run", true);
    EXPECT_TRUE(a.getBool("run"));
    EXPECT_FALSE(a.getBool("walk"));
    a.setBool("run", false);
    EXPECT_FALSE(a.getBool("run"));

    // A negative time stands for a trigger that has not fired yet.
    EXPECT_LT(a.lastTriggerTime("attack"), 0.0f);
    // Moves the clock on, so the trigger time checked below is not just its starting value.
    e.runFrame();
    a.setTrigger("attack");
    a.setTrigger("attack");
    EXPECT_EQ(a.triggerCount("attack"), 2);
    EXPECT_FLOAT_EQ(a.lastTriggerTime("attack"), e.time().time());

    // Cleared so that the count below covers just the two calls that follow.
    e.log().clearEntries();
    a.setBool("jump", true);
    a.setTrigger("walk");  // a bool is not a trigger
    EXPECT_EQ(e.log().entries().size(), 2u);
    EXPECT_TRUE(e.log().contains("no parameter \"jump\""));
    EXPECT_EQ(a.triggerCount("attack"), 2);
}

TEST(TerrainSurface, WeightMapCellsAreRowsAlongZColumnsAlongXThenLayers) {
    eng::Engine e{test::testConfig()};
    auto& o = e.createObject("Ground");
    o.setPosition({-5.0f, 0.0f, 10.0f});
    auto& t = o.add<eng::TerrainSurface>();
    t.mapWidth = 3;
    t.mapHeight = 2;
    t.weights.assign(3 * 2 * 4 + 1, 0.0f);  // a stray extra weight does not make a layer
    // 25 weights over 3 * 2 cells give 4 whole layers, and the remainder is ignored.
    EXPECT_EQ(t.layerCount(), 4);
    EXPECT_EQ(t.origin(), glm::vec3(-5.0f, 0.0f, 10.0f));
    t.setWeight(1, 2, 3, 0.5f);
    // The index is 23, the last of the 24 weights in use, so a mix-up of rows and columns would
    // land elsewhere.
    EXPECT_EQ(t.weights[(1 * 3 + 2) * 4 + 3], 0.5f);
    EXPECT_EQ(t.weight(1, 2, 3), 0.5f);

    struct Cell {
        int row, column, layer;
    };
    // Each cell breaks a single bound of the 2 x 3 x 4 map. Checking the final index alone would
    // not do: column 3 of row 0 gives index 12, which is inside the array but belongs to row 1,
    // column 0.
    for (Cell c : {Cell{2, 0, 0}, Cell{0, 3, 0}, Cell{-1, 0, 0}, Cell{0, 0, 4}}) {
        SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.column) + "," +
                     std::to_string(c.layer));
        EXPECT_THROW(t.weight(c.row, c.column, c.layer), eng::IndexError);
    }
    t.weights.clear();
    EXPECT_EQ(t.layerCount(), 0);
    t.mapWidth = 0;
    EXPECT_EQ(t.layerCount(), 0) << "an empty map has no layers, not a division by zero";
}

}  // namespace
