// Faults fuzzing found in the engine, each pinned down with the exact outcome now expected.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "FuzzProbe.h"
#include "FuzzTarget.h"
#include "platform/automation/Script.h"
#include "platform/core/Engine.h"
#include "platform/prefs/PrefStore.h"
#include "platform/resources/Resources.h"
#include "platform/scene/SceneLoader.h"
#include "support/QuietEngine.h"

namespace {

namespace fs = std::filesystem;

// Feeds the engine hostile but small inputs written to a scratch folder: circular templates, deep
// nesting, oversized numbers, odd symlinks and altered database headers. Most tests follow one
// path: write the file, make the call through errorOf(), then compare the file and place the
// DataError names. Where something was loaded or stored before, the test also checks what became
// of it. The engine is made on first use, so a test can lay out its assets before the engine
// starts.
std::string readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Built from the inside out: L0 is the deepest object and the highest number the outermost.
// nested(3) gives L2 holding L1 holding L0, so nested(100) is rooted at L99 and nested(101) at
// L100.
std::string nested(int levels) {
    std::string s = "{\"name\": \"L0\"}";
    for (int i = 1; i < levels; ++i)
        s = "{\"name\": \"L" + std::to_string(i) + "\", \"children\": [" + s + "]}";
    return "{\"objects\": [" + s + "]}";
}

struct EngineFixture : ::testing::Test {
    // Declared before engine_, so it is destroyed after it: the engine is gone before the scratch
    // folder goes.
    fuzz::ScratchDir dir{"faults"};
    fs::path assets = dir.path() / "assets";
    eng::Engine& engine() {
        // Made on the first call and kept, so later calls in a test see the same scenes and
        // registry.
        if (!engine_) {
            engine_ = test::quietEngine({.assetsDir = assets, .dataDir = dir.path() / "data"});
        }
        return *engine_;
    }
    // The DataError a call throws; fails the test when there is none.
    template <class Fn>
    eng::DataError errorOf(Fn&& fn) {
        // Only a DataError is caught; another exception type escapes and fails the test by itself.
        try {
            fn();
        } catch (const eng::DataError& e) {
            return e;
        }
        ADD_FAILURE() << "no DataError";
        // An empty error lets the caller go on, and its comparisons of file and place then fail as
        // well.
        return eng::DataError("", "", "");
    }

  private:
    std::unique_ptr<eng::Engine> engine_;
};

TEST_F(EngineFixture, ATemplateContainingItselfIsRefusedNamingTheEntry) {
    fuzz::writeFile(assets / "templates" / "jug.json",
                    R"({"object": {"name": "Jug", "children": [{"template": "spout"}]}})");
    fuzz::writeFile(assets / "templates" / "spout.json",
                    R"({"object": {"name": "Spout", "children": [{"name": "Tip",
                        "children": [{"template": "jug"}]}]}})");
    const eng::DataError e = errorOf([&] { engine().scenes().instantiate("jug"); });
    // The error names the file whose entry closes the circle: jug.json asks for spout, and the
    // "jug" entry under Tip in spout.json is the one refused. The place is counted from that
    // file's own root, /Spout, not from the outer Jug.
    EXPECT_EQ(e.file(), (assets / "templates" / "spout.json").string());
    EXPECT_EQ(e.place(), "/Spout/Tip/Jug field \"template\"");
    EXPECT_NE(std::string(e.what()).find("\"jug\" contains itself"), std::string::npos);
    EXPECT_TRUE(engine().roots().empty()) << "a refused template leaves nothing behind";
}

TEST_F(EngineFixture, ATemplateUsedTwiceSideBySideIsNoCycle) {
    fuzz::writeFile(assets / "templates" / "cup.json", R"({"object": {"name": "Cup"}})");
    fuzz::writeFile(assets / "templates" / "tray.json",
                    R"({"object": {"name": "Tray", "children": [{"template": "cup", "name": "A"},
                        {"template": "cup", "name": "B"}]}})");
    // The first cup is finished before the second begins. A guard that remembered each template it
    // had met, and not just those still being built, would refuse this tray.
    eng::Object& tray = engine().scenes().instantiate("tray");
    EXPECT_NE(tray.findChild("A"), nullptr);
    EXPECT_NE(tray.findChild("B"), nullptr);
}

