/*
 * Checks the hint count and the level and star keys against a real preferences file. The fixture
 * gives each test an engine with an empty store, and values written through PrefManager are read
 * back both through it and straight from the store.
 */
#include "progress/PrefManager.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/prefs/Preferences.h"
#include "support/QuietEngine.h"
#include "support/TestFile.h"
#include "util/PrefKeys.h"

namespace {

struct PrefFixture : ::testing::Test {
    std::filesystem::path file = test::testFile(".prefs");
    eng::Engine engine{test::quietConfig()};
    eng::Preferences* prefs = nullptr;

    // A file left by an earlier run would hide the default of three.
    void SetUp() override {
        std::filesystem::remove(file);
        prefs = &engine.addService(std::make_unique<eng::Preferences>(engine, file));
    }
    void TearDown() override { std::filesystem::remove(file); }
};

TEST_F(PrefFixture, HintsStartAtThreeAndKeepWhateverIsWrittenIncludingZero) {
    EXPECT_EQ(PrefManager::Hints(engine), 3);
    EXPECT_FALSE(prefs->hasKey("_Hint"));  // the default is not written back
    for (std::int32_t v : {0, 7, -1, 0}) {
        PrefManager::Hints(engine, v);
        EXPECT_EQ(PrefManager::Hints(engine), v);
        // The fallback 99 is none of the written values, so a missing key cannot pass for a stored
        // one.
        EXPECT_EQ(prefs->getInt("_Hint", 99), v);
    }
    prefs->eraseAll();
    EXPECT_EQ(PrefManager::Hints(engine), 3);
}

TEST_F(PrefFixture, AHintsWriteIsOnDiskAtOnce) {
    PrefManager::Hints(engine, 0);
    // A second store on the same file, opened while the first is still alive, sees only what
    // was flushed.
    eng::Engine other{test::quietConfig()};
    eng::Preferences reader(other, file);
    // An unflushed write would give the fallback, 3.
    EXPECT_EQ(reader.getInt("_Hint", 3), 0);
}

TEST(PrefKeys, LevelAndStarKeysAreThePlainLevelNumber) {
    EXPECT_EQ(PrefKeys::Level(1), "1");
    EXPECT_EQ(PrefKeys::Level(100), "100");
    EXPECT_EQ(PrefKeys::Star("12"), "Star12");
    EXPECT_EQ(PrefKeys::Star(PrefKeys::Level(7)), "Star7");
}

}  // namespace
