// Stars read as gates: every star collider of a level gets a twinkling ring, and a star lights up
// while the stroke being drawn passes through it, then fades.
#include <gtest/gtest.h>

#include "level/StarGates.h"
#include "platform/render/Camera.h"
#include "platform/render/WorldVisuals.h"
#include "progress/GameRun.h"

namespace {

using flow_test::GameRun;

// Level 30: a wall with a window of three stars at x = 0, y = −1.7, −1.2 and −0.7.
constexpr int kLevel30 = 32;

struct Pencil {
    GameRun& run;
    glm::vec2 screen(glm::vec2 w) {
        return eng::Camera::main(run.e())->worldToScreen(glm::vec3(w, 0.0f));
    }
    void down(glm::vec2 w) {
        run.e().input().feedPointerDown(screen(w));
        run.frame(1);
    }
    void move(glm::vec2 w) {
        run.e().input().feedPointerMove(screen(w));
        run.frame(1);
    }
    void up() {
        run.e().input().feedPointerUp();
        run.frame(1);
    }
};

const StarGates::Gate& gate(GameRun& run, const char* star) {
    const StarGates::Gate* g = run.comp<StarGates>("/Level/GameManager").gateOf(run.at(star));
    if (!g) throw std::runtime_error(std::string("no gate on ") + star);
    return *g;
}

TEST(StarGates, EveryStarColliderGetsARingAndTheCanvasStarsNone) {
    GameRun run(kLevel30);
    auto& gates = run.comp<StarGates>("/Level/GameManager");
    ASSERT_EQ(gates.gates().size(), 3u);
    for (const char* star : {"/Star1", "/Star2", "/Star3"}) {
        const StarGates::Gate& g = gate(run, star);
        EXPECT_NEAR(g.radius, 0.21f, 0.001f) << star;  // the collider's 0.5 at scale 0.42
        ASSERT_TRUE(g.ring) << star;
        EXPECT_TRUE(g.ring->object().activeInHierarchy()) << star;
        EXPECT_FALSE(g.lit->object().activeSelf()) << star;  // dark until the pencil comes
        // The ring under the star's own picture, the light over it.
        const int own = run.comp<eng::SpriteView>(star).sortingOrder;
        EXPECT_LT(g.ring->sortingOrder, own) << star;
        EXPECT_GT(g.lit->sortingOrder, own) << star;
    }
    EXPECT_EQ(gates.gateOf(run.at("/Level/Canvas/Star1")), nullptr);

    // The ring twinkles: its strength changes over a second, but it never vanishes.
    const float a0 = gate(run, "/Star1").ring->color.a;
    float lo = a0, hi = a0;
    for (int i = 0; i < 60; ++i) {
        run.frame(1);
        const float a = gate(run, "/Star1").ring->color.a;
        lo = std::min(lo, a);
        hi = std::max(hi, a);
    }
    EXPECT_GT(hi - lo, 0.1f);
    EXPECT_GT(lo, 0.2f);
}

TEST(StarGates, AStarLightsWhileThePencilPassesThroughItAndFadesAfter) {
    GameRun run(kLevel30);
    Pencil pencil{run};
    pencil.down({-1.2f, -1.0f});
    pencil.move({-0.6f, -1.1f});
    EXPECT_EQ(run.comp<StarGates>("/Level/GameManager").litCount, 0);
    pencil.move({0.0f, -1.2f});  // inside the middle star
    pencil.move({0.05f, -1.22f});
    EXPECT_TRUE(gate(run, "/Star2").isLit);
    EXPECT_FLOAT_EQ(gate(run, "/Star2").glow, 1.0f);
    EXPECT_TRUE(gate(run, "/Star2").lit->object().activeSelf());
    EXPECT_FALSE(gate(run, "/Star1").isLit);
    EXPECT_FALSE(gate(run, "/Star3").isLit);

    pencil.move({0.7f, -1.3f});  // out the other side: the light fades
    pencil.move({1.0f, -1.4f});
    EXPECT_FALSE(gate(run, "/Star2").isLit);
    EXPECT_GT(gate(run, "/Star2").glow, 0.0f);
    pencil.up();
    run.frame(static_cast<int>(StarGates::kFadeSeconds * 60.0f) + 2);
    EXPECT_EQ(gate(run, "/Star2").glow, 0.0f);
    EXPECT_FALSE(gate(run, "/Star2").lit->object().activeSelf());
}

TEST(StarGates, AFastFingerThatJumpsAcrossAStarStillLightsIt) {
    GameRun run(kLevel30);
    Pencil pencil{run};
    pencil.down({-0.6f, -1.65f});
    pencil.move({-0.6f, -1.65f});  // the stroke's first point
    pencil.move({0.6f, -1.75f});   // both points outside the bottom star, the stretch across it
    EXPECT_TRUE(gate(run, "/Star1").isLit);
    EXPECT_FALSE(gate(run, "/Star2").isLit);
}

TEST(StarGates, AStrokeAwayFromTheStarsLightsNone) {
    GameRun run(kLevel30);
    Pencil pencil{run};
    pencil.down({-2.5f, 1.5f});
    pencil.move({-1.0f, 1.5f});
    pencil.up();
    EXPECT_EQ(run.comp<StarGates>("/Level/GameManager").litCount, 0);
    for (const char* star : {"/Star1", "/Star2", "/Star3"})
        EXPECT_EQ(gate(run, star).glow, 0.0f) << star;
}

}  // namespace