TEST_F(EngineFixture, ObjectsNestedPastTheLimitAreRefusedAndTheOldSceneStays) {
    fuzz::writeFile(dir.path() / "ok.json", nested(100));
    // One level more than ok.json, so the two files stand on either side of the limit.
    fuzz::writeFile(dir.path() / "deep.json", nested(101));
    engine().scenes().loadFileNow(dir.path() / "ok.json");
    ASSERT_NE(engine().find("L99"), nullptr);
    const eng::DataError e =
        errorOf([&] { engine().scenes().loadFileNow(dir.path() / "deep.json"); });
    EXPECT_EQ(e.file(), (dir.path() / "deep.json").string());
    // rfind() with position 0 can match only at the start, so this tests a prefix; the full place
    // runs on down through the nested names.
    EXPECT_EQ(e.place().rfind("/L100/L99/", 0), 0u) << e.place();
    EXPECT_NE(engine().find("L99"), nullptr) << "the old scene is kept";
    // deep.json has an L99 too, so the scene's name is what proves that ok.json is still the one
    // loaded.
    EXPECT_EQ(engine().scenes().activeName(), "ok");
}

TEST_F(EngineFixture, NumbersTooLargeForADoubleAreDataErrorsNamingTheFile) {
    // 1e400 is well-formed JSON, but the largest double is about 1.8e308.
    const std::string huge = R"({"objects": [{"name": "A", "position": [1e400, 0]}]})";
    fuzz::writeFile(dir.path() / "scene.json", huge);
    EXPECT_EQ(errorOf([&] { engine().scenes().loadFileNow(dir.path() / "scene.json"); }).file(),
              (dir.path() / "scene.json").string());

    fuzz::writeFile(assets / "templates" / "big.json", R"({"object": {"scale": 1e400}})");
    EXPECT_EQ(errorOf([&] { engine().scenes().instantiate("big"); }).file(),
              (assets / "templates" / "big.json").string());

    fuzz::writeFile(assets / "resources" / "table.json", R"({"rows": [-1e999]})");
    EXPECT_EQ(errorOf([&] { engine().resources().loadJson("table"); }).file(),
              (assets / "resources" / "table.json").string());

    // The first line is good, so the place shows that lines are counted from 1 and that the fault
    // is pinned to its own line.
    const eng::DataError s = errorOf([] {
        eng::Script::parse("{\"frame\": 0, \"key\": \"Space\"}\n{\"frame\": 1e999}\n", "run.jsonl");
    });
    EXPECT_EQ(s.file(), "run.jsonl");
    EXPECT_EQ(s.place(), "line 2");
}

// Quoting such a value in the error used to recurse once per level, past the end of the stack.
TEST_F(EngineFixture, AValueNestedTooDeepToQuoteIsStillAPlainDataError) {
    constexpr int kLevels = 200000;
    // Each bracket is closed, so the text is valid JSON; the refusal has to come from reading the
    // field, where the message would quote the value.
    const std::string deep = std::string(kLevels, '[') + std::string(kLevels, ']');
    fuzz::writeFile(dir.path() / "scene.json",
                    R"({"objects": [{"name": "A", "position": )" + deep + "}]}");
    const eng::DataError e =
        errorOf([&] { engine().scenes().loadFileNow(dir.path() / "scene.json"); });
    EXPECT_EQ(e.place(), "/A field \"position\"");
    EXPECT_NE(std::string(e.what()).find("an array nested too deep to show"), std::string::npos)
        << e.what();

    // The same value goes through the script reader, which reports a line where the scene reader
    // reports a field.
    const eng::DataError s =
        errorOf([&] { eng::Script::parse(R"({"frame": 0, "key": )" + deep + "}\n", "run.jsonl"); });
    EXPECT_EQ(s.place(), "line 1");
}

