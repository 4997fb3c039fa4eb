#pragma once
// The pieces of the search: what a level looks like to it, candidates, one play of a candidate
// with its score, and the cross-entropy sampler that proposes the next candidates.
#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/App.h"
#include "solve/Solver.h"

namespace solve {

/// What the search reads of a level at its start.
struct LevelShape {
    glm::vec2 viewMin{-2.8f, -5.0f}, viewMax{2.8f, 5.0f};  // the visible world
    struct Tap {
        glm::vec2 position{0.0f};
        glm::vec2 force{0.0f};
        bool water = true;
    };
    glm::vec2 gravity{0.0f, -9.81f};
    std::vector<Tap> taps;
    glm::vec2 mouth{0.0f};         // centre of the glass's mouth
    float mouthHalfWidth = 0.67f;  // walls either side of the centre
    // Where a stroke may start: a grid over the visible world, false where the UI would take the
    // press.
    float cell = 0.1f;
    int columns = 0, rows = 0;
    std::vector<std::uint8_t> startable;

    // Height of the first solid surface below the source taps, a column of `cell` each across the
    // view (the floor where nothing stands); what a ramp can rest on.
    std::vector<float> ground;

    /// The taps whose drops are to reach the glass: the water ones, or every tap in a level
    /// without water (lava fills the glass there). Lava and vents besides water are hazards.
    std::vector<const Tap*> sources() const;
    bool canStartAt(glm::vec2 p) const;
    float groundAt(float x) const;
    /// Where a drop from the tap, thrown by its push, falls through `height` (or the first
    /// surface below, without one), ignoring the drops around it.
    float landingX(const Tap& tap, std::optional<float> height = std::nullopt) const;
    /// Distance from a point to the glass's mouth; 0 inside the glass.
    float distanceToGlass(glm::vec2 p) const;
};

/// Reads the level's shape from a play's first frames; nullopt (with `error`) when it does not
/// start as a level.
std::optional<LevelShape> readLevelShape(const AppOptions& options, const std::string& level,
                                         std::string& error);

/// How one candidate did.
struct Outcome {
    bool won = false;
    int inGlass = 0;
    int stars = 0;
    float inkLeft = 0.0f;
    float nearness = 0.0f;  // 0 to 71: how near the particles that missed came to the glass
    long long winFrame = -1;
    bool abandoned = false;  // cut short: says nothing of the candidate
    double score() const;
};

/// Plays one candidate from a fresh store and scores it; stops early once the water has settled
/// without a win. `abandon` (checked every few frames) ends a play whose outcome is no longer
/// wanted: the result is then marked `abandoned`.
Outcome playCandidate(const AppOptions& options, const std::string& level, const LevelShape& shape,
                      const std::vector<Stroke>& strokes,
                      const std::function<bool()>& abandon = {});

/// Strokes as one text line and back (how candidates travel to worker processes).
std::string encodeStrokes(const std::vector<Stroke>& strokes);
std::vector<Stroke> decodeStrokes(const std::string& line);
std::string encodeOutcome(const Outcome& o);
Outcome decodeOutcome(const std::string& line);

/// Cross-entropy search over a few families of candidates (one or two strokes, 3 to 8 points),
/// each a Gaussian over the points and the finger speed, first centred on ramps from the taps
/// towards the glass. A family that stops improving starts again from a fresh guess.
class Sampler {
  public:
    Sampler(const LevelShape& shape, std::uint64_t seed, int generation);

    struct Ticket {
        int family = -1;
        std::vector<float> genes;
    };
    /// The next candidate to play.
    Ticket propose();
    /// A played candidate's score, fed back in any order.
    void report(const Ticket& ticket, double score);

    std::vector<Stroke> strokesOf(const Ticket& ticket) const;

  private:
    struct Family {
        int strokes = 1, points = 3;
        std::vector<float> mean, sigma;
        std::vector<std::pair<double, std::vector<float>>> batch;  // this generation's plays
        double best = -1.0;
        int stale = 0;  // generations without a better play
        int restarts = 0;
    };
    void seedFamily(Family& f, bool fresh);
    std::vector<float> rampGenes(const Family& f, bool fresh);
    /// A ramp from beyond the tap down to above the glass's mouth, resting on what is below it.
    std::pair<glm::vec2, glm::vec2> restingRamp(const LevelShape::Tap& tap, bool fresh);
    glm::vec2 clampPoint(glm::vec2 p) const;

    LevelShape shape_;
    std::mt19937_64 rng_;
    int generation_;
    std::vector<Family> families_;
    int turn_ = 0;
};

}  // namespace solve
