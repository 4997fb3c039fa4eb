#pragma once
// A level as the editor sees it: pieces with a place, a turn and a size, the hint strokes, and
// whatever else the file held (kept as written). It turns into an ordinary level scene and back.
#include <glm/glm.hpp>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class PieceKind { Glass, WaterTap, LavaTap, GasTap, Box, Ramp, Peg, Heater, Star, Mover };

/// Every kind, in palette order.
const std::vector<PieceKind>& allPieceKinds();
/// The kind's key in files and object paths ("glass", "waterTap", ...).
std::string_view pieceKey(PieceKind kind);
std::optional<PieceKind> pieceKindFromKey(std::string_view key);
/// The palette label the player sees.
std::string_view pieceLabel(PieceKind kind);

struct Piece {
    PieceKind kind = PieceKind::Box;
    glm::vec2 position{0.0f};
    float rotation = 0.0f;  // degrees about z
    glm::vec2 size{1.0f};   // the object's scale
    // The sway of a moving piece: offset amplitude per axis and its angular frequency.
    glm::vec2 motionDistance{1.0f, 0.0f};
    float motionFrequency = 1.0f;
    bool motionCircular = false;

    bool operator==(const Piece&) const = default;
};

/// A new piece of a kind at a place, with the kind's usual size.
Piece makePiece(PieceKind kind, glm::vec2 position);
/// Whether the size handle applies (glass and taps keep their pictures' size).
bool pieceScales(PieceKind kind);
/// Half extents of the piece's outline in its own axes, for picking and the selection frame.
glm::vec2 pieceHalfExtents(const Piece& p);
/// Whether a world point lies on the piece.
bool pieceContains(const Piece& p, glm::vec2 world);

struct LevelDoc {
    std::string name;
    std::vector<Piece> pieces;
    std::vector<std::vector<glm::vec2>> hints;  // strokes in drawing order
    std::vector<nlohmann::json> extras;         // entries the editor does not know, kept as read

    bool operator==(const LevelDoc&) const = default;
};

/// The scene entry of one piece (what the level file holds for it).
nlohmann::json pieceEntry(const Piece& p, int index);
/// The whole level scene.
nlohmann::json toScene(const LevelDoc& doc);
/// Reads a level scene; `file` names it in errors. Throws eng::DataError naming the file and the
/// entry when the scene is not a level (no level frame, no glass, no tap) or an entry is malformed.
LevelDoc fromScene(const nlohmann::json& scene, const std::string& file);

/// Why the level cannot be played ("" when it can be): it needs a glass and a tap.
std::string levelProblem(const LevelDoc& doc);

/// Snaps to a grid of `step` units.
glm::vec2 snapTo(glm::vec2 p, float step);
