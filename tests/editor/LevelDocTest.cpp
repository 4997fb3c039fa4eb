// Levels as the editor keeps them: every piece survives the trip to a scene file and back, a
// hand-written level keeps what the editor does not know, and files that are no level are
// refused with their place.
#include <gtest/gtest.h>

#include <filesystem>

#include "editor/LevelDoc.h"
#include "editor/LevelStore.h"
#include "platform/core/Errors.h"

namespace {

std::filesystem::path fixture(const char* name) {
    return std::filesystem::path(BRIMFUL_TEST_SCENES) / "editor" / name;
}

class PieceRoundTrip : public ::testing::TestWithParam<PieceKind> {};

TEST_P(PieceRoundTrip, ComesBackFromItsSceneAsPlacedTurnedAndSized) {
    LevelDoc doc;
    doc.name = "往返";
    Piece p = makePiece(GetParam(), {-1.25f, 0.75f});
    p.rotation = 30.0f;
    // A size is set only on kinds that can be scaled; the others keep the one makePiece gave them,
    // and that is what the comparison below expects back.
    if (pieceScales(p.kind)) p.size = {1.5f, 0.35f};
    // The motion fields are changed for the mover alone. For other kinds the checks below compare
    // the untouched defaults.
    if (p.kind == PieceKind::Mover) {
        p.motionDistance = {0.0f, 1.5f};
        p.motionFrequency = 2.0f;
        p.motionCircular = true;
    }
    // The piece under test goes first, since it is looked up as pieces[0] after the trip. The
    // glass stands beside it to show that neighbouring pieces stay separate and in order.
    doc.pieces = {p, makePiece(PieceKind::Glass, {1.5f, -3.85f})};
    doc.hints = {{{-2.0f, -1.0f}, {0.5f, -2.0f}}};
    const LevelDoc back = fromScene(toScene(doc), "round.json");
    ASSERT_EQ(back.pieces.size(), 2u);
    // Every entry was recognised as a piece. The message after << is evaluated only on failure, so
    // front() is not called on an empty list.
    EXPECT_TRUE(back.extras.empty()) << back.extras.front().dump();
    const Piece& q = back.pieces[0];
    EXPECT_EQ(q.kind, p.kind);
    EXPECT_NEAR(q.position.x, p.position.x, 1e-4);
    EXPECT_NEAR(q.position.y, p.position.y, 1e-4);
    EXPECT_NEAR(q.rotation, p.rotation, 1e-3);
    EXPECT_NEAR(q.size.x, p.size.x, 1e-4);
    EXPECT_NEAR(q.size.y, p.size.y, 1e-4);
    EXPECT_EQ(q.motionCircular, p.motionCircular);
    EXPECT_NEAR(q.motionDistance.y, p.motionDistance.y, 1e-4);
    EXPECT_NEAR(q.motionFrequency, p.motionFrequency, 1e-4);
    EXPECT_EQ(back.hints, doc.hints);
    EXPECT_EQ(back.name, "往返");
}

// The test names come from pieceKey, so each kind needs a key that is unique and made of
// characters GoogleTest accepts in a name.
INSTANTIATE_TEST_SUITE_P(EveryKind, PieceRoundTrip, ::testing::ValuesIn(allPieceKinds()),
                         [](const auto& info) { return std::string(pieceKey(info.param)); });

TEST(LevelDoc, ATapsTurnIsTheDirectionOfItsJet) {
    Piece tap = makePiece(PieceKind::WaterTap, {0.0f, 0.0f});
    tap.rotation = 90.0f;  // turned counter-clockwise: the jet goes right
    const auto e = pieceEntry(tap, 1);
    // The force sits in the entry's last component, so the order in which components are written
    // matters here.
    const auto& force = e["components"].back()["particleForce"];
    // An unturned tap sends its jet down, (0, -20). Turned by 90 degrees counter-clockwise, that
    // vector becomes (20, 0): the length stays 20 and only the direction changes.
    EXPECT_NEAR(force[0].get<double>(), 20.0, 1e-4);
    EXPECT_NEAR(force[1].get<double>(), 0.0, 1e-4);
    EXPECT_FALSE(e.contains("rotation")) << "the tap's picture stays upright";
}

TEST(LevelDoc, AHandWrittenLevelKeepsWhatTheEditorHasNoPieceFor) {
    const LevelDoc doc = fromScene(readLevelJson(fixture("imported.json")), "imported.json");
    EXPECT_EQ(doc.name, "借来的");
    // The light glass and the sign are kept as written; the tap and the peg are pieces.
    ASSERT_EQ(doc.extras.size(), 2u);
    // An extra is kept as its raw JSON, which is why it is read by key here and not through the
    // fields of a Piece.
    EXPECT_EQ(doc.extras[0]["components"][0]["mass"], 15);
    EXPECT_EQ(doc.extras[1]["name"], "Sign");
    ASSERT_EQ(doc.pieces.size(), 2u);
    EXPECT_EQ(doc.pieces[0].kind, PieceKind::WaterTap);
    EXPECT_NEAR(doc.pieces[0].rotation, 90.0f, 1e-3);
    EXPECT_EQ(doc.pieces[1].kind, PieceKind::Peg);
    ASSERT_EQ(doc.hints.size(), 1u);
    EXPECT_EQ(doc.hints[0].size(), 2u);
    EXPECT_EQ(levelProblem(doc), "") << "the kept glass counts as the level's glass";
    // Compares the whole document, so extras, hints and name must come through another trip
    // unchanged along with the pieces.
    EXPECT_EQ(fromScene(toScene(doc), "again.json"), doc);
}

TEST(LevelDoc, ScenesThatAreNoLevelAreRefusedWithTheFileAndPlace) {
    const struct {
        const char* name;
        const char* scene;
        // The place the message must name. Entries count from 0, so objects[1] is the second. In
        // the last case 1e39 is a valid JSON number but exceeds the largest float, about 3.4e38,
        // so it would turn into infinity as a coordinate.
        const char* place;
    } cases[] = {
        {"no objects", R"({"name": "x"})", "mine.json: /:"},
        {"no level frame", R"({"objects": [{"template": "level/Glass"}]})", "mine.json: /objects:"},
        {"an entry that is no object", R"({"objects": [{"template": "level/Level"}, 3]})",
         "mine.json: objects[1]:"},
        {"a position that is no point",
         R"({"objects": [{"template": "level/Level"}, {"name": "Peg1", "position": "up"}]})",
         "mine.json: objects[1] position:"},
        {"a point that is not finite",
         R"({"objects": [{"template": "level/Level"}, {"name": "Peg1", "position": [1e39, 0]}]})",
         "mine.json: objects[1] position:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            fromScene(nlohmann::json::parse(c.scene), "mine.json");
            // Reached only when nothing was thrown. An exception of another type is not caught
            // below and fails the test too.
            ADD_FAILURE() << "accepted";
        } catch (const eng::DataError& e) {
            EXPECT_NE(std::string(e.what()).find(c.place), std::string::npos) << e.what();
        }
    }
}

TEST(LevelDoc, ALevelWithoutGlassOrTapNamesWhatIsMissing) {
    LevelDoc doc;
    // Both are missing here, and only the glass is named: the problems are reported one at a time,
    // glass before tap.
    EXPECT_EQ(levelProblem(doc), "the level has no glass");
    doc.pieces.push_back(makePiece(PieceKind::Glass, {0.0f, 0.0f}));
    EXPECT_EQ(levelProblem(doc), "the level has no tap");
    // A gas tap will do; the level does not need a water tap in particular.
    doc.pieces.push_back(makePiece(PieceKind::GasTap, {0.0f, 0.0f}));
    EXPECT_EQ(levelProblem(doc), "");
}

TEST(LevelDoc, PickingFollowsThePiecesTurn) {
    Piece ramp = makePiece(PieceKind::Ramp, {0.0f, 0.0f});  // 2 × 0.25
    ramp.rotation = 90.0f;                                  // now standing up
    // Turned by 90 degrees, the ramp covers 0.125 to each side and 1 up and down. So (0, 0.9) is
    // inside and (0.9, 0) outside; without the turn both answers would be reversed.
    EXPECT_TRUE(pieceContains(ramp, {0.0f, 0.9f}));
    EXPECT_FALSE(pieceContains(ramp, {0.9f, 0.0f}));
}

}  // namespace
