#pragma once
// The liquid's neighbour pass: rigid drops alone pile up like beads (they stop on gentle slopes,
// stack in columns and lie in pockets between each other). Before each physics step this pass
// pushes close drops apart and evens the speeds of neighbours, in the style of double density
// relaxation (pressure and near pressure from each drop's neighbour density) with a radial and an
// averaging viscosity. It changes velocities only; the physics contacts still keep drops apart.
//
// Neighbours come from a uniform grid hashed into buckets (cells of the largest reach), so a step
// costs about the number of close pairs, never all pairs. No allocation once warm.
#include <cstdint>
#include <glm/glm.hpp>
#include <span>
#include <vector>

/// How one kind of liquid behaves. Accelerations are in world units per second squared.
struct FlowMaterial {
    /// Drops closer than this (centre to centre, world units) act on each other.
    float reach = 0.28f;
    /// Neighbour density (sum of (1 - d/reach)^2) at which pressure is zero; denser pushes apart.
    float restDensity = 0.8f;
    float stiffness = 60.0f;
    /// A pair moving apart faster than this (world units per second) gets no pressure.
    float partingSpeed = 0.1f;
    /// Near pressure: keeps the closest drops from clumping, always pushing.
    float nearStiffness = 60.0f;
    /// Radial viscosity on approaching pairs: linear and quadratic in the approach speed.
    float viscosity = 0.5f;
    float viscosityQuadratic = 0.0f;
    /// 0..1 of the way a drop's velocity moves towards its neighbours' weighted mean each step.
    float smoothing = 0.05f;
    /// Velocity lost per second (drag of the liquid itself), 0 for none.
    float damping = 0.0f;
    /// Speed (world units per second) of a small random sideways stir each step. Drops of one
    /// size stand in columns and rows balanced on each other that nothing in a frictionless
    /// world ever tips; real liquid never holds such a pose.
    float stir = 0.0f;
    /// Largest velocity change one step may give a drop (keeps a squeezed pile from exploding).
    float maxDeltaV = 3.0f;
};

struct FlowDrop {
    glm::vec2 position{0.0f};
    glm::vec2 velocity{0.0f};
    /// Index into the materials; drops of different materials do not act on each other.
    int material = 0;
    /// The stir this drop was given last step (kept by the caller from step to step): it is taken
    /// back before the next is given, so the stir never adds up to a drift.
    float stirred = 0.0f;
};

class FlowPass {
  public:
    /// Adjusts the drops' velocities for a step of dt seconds. A drop whose material index is
    /// outside the materials is left alone.
    void step(std::span<FlowDrop> drops, std::span<const FlowMaterial> materials, float dt);

    /// Close pairs found by the last step.
    int pairCount() const { return static_cast<int>(pairs_.size()); }

  private:
    struct Pair {
        std::uint32_t i, j;
        float q;      // distance / reach, 0..1
        glm::vec2 n;  // unit vector from i to j
    };
    // A drop's cell, index, material and position side by side: the neighbour search reads
    // only the buckets, never the drops in their own (scattered) order.
    struct Entry {
        std::int32_t cx, cy;
        std::uint32_t drop;
        std::int32_t material;
        glm::vec2 position;
    };
    void buildGrid(std::span<const FlowDrop> drops, std::span<const FlowMaterial> materials,
                   float cell);
    void findPairs(std::span<const FlowDrop> drops, std::span<const FlowMaterial> materials);

    std::vector<std::uint32_t> bucketStart_;
    std::vector<Entry> entries_;
    std::vector<std::uint32_t> bucketOf_;
    std::vector<glm::ivec2> cellOf_;
    std::vector<std::uint32_t> fill_;  // where each bucket is filled, then each search cursor
    std::vector<Pair> pairs_;
    std::vector<float> density_, nearDensity_, weight_;
    std::vector<glm::vec2> delta_, mean_;
    std::uint32_t noise_ = 0x9E3779B9u;  // the stir's own sequence, so that a run repeats
};
