// The liquid layer in a scene: settled water is drawn as one body with no gaps between touching
// drops, each drop's look follows its state, and the drops' own pictures give way to the layer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <queue>

#include "LevelTestUtil.h"
#include "level/DynamicParticle.h"
#include "platform/physics2d/Physics2D.h"
#include "platform/render/RenderService.h"
#include "platform/render/WorldVisuals.h"

namespace {

using level_test::Level;
using S = DynamicParticle::STATES;

// Blue must reach 180 and lead red by 25 or more; green is not looked at. With blue 200, red 175
// passes and red 180 does not.
bool watery(eng::Color32 c) {
    return c.b >= 180 && int(c.b) - int(c.r) >= 25;
}

// Sorts its own copy by x, then y, and builds the hull as two chains, one left to right and one
// back. Corners that do not turn strictly left are popped, so collinear points drop out and the
// result has the single winding that insideHull depends on. The points must not be empty, because
// the second pass starts from size() - 1.
std::vector<glm::vec2> hullOf(std::vector<glm::vec2> p) {
    std::sort(p.begin(), p.end(),
              [](glm::vec2 a, glm::vec2 b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    // Positive when o, a, b turn left with y up, zero when they lie on a line: (0,0), (1,0), (0,1)
    // gives 1 * 1 - 0 * 0 = 1.
    auto cross = [](glm::vec2 o, glm::vec2 a, glm::vec2 b) {
        return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
    };
    // The first pass pushes n points and the second n - 1, so 2n slots are enough however few are
    // popped.
    std::vector<glm::vec2> h(2 * p.size());
    std::size_t k = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        while (k >= 2 && cross(h[k - 2], h[k - 1], p[i]) <= 0)
            --k;
        h[k++] = p[i];
    }
    // Starts at the last point but one, since the last already ends the first chain. The limit t
    // keeps that shared end point and all before it from being popped by the way back.
    for (std::size_t i = p.size() - 1, t = k + 1; i-- > 0;) {
        while (k >= t && cross(h[k - 2], h[k - 1], p[i]) <= 0)
            --k;
        h[k++] = p[i];
    }
    // The way back ends by pushing the first point again; it is dropped here because insideHull
    // wraps round to the start by itself.
    h.resize(k - 1);
    return h;
}

// Inside means on the left of every edge or exactly on it, which holds only for the winding hullOf
// produces. One edge with q on its right is enough to refuse it.
bool insideHull(const std::vector<glm::vec2>& h, glm::vec2 q) {
    for (std::size_t i = 0; i < h.size(); ++i) {
        const glm::vec2 a = h[i], b = h[(i + 1) % h.size()];
        if ((b.x - a.x) * (q.y - a.y) - (b.y - a.y) * (q.x - a.x) < 0) return false;
    }
    return true;
}

TEST(LiquidLayer, ASettledBasinIsDrawnAsOneBodyOfWater) {
    Level l("liquid_basin.json");
    auto& render = eng::RenderService::install(l.e(), eng::RenderMode::Headless);
    // The start grid has a pitch of 0.165, a little over a drop's 0.16 diameter, so the block
    // begins without overlaps and then settles for three seconds.
    for (int row = 0; row < 20; ++row)
        for (int col = 0; col < 15; ++col)
            l.e().scenes().instantiate(
                "DynamicParticle", nullptr,
                glm::vec3(-1.72f + float(col) * 0.165f, -2.92f + float(row) * 0.165f, 0.0f));
    l.frame(3 * 60);
    const eng::Image img = render.capture();
    std::vector<glm::vec2> centres, world;
    // Both lists are filled in the same pass, so index i means the same drop in each. The gap
    // check below needs that: it measures distance in world units and looks up pixels in screen
    // units.
    for (DynamicParticle* d : l.e().findAllOfType<DynamicParticle>()) {
        world.push_back(glm::vec2(d->object().position()));
        centres.push_back(l.screen(world.back()));
    }
    ASSERT_EQ(centres.size(), 300u);
    // The hull runs through the outermost centres, not the drops' outlines, so the outer rim of
    // the body stays out of the count.
    const std::vector<glm::vec2> hull = hullOf(centres);

    // Water pixels inside the hull, and the largest 4-connected region of them.
    std::vector<int> region(std::size_t(img.width) * std::size_t(img.height), -1);
    int water = 0, largest = 0, regions = 0;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const std::size_t at = std::size_t(y) * std::size_t(img.width) + std::size_t(x);
            // A region starts at a pixel that has no region yet, is watery and has its middle,
            // hence the 0.5, inside the hull. The region number doubles as the visited mark.
            if (region[at] >= 0 || !watery(img.at(x, y)) ||
                !insideHull(hull, {float(x) + 0.5f, float(y) + 0.5f}))
                continue;
            int size = 0;
            std::queue<glm::ivec2> open;
            open.push({x, y});
            // Marked when queued, not when taken out; otherwise several neighbours could queue the
            // same pixel and size would count it more than once.
            region[at] = regions;
            while (!open.empty()) {
                const glm::ivec2 p = open.front();
                open.pop();
                ++size;
                for (glm::ivec2 d :
                     {glm::ivec2(1, 0), glm::ivec2(-1, 0), glm::ivec2(0, 1), glm::ivec2(0, -1)}) {
                    const glm::ivec2 n = p + d;
                    // This must come before the lookups below, which index the region table and
                    // the image with n.
                    if (n.x < 0 || n.y < 0 || n.x >= img.width || n.y >= img.height) continue;
                    const std::size_t k =
                        std::size_t(n.y) * std::size_t(img.width) + std::size_t(n.x);
                    if (region[k] >= 0 || !watery(img.at(n.x, n.y)) ||
                        !insideHull(hull, {float(n.x) + 0.5f, float(n.y) + 0.5f}))
                        continue;
                    region[k] = regions;
                    open.push(n);
                }
            }
            ++regions;
            water += size;
            largest = std::max(largest, size);
        }
    ASSERT_GT(water, 0);
    // The share falls as the water splits up: 950 of 1000 pixels in one region gives 0.95 and
    // passes, two halves of 500 give 0.5 and fail. The assertion above keeps the divisor from
    // being zero.
    const double share = double(largest) / double(water);
    ::testing::Test::RecordProperty("largestWaterRegionShare", std::to_string(share));
    EXPECT_GE(share, 0.9) << regions << " regions";

    // No background between two touching drops.
    int gaps = 0;
    for (std::size_t i = 0; i < world.size(); ++i)
        for (std::size_t j = i + 1; j < world.size(); ++j) {
            // Touching means centres within 0.17, one diameter of 0.16 plus a little slack for
            // drops that rest not quite in contact.
            if (glm::length(world[i] - world[j]) > 0.17f) continue;
            const glm::vec2 m = (centres[i] + centres[j]) * 0.5f;
            // The pixel halfway between the two centres is where a gap would show first; each one
            // that is not watery adds 1.
            gaps += !watery(img.at(int(m.x), int(m.y)));
        }
    EXPECT_EQ(gaps, 0);
}

TEST(LiquidLayer, EachDropIsDrawnByItsStateAndItsOwnPictureGivesWay) {
    Level l("liquid_looks.json");
    auto& render = eng::RenderService::install(l.e(), eng::RenderMode::Headless);
    struct Case {
        S state;
        bool heated;
        glm::vec2 at;
    };
    // The drops stand one unit apart, so each sampled point belongs to one drop. The last is still
    // in the WATER state and differs from the first only by its gas flag.
    const Case cases[] = {{S::WATER, false, {-1.5f, 0.0f}},
                          {S::LAVA, false, {-0.5f, 0.0f}},
                          {S::GAS, false, {0.5f, 0.0f}},
                          {S::WATER, true, {1.5f, 0.0f}}};
    std::vector<eng::Object*> drops;
    for (const Case& c : cases) {
        eng::Object& o =
            l.e().scenes().instantiate("DynamicParticle", nullptr, glm::vec3(c.at, 0.0f));
        auto* body = o.get<eng::Body2D>();
        body->setGravityScale(0.0f);
        o.get<DynamicParticle>()->SetState(c.state);
        // Sets the flag by hand in place of contact with a heater, so the scene needs none.
        if (c.heated) o.get<DynamicParticle>()->gas = true;
        drops.push_back(&o);
    }
    // A single frame leaves the drops practically where they were placed, so the pixels can be
    // sampled at the positions in the table.
    l.frame();
    const eng::Image img = render.capture();
    auto pixel = [&](glm::vec2 w) {
        const glm::vec2 p = l.screen(w);
        return img.at(int(p.x), int(p.y));
    };
    // Two units above the row of drops, as the reference for what an undrawn spot looks like.
    const eng::Color32 background = pixel({0.0f, 2.0f});
    const eng::Color32 water = pixel(cases[0].at), lava = pixel(cases[1].at),
                       gas = pixel(cases[2].at), steam = pixel(cases[3].at);
    EXPECT_TRUE(watery(water));
    EXPECT_GE(lava.r, 220);  // orange-red
    EXPECT_LE(lava.b, 150);
    EXPECT_GT(gas.b, gas.r);  // pale blue-grey, not the warm paper
    EXPECT_NE(gas, background);
    EXPECT_NE(steam, background);
    // Gas may lean to blue, as checked above, but not so far that it passes for water: its blue
    // stays under 180 or leads red by less than 25.
    EXPECT_FALSE(watery(gas));
    for (eng::Object* o : drops)
        EXPECT_FALSE(o->get<eng::SpriteView>()->enabled()) << "the layer draws the drop";

    // Without a layer (no such object in the scene) the drop keeps its own picture.
    Level plain("particles.json");
    eng::Object& o = plain.e().scenes().instantiate("DynamicParticle", nullptr, glm::vec3(0.0f));
    plain.frame();
    EXPECT_TRUE(o.get<eng::SpriteView>()->enabled());
}

// The window's GPU path and the headless software path draw the same water (run under xvfb-run
// with BRIMFUL_WINDOW_TEST=1 and SDL_RENDER_DRIVER=opengl; skipped otherwise).
TEST(LiquidLayer, TheWindowDrawsTheSameWaterAsTheHeadlessTarget) {
    const char* want = std::getenv("BRIMFUL_WINDOW_TEST");
    // The null test has to come first, as a std::string cannot be built from a null pointer. Any
    // value other than exactly "1" skips as well.
    if (!want || std::string(want) != "1")
        GTEST_SKIP() << "set BRIMFUL_WINDOW_TEST=1 with a display";
    // Builds a fresh level for each call, so the render mode is the only thing that differs
    // between the two pictures.
    auto picture = [](eng::RenderMode mode) {
        Level l("liquid_looks.json");
        auto& render = eng::RenderService::install(l.e(), mode);
        // A pool, a thin stream and lone drops, held still (no gravity, too fresh to flow).
        for (int k = 0; k < 120; ++k) {
            // The first 80 form four rows of 20, odd rows shifted by half a pitch; the other 40
            // climb in four columns 0.3 apart. So k = 25 lands at (-0.62, -0.86) and k = 85 at
            // (1.2, 1.5).
            const glm::vec3 at =
                k < 80 ? glm::vec3(-1.5f + 0.16f * float(k % 20) + 0.08f * float(k / 20 % 2),
                                   -1.0f + 0.14f * float(k / 20), 0.0f)
                       : glm::vec3(0.9f + 0.3f * float(k % 4), 1.0f + 0.1f * float(k - 80), 0.0f);
            l.e()
                .scenes()
                .instantiate("DynamicParticle", nullptr, at)
                .get<eng::Body2D>()
                ->setGravityScale(0.0f);
        }
        l.frame();
        return render.capture();
    };
    const eng::Image window = picture(eng::RenderMode::Window);
    const eng::Image headless = picture(eng::RenderMode::Headless);
    // The sizes must agree before the loop, which reads both images at the same x and y.
    ASSERT_EQ(window.width, headless.width);
    ASSERT_EQ(window.height, headless.height);
    int water = 0, differ = 0;
    for (int y = 0; y < window.height; ++y)
        for (int x = 0; x < window.width; ++x) {
            // A pixel counts as water if either picture shows it, and as differing if only one
            // does. With 1000 such pixels, 30 may differ; water that is merely shifted costs
            // pixels on both edges.
            const bool a = watery(window.at(x, y)), b = watery(headless.at(x, y));
            water += a || b;
            differ += a != b;
        }
    // Guards the division and keeps two nearly empty pictures from passing as equal.
    ASSERT_GT(water, 1000);
    ::testing::Test::RecordProperty("waterPixelsThatDiffer",
                                    std::to_string(double(differ) / double(water)));
    EXPECT_LE(double(differ) / double(water), 0.03) << differ << " of " << water;
}

}  // namespace