TEST_F(EngineFixture, AValueQuotedInAnErrorIsCutShortOnACharacterBoundary) {
    // The tag is an array where a text belongs, which brings the value into the error message. 水
    // takes three bytes in UTF-8, so a cut made by byte count alone could leave part of a
    // character.
    fuzz::writeFile(dir.path() / "scene.json", R"({"objects": [{"name": "A", "tag": [")" +
                                                   std::string(75, 'x') + "水水水" + R"("]}]})");
    const std::string what =
        errorOf([&] { engine().scenes().loadFileNow(dir.path() / "scene.json"); }).what();
    // Cut after 80 bytes: the first 水 fits, the second would be split and is left out.
    EXPECT_NE(what.find("x水..."), std::string::npos) << what;
}

TEST_F(EngineFixture, WholeNumbersOutOfRangeAreRefusedNotWrapped) {
    // The type must be registered before a scene that names "Probe" is loaded.
    fuzz::Probe::registerType(engine().registry());
    // Rewrites the same scene file on each call; a refused number throws from loadFileNow(), so
    // the lookup after it runs only for accepted ones.
    const auto load = [&](const std::string& count) {
        fuzz::writeFile(dir.path() / "scene.json",
                        R"({"objects": [{"name": "A", "components": [{"type": "Probe", "count": )" +
                            count + "}]}]}");
        engine().scenes().loadFileNow(dir.path() / "scene.json");
        return engine().find("A")->get<fuzz::Probe>()->count;
    };
    EXPECT_EQ(load("2147483647"), 2147483647);
    // A number written with a fraction part is accepted when its value is whole. The expected
    // value is spelled as a subtraction because 2147483648 does not fit an int, even with a minus
    // in front.
    EXPECT_EQ(load("-2147483648.0"), -2147483647 - 1);
    // Cut to 32 bits, some of these would look harmless: 4294967297 is 2^32 + 1 and would become
    // 1, and 18446744073709551615 is 2^64 - 1 and would become -1.
    for (const char* bad : {"2147483648", "4294967297", "-2147483649", "2147483648.0", "1e300",
                            "-1e300", "18446744073709551615"}) {
        const eng::DataError e = errorOf([&] { load(bad); });
        EXPECT_EQ(e.place(), "/A field \"Probe.count\"") << bad;
        EXPECT_NE(std::string(e.what()).find("out of range"), std::string::npos) << e.what();
    }
    // Numbers beyond a float are refused too, in plain fields and in vectors.
    for (const char* bad :
         {R"("weight": 1e300)", R"("weight": -1e39)", R"("offset": [0, 1e300])"}) {
        fuzz::writeFile(dir.path() / "scene.json",
                        R"({"objects": [{"name": "A", "components": [{"type": "Probe", )" +
                            std::string(bad) + "}]}]}");
        // A float ends at about 3.4e38, so even -1e39, which a double holds easily, has to be
        // refused.
        const eng::DataError e =
            errorOf([&] { engine().scenes().loadFileNow(dir.path() / "scene.json"); });
        EXPECT_NE(std::string(e.what()).find("within range"), std::string::npos) << e.what();
    }
    // 4294967296 is 2^32 and would wrap to layer 0. The values -1 and 3 fit an int, so they test
    // the range of the layer itself.
    for (const char* bad : {"4294967296", "18446744073709551615", "-1", "3"}) {
        fuzz::writeFile(dir.path() / "scene.json",
                        std::string(R"({"objects": [{"name": "A", "layer": )") + bad + "}]}");
        EXPECT_EQ(
            errorOf([&] { engine().scenes().loadFileNow(dir.path() / "scene.json"); }).place(),
            "/A field \"layer\"")
            << bad;
    }
}

// A small tree with one real file and three symlinks: one leads out of the root to a missing
// target, one names itself, and one stays inside. Relative link targets are read from the folder
// holding the link, here the root.
struct ResolveFixture : ::testing::Test {
    fuzz::ScratchDir dir{"resolve"};
    fs::path root = dir.path() / "res";
    ResolveFixture() {
        fuzz::writeFile(root / "sub" / "a.txt", "a");
        fs::create_symlink("../elsewhere/none", root / "gone");
        fs::create_symlink("loop", root / "loop");
        fs::create_symlink("sub", root / "in");
    }
};

