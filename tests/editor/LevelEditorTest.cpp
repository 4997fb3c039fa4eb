// The editor driven as a player drives it: taps and drags on the palette, the pieces, the
// handles and the bars, in the real editor scene on a data folder of the test's own.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "editor/LevelEditor.h"
#include "editor/LevelStore.h"
#include "editor/MyLevelsPage.h"
#include "game/GameTypes.h"
#include "level/GamePlayManager.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneLoader.h"
#include "platform/ui/UiEvents.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiLabel.h"
#include "support/QuietEngine.h"
#include "support/TestFile.h"

namespace fs = std::filesystem;

namespace {

// Runs the real editor scene without a window of its own choosing: input goes in through the
// engine, and results are read from the document, the scene objects and the data folder. The
// folder outlives the engine within a test, so open() can stand for quitting and starting again.
struct Editor : ::testing::Test {
    fs::path data = test::testFile("-data");
    std::unique_ptr<eng::Engine> engine;

    void SetUp() override {
        fs::remove_all(data);
        open();
    }
    void TearDown() override {
        // The engine goes before its folder, so nothing it does while shutting down can write into
        // a folder already removed.
        engine.reset();
        fs::remove_all(data);
    }
    /// A fresh game on the same data folder, in the editor.
    void open(const char* scene = "Editor") {
        // The old game has to end before the new one starts on the same folder; otherwise two
        // engines would share the files for a moment.
        engine.reset();
        engine = test::quietEngine({.dataDir = data, .types = registerGameTypes});
        // The scenes have to be listed first, because indexOf looks the name up in that list.
        engine->scenes().loadBuildList();
        engine->scenes().loadNow(engine->scenes().indexOf(scene));
        // Gives the new scene a frame to start its components before a test looks at them.
        frame();
    }
    // Looked up on every call, because opening a scene replaces the editor object and a kept
    // reference would dangle. The scene must contain an editor, as the pointer is not checked.
    LevelEditor& ed() { return *engine->findOfType<LevelEditor>(); }
    // A reference to the live document. Tests that compare before and after take a copy.
    const LevelDoc& doc() { return ed().doc(); }

    glm::vec2 screen(glm::vec2 world) {
        return eng::Camera::main(*engine)->worldToScreen(glm::vec3(world, 0.0f));
    }
    glm::vec2 centreOf(const std::string& path) {
        eng::UiEvents& ui = eng::UiEvents::of(*engine);
        // Boxes are laid out anew first, so the centre is right even when a bar has just appeared
        // or moved.
        ui.layout();
        return ui.screenBox(*engine->find(path)->get<eng::UiRect>()).centre();
    }
    void frame(int n = 1) {
        for (int i = 0; i < n; ++i)
            engine->runFrame();
    }
    void click(const std::string& path) {
        eng::UiEvents::of(*engine).click(path);
        frame();
    }
    /// Down at `from` (screen), through the world points, up.
    void dragScreen(glm::vec2 from, std::initializer_list<glm::vec2> world) {
        // Press, each move and release get a frame of their own, as in a slow gesture. With no
        // points in the list it is a press and release on the spot.
        engine->input().feedPointerDown(from);
        frame();
        for (glm::vec2 w : world) {
            engine->input().feedPointerMove(screen(w));
            frame();
        }
        engine->input().feedPointerUp();
        frame();
    }
    void drag(glm::vec2 from, std::initializer_list<glm::vec2> world) {
        dragScreen(screen(from), world);
    }
};

TEST_F(Editor, PiecesArePlacedByTapOrDragFromThePaletteOnTheGrid) {
    // A tap without a drag puts the piece at the fixed drop point.
    click("/Canvas/Palette/box");
    ASSERT_EQ(doc().pieces.size(), 1u);
    EXPECT_EQ(doc().pieces[0].position, LevelEditor::kDropPoint);
    // The start is a screen position because the palette belongs to the interface, while the
    // targets are points on the field. The release at (1.6, -3.9) lands on the nearest grid point,
    // (1.5, -4.0).
    dragScreen(centreOf("/Canvas/Palette/glass"), {{0.0f, 0.0f}, {1.6f, -3.9f}});
    ASSERT_EQ(doc().pieces.size(), 2u);
    EXPECT_EQ(doc().pieces[1].kind, PieceKind::Glass);
    EXPECT_EQ(doc().pieces[1].position, glm::vec2(1.5f, -4.0f)) << "snapped to the grid";
    EXPECT_EQ(ed().selected(), 1);
    // Dragged off the palette and back onto the bars: nothing is placed.
    dragScreen(centreOf("/Canvas/Palette/peg"), {{0.0f, -2.0f}});
    EXPECT_EQ(doc().pieces.size(), 3u);
    // The peg above was dropped on the field and made three. This star is released over the Save
    // button instead, so the count must stay at three.
    engine->input().feedPointerDown(centreOf("/Canvas/Palette/star"));
    frame();
    engine->input().feedPointerMove(centreOf("/Canvas/Actions/Save"));
    frame();
    engine->input().feedPointerUp();
    frame();
    EXPECT_EQ(doc().pieces.size(), 3u);

    // Quick drags on a slow frame: the first moves, or the whole gesture, arrive with the press,
    // and the piece still comes from the button it began on.
    engine->input().feedPointerDown(centreOf("/Canvas/Palette/star"));
    engine->input().feedPointerMove(screen({-1.0f, -3.0f}));
    frame();
    engine->input().feedPointerUp();
    frame();
    ASSERT_EQ(doc().pieces.size(), 4u);
    EXPECT_EQ(doc().pieces[3].kind, PieceKind::Star);
    EXPECT_EQ(doc().pieces[3].position, glm::vec2(-1.0f, -3.0f));
    // Press, two moves and release all fall into one frame. The piece must land at the last point,
    // (1.0, -2.0), and not at the first one passed.
    engine->input().feedPointerDown(centreOf("/Canvas/Palette/box"));
    engine->input().feedPointerMove(screen({0.5f, -2.5f}));
    engine->input().feedPointerMove(screen({1.0f, -2.0f}));
    engine->input().feedPointerUp();
    frame();
    ASSERT_EQ(doc().pieces.size(), 5u);
    EXPECT_EQ(doc().pieces[4].kind, PieceKind::Box);
    EXPECT_EQ(doc().pieces[4].position, glm::vec2(1.0f, -2.0f));

    click("/Canvas/TopBar/Grid");
    EXPECT_FALSE(ed().gridOn());
    dragScreen(centreOf("/Canvas/Palette/heater"), {{0.37f, -2.11f}});
    // Without the grid the point is kept as dropped. It has been converted to the screen and back,
    // so it is compared with a tolerance.
    EXPECT_NEAR(doc().pieces.back().position.x, 0.37f, 1e-3);
    EXPECT_NEAR(doc().pieces.back().position.y, -2.11f, 1e-3);
}

TEST_F(Editor, HandlesMoveTurnAndSizeTheSelectedPiece) {
    click("/Canvas/Palette/peg");  // 0.3 × 1.5 at the drop point
    const glm::vec2 at = LevelEditor::kDropPoint;
    // The piece keeps its distance from the pointer: (-0.9, -1.6) less the grab offset (0.05, 0.3)
    // is (-0.95, -1.9), which snaps to (-1, -2). If the centre jumped to the pointer, y would not
    // come out at -2.
    drag(at + glm::vec2(0.05f, 0.3f), {{-0.9f, -1.6f}});  // grabbed above its centre
    EXPECT_EQ(doc().pieces[0].position, glm::vec2(-1.0f, -2.0f));
    // The size handle sits on the upper right corner.
    drag({-0.85f, -1.25f}, {{-0.75f, -1.0f}});
    EXPECT_EQ(doc().pieces[0].size, glm::vec2(0.5f, 2.0f));
    // The turn handle sits above the piece; pulled to the left it turns a quarter.
    const float above = 1.0f + 0.45f;
    // The last point lies straight left of the centre. From straight up to straight left is a
    // quarter turn counter-clockwise, so the rotation is 90.
    drag({-1.0f, -2.0f + above}, {{-1.6f, -1.5f}, {-2.5f, -2.0f}});
    EXPECT_FLOAT_EQ(doc().pieces[0].rotation, 90.0f);
    // A press on the empty field lets go of the piece.
    drag({1.5f, 0.0f}, {});
    EXPECT_EQ(ed().selected(), -1);
}

TEST_F(Editor, UndoAndRedoWalkBackAndForthThroughTheChanges) {
    click("/Canvas/Palette/box");
    click("/Canvas/Palette/ramp");
    // Box and ramp both lie at the drop point; the drag takes the ramp, which was placed last.
    // That makes three changes so far: box, ramp, move.
    drag(LevelEditor::kDropPoint, {{1.0f, -1.0f}});
    // A copy, since doc() refers to the document that the next steps change.
    const LevelDoc moved = doc();
    engine->input().feedKeyDown(eng::Key::Delete);
    frame();
    EXPECT_EQ(doc().pieces.size(), 1u);
    click("/Canvas/TopBar/Undo");
    EXPECT_EQ(doc(), moved);
    // The first undo brought the deleted ramp back. These two take away the move and then the
    // ramp's placing, which leaves the box.
    click("/Canvas/TopBar/Undo");
    click("/Canvas/TopBar/Undo");
    EXPECT_EQ(doc().pieces.size(), 1u);
    EXPECT_EQ(doc().pieces[0].kind, PieceKind::Box);
    click("/Canvas/TopBar/Redo");
    click("/Canvas/TopBar/Redo");
    EXPECT_EQ(doc(), moved);
    // The deletion could still be redone at this point. Adding the star drops it, so the following
    // Redo does nothing and the three pieces stay.
    click("/Canvas/Palette/star");  // a new change ends the redo road
    click("/Canvas/TopBar/Redo");
    EXPECT_EQ(doc().pieces.size(), 3u);
}

TEST_F(Editor, TheHintIsDrawnOnTheFieldAndClearedByItsButton) {
    click("/Canvas/TopBar/Hint");
    ASSERT_TRUE(ed().hintMode());
    drag({-2.0f, -1.0f}, {{-1.0f, -1.3f}, {0.0f, -1.6f}, {1.0f, -2.0f}});
    ASSERT_EQ(doc().hints.size(), 1u);
    // The press and the three moves each give a point, so there are at least four.
    EXPECT_GE(doc().hints[0].size(), 4u);
    EXPECT_EQ(doc().hints[0].front(), glm::vec2(-2.0f, -1.0f));
    EXPECT_TRUE(doc().pieces.empty()) << "drawing the hint places nothing";
    click("/Canvas/Actions/ClearHint");
    EXPECT_TRUE(doc().hints.empty());
}

TEST_F(Editor, AMovingPieceShowsItsSettingsAndTheyChangeItsSway) {
    click("/Canvas/Palette/mover");
    ASSERT_NE(engine->find("/Canvas/MotionBar"), nullptr);
    // A copy of the piece as placed, so the expected values below do not follow the clicks.
    const Piece start = doc().pieces[0];
    click("/Canvas/MotionBar/Axis");  // left-right becomes up-down
    // The sway keeps its width and changes its direction: the old x distance becomes y, and x
    // becomes 0.
    EXPECT_EQ(doc().pieces[0].motionDistance, glm::vec2(0.0f, start.motionDistance.x));
    click("/Canvas/MotionBar/Wider");
    click("/Canvas/MotionBar/Faster");
    // One click on each button adds one step of 0.25.
    EXPECT_FLOAT_EQ(doc().pieces[0].motionDistance.y, start.motionDistance.x + 0.25f);
    EXPECT_FLOAT_EQ(doc().pieces[0].motionFrequency, start.motionFrequency + 0.25f);
    drag({2.0f, 0.5f}, {});  // nothing selected: the bar goes
    EXPECT_EQ(engine->find("/Canvas/MotionBar"), nullptr);
}

TEST_F(Editor, TheCheckTellsTheHintsVerdictWhileTheSolverRunsThenTheDifficulty) {
    // A stand-in for the game's verify and solve: the solve waits until the test lets it end.
    const fs::path gate = test::testFile("-gate"), program = test::testFile("-check.sh");
    fs::remove(gate);
    // The verify branch answers at once, while the solve branch loops until the gate file exists.
    // This holds the editor between the two verdicts for as long as the test needs. The stream
    // closes at the end of the statement, so the script is complete before it is run.
    std::ofstream(program)
        << "#!/bin/sh\n"
           "if [ \"$1\" = verify ]; then\n"
           "  echo \"level $2: won at frame 100, 3 stars, ink left 80 %, 1 hint\"\n"
           "  exit 0\n"
           "fi\n"
           "while [ ! -e '"
        << gate.string()
        << "' ]; do sleep 0.02; done\n"
           "echo \"level $2: won, 2 stars, ink left 61 %, 1 stroke, first win "
           "after 1.5 s, 400 plays in 20.0 s (20.0 a second), 250.0 wins per "
           "1000 plays\"\n";
    // A newly written file is not executable, and the check has to start it as a program.
    fs::permissions(program, fs::perms::owner_all);
    // Set before Check is clicked, so the script is run in place of the game.
    ed().checkExecutable = program.string();
    click("/Canvas/Palette/glass");
    click("/Canvas/Palette/waterTap");
    click("/Canvas/Actions/Check");
    ASSERT_TRUE(ed().checking());
    // Runs frames for up to about 30 s, since the editor takes in the child's output as frames
    // pass. On a timeout it simply returns, and the expectations after it fail.
    auto until = [&](auto done) {
        for (int i = 0; i < 3000 && !done(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            frame();
        }
    };
    until([&] { return ed().status().find("解题中") != std::string::npos; });
    // The hint's verdict is shown although the solver has not answered yet.
    EXPECT_EQ(ed().status(), "提示线可以过关：3 星，解题中…");
    EXPECT_TRUE(ed().checking());
    EXPECT_GE(engine->find("/Canvas/Progress/Fill")->get<eng::UiImage>()->fillAmount(), 0.2f);
    // The file's existence is what lets the solver end; its content is not read.
    std::ofstream(gate) << "go";
    until([&] { return !ed().checking(); });
    // The stars remain the hint's 3, although the solver's line says 2. From the solver comes only
    // the difficulty.
    EXPECT_EQ(ed().status(), "提示线可以过关：3 星，难度 容易");
    // A new store on the same folder reads the mark from disk, which shows that it was saved and
    // not just displayed.
    const LevelMark m = LevelStore(data).mark(doc().name);
    EXPECT_EQ(m.state, LevelMark::State::Won);
    EXPECT_EQ(m.stars, 3);
    EXPECT_EQ(m.difficulty, "容易");
    // These two lie outside the data folder, so TearDown would leave them behind.
    fs::remove(gate);
    fs::remove(program);
}

TEST_F(Editor, TheLevelOutlivesTheEditorAndCanBeEditedFromTheList) {
    click("/Canvas/Palette/glass");
    click("/Canvas/Palette/waterTap");
    click("/Canvas/Actions/Save");
    // Must be a copy: open() destroys the engine, and with it the document that doc() refers to.
    const LevelDoc saved = doc();
    // Back in a new run the draft is where it was.
    open();
    EXPECT_EQ(doc(), saved);
    click("/Canvas/TopBar/New");
    EXPECT_TRUE(doc().pieces.empty());
    // The new level gets a name of its own, so saving it will not replace the one saved before.
    EXPECT_NE(doc().name, saved.name);
    // The list opens the saved level in the editor again.
    open("MyLevels");
    engine->findOfType<MyLevelsPage>()->EditLevel(saved.name);
    // The scene change takes effect in this frame. The editor then gets one more before its
    // document is compared.
    frame();
    EXPECT_EQ(engine->scenes().activeName(), "Editor");
    frame();
    EXPECT_EQ(doc(), saved);
}

TEST_F(Editor, APlayTestIsTheLevelWithAWayBack) {
    click("/Canvas/Palette/glass");
    click("/Canvas/Palette/waterTap");
    click("/Canvas/Actions/Play");
    frame();
    // The played level is not an entry of the build list, so the active scene has no index there.
    EXPECT_EQ(engine->scenes().activeIndex(), -1);
    EXPECT_NE(engine->findOfType<GamePlayManager>(), nullptr);
    click("/PlayReturn/ReturnButton");
    frame();
    EXPECT_EQ(engine->scenes().activeName(), "Editor");
    frame();
    // Save was not clicked in this test, so the pieces have come back from what the editor kept
    // for the trip.
    EXPECT_EQ(doc().pieces.size(), 2u);
}

TEST_F(Editor, TheListPlaysEditsAndDeletesOnlyWhenAskedTwice) {
    // The test's own view of the folder that the page works on. It fills the folder before the
    // page opens and later sees what the page deleted.
    LevelStore store(data);
    for (const char* name : {"甲", "乙"}) {
        LevelDoc d;
        d.name = name;
        d.pieces = {makePiece(PieceKind::Glass, {1.5f, -3.85f}),
                    makePiece(PieceKind::WaterTap, {-1.9f, 1.0f})};
        store.save(d);
    }
    store.setMark("乙", {LevelMark::State::Unwinnable, 0, "", ""});
    // Cut off in the middle of the JSON: the file is listed like a level but cannot be read as
    // one.
    std::ofstream(store.pathFor("坏的")) << "{\"objects\": [";
    open("MyLevels");
    auto label = [&](const std::string& path) {
        eng::Object* o = engine->find(path);
        // A missing row gives a readable text instead of a null access, so a failure shows what
        // was absent.
        return o ? o->get<eng::UiLabel>()->text : std::string("(none)");
    };
    // By name: 乙 (E4 B9 99) before 坏 (E5 9D 8F) before 甲 (E7 94 B2).
    EXPECT_EQ(label("/Canvas/View/List/Row1/Name"), "乙");
    EXPECT_EQ(label("/Canvas/View/List/Row1/Mark"), "无法过关");
    EXPECT_EQ(label("/Canvas/View/List/Row3/Name"), "甲");
    EXPECT_EQ(label("/Canvas/View/List/Row3/Mark"), "未检查");

    click("/Canvas/View/List/Row3/Delete");
    // The first click only changes the button to a question; the file is still there.
    EXPECT_TRUE(store.exists("甲"));
    EXPECT_EQ(label("/Canvas/View/List/Row3/Delete/Text"), "确定?");
    click("/Canvas/View/List/Row3/Delete");
    EXPECT_FALSE(store.exists("甲"));
    // With one of three levels gone the list is built again with two rows.
    EXPECT_EQ(engine->find("/Canvas/View/List/Row3"), nullptr);

    // A broken file is refused with its name; the page stays.
    click("/Canvas/View/List/Row2/Play");
    frame();
    EXPECT_EQ(engine->scenes().activeName(), "MyLevels");
    EXPECT_NE(engine->findOfType<MyLevelsPage>()->status().find(store.pathFor("坏的").string()),
              std::string::npos);
    click("/Canvas/View/List/Row1/Play");
    frame();
    EXPECT_EQ(engine->scenes().activeName(), "乙");
    EXPECT_NE(engine->findOfType<GamePlayManager>(), nullptr);
    click("/PlayReturn/ReturnButton");
    frame();
    // Return leads to the page the game was started from: the list here, the editor when it was a
    // play test.
    EXPECT_EQ(engine->scenes().activeName(), "MyLevels");
}

}  // namespace