TEST_F(ResolveFixture, SymlinksThatCannotBeFollowedAreRefused) {
    EXPECT_EQ(eng::Resources::resolveUnder(root, "gone"), std::nullopt);
    // A new file below the link is refused as well: a path not there yet is fine only if the
    // folders leading to it can be followed.
    EXPECT_EQ(eng::Resources::resolveUnder(root, "gone/new.txt"), std::nullopt);
    EXPECT_EQ(eng::Resources::resolveUnder(root, "loop/x"), std::nullopt);
}

TEST_F(ResolveFixture, PathsNotThereYetAndSymlinksInsideStillResolve) {
    EXPECT_EQ(eng::Resources::resolveUnder(root, "sub/new.txt"), root / "sub" / "new.txt");
    // The result is the real location, with the link "in" replaced by the folder it stands for.
    EXPECT_EQ(eng::Resources::resolveUnder(root, "in/a.txt"), root / "sub" / "a.txt");
}

struct PrefHeaderCase {
    const char* name;
    // Position in the database file of the single byte that is overwritten with value.
    std::size_t offset;
    char value;
};

void PrintTo(const PrefHeaderCase& c, std::ostream* os) {
    *os << c.name;
}

class PrefHeaderTest : public ::testing::TestWithParam<PrefHeaderCase> {};

// Headers SQLite reads but will not use as they are: the store must still end up on a file it
// can write, with the original kept.
TEST_P(PrefHeaderTest, IsMovedAsideAndAFreshFileUsed) {
    fuzz::ScratchDir dir("prefs-header");
    const fs::path file = dir.path() / "prefs.db";
    {
        // The inner scope closes the store, so the file is complete before its bytes are read and
        // altered.
        eng::PrefStore store;
        store.open(file);
        store.setInt("volume", 4);
    }
    std::string bytes = readAll(file);
    // An SQLite header is 100 bytes long, so a longer file surely contains the offsets used here.
    ASSERT_GT(bytes.size(), 100u);
    // Offset 47 is the last byte of a four-byte big-endian number, so a 9 there, after three zero
    // bytes, reads as 9.
    bytes[GetParam().offset] = GetParam().value;
    fuzz::writeFile(file, bytes);

    std::vector<std::string> errors;
    eng::PrefEvents events;
    // The callback writes into errors by reference, so errors has to outlive the store below.
    events.error = [&](std::string_view m) { errors.emplace_back(m); };
    {
        eng::PrefStore store;
        // Set before open(), because the damage is reported while the file is being opened.
        store.setEvents(events);
        EXPECT_TRUE(store.open(file));
        // The default comes back, so the 4 stored earlier was not carried into the fresh file.
        EXPECT_EQ(store.getInt("volume", -1), -1);
        store.setInt("volume", 6);
        EXPECT_TRUE(store.flush());
    }
    // Exactly one report: the write and the flush after the move add none.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("is damaged"), std::string::npos) << errors[0];
    std::size_t aside = 0;
    for (const auto& e : fs::directory_iterator(dir.path())) {
        const std::string name = e.path().filename().string();
        // Its -wal and -shm go along with it.
        if (name.rfind("prefs.db.corrupt-", 0) != 0 || name.ends_with("-wal") ||
            name.ends_with("-shm"))
            continue;
        ++aside;
        // Comparing inside EXPECT_TRUE keeps a failure from printing two binary databases.
        EXPECT_TRUE(readAll(e.path()) == bytes) << "the copy moved aside differs";
    }
    EXPECT_EQ(aside, 1u);
    // Another store on the same path finds the 6, so the fresh file was really written and opens
    // without being replaced again.
    eng::PrefStore again;
    ASSERT_TRUE(again.open(file));
    EXPECT_EQ(again.getInt("volume", -1), 6);
}

// The name field becomes part of the test's name, so it must be unique and use only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Found, PrefHeaderTest,
                         ::testing::Values(
                             // Schema format number: SQLite knows 1 to 4.
                             PrefHeaderCase{"UnknownSchemaFormat", 47, 9},
                             // File format write version: above 2 the file is read-only.
                             PrefHeaderCase{"WriteVersionTooNew", 18, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
