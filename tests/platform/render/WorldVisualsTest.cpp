// World renderers through the main camera: draw order, sprite placement, strokes, bad input.
#include <gtest/gtest.h>

#include <functional>

#include "PictureChecks.h"
#include "platform/core/Errors.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderService.h"
#include "platform/render/WorldVisuals.h"
#include "platform/scene/SceneLoader.h"

namespace eng {
namespace {

using test::hex;

const Color32 kRed = hex(0xFF0000), kGreen = hex(0x00FF00), kBlue = hex(0x0000FF),
              kYellow = hex(0xFFFF00), kBlack = hex(0x000000);

// A 200 x 200 screen with a camera showing 2 x 2 world units around the origin.
class WorldTest : public ::testing::Test {
  protected:
    // The view is 2 units high on 200 pixels, so one unit is 100 pixels and the world origin lies
    // at pixel (100, 100). The camera stands at z = -10, so a smaller z is nearer to it in these
    // tests.
    WorldTest() : engine(config()), render(RenderService::install(engine, RenderMode::Headless)) {
        auto& cam = engine.createObject("Camera").add<Camera>();
        cam.orthographicSize = 1.0f;
        cam.background = Color::black();
        cam.object().setPosition({0, 0, -10});
    }
    static EngineConfig config() {
        EngineConfig c = test::fixtureConfig();
        c.screen.width = 200;
        c.screen.height = 200;
        return c;
    }
    // At the origin the sprite covers pixels 50 to 150 on both axes, which puts the probe at (100,
    // 100) in its middle. The tint is what the tests recognise a sprite by.
    SpriteView& sprite(const char* name, const char* file, Color tint) {
        auto& s = engine.createObject(name).add<SpriteView>();
        s.setSprite(file);
        s.pixelsPerUnit = 64.0f;  // square.svg: one world unit
        s.color = tint;
        return s;
    }
    // Declared before render because members are built in declaration order, and the service is
    // installed into this engine.
    Engine engine;
    RenderService& render;
};

// A is the red sprite and is made first, B is the green one made second. The last field is the
// colour expected where they overlap.
struct OrderCase {
    const char* name;
    int orderA;
    float zA;
    int orderB;
    float zB;
    bool bEnabled;
    Color32 top;
};

TEST_F(WorldTest, DrawOrderIsSortingOrderThenFartherFirst) {
    const OrderCase cases[] = {
        {"higher order on top", 0, 0, 1, 0, true, kGreen},
        {"order beats creation", 2, 0, 1, 0, true, kRed},
        {"same order: nearer on top", 0, 1, 0, 0, true, kGreen},
        {"same order: order beats z", 1, 5, 0, -5, true, kRed},
        {"same order: nearer first-made on top", 0, -1, 0, 0, true, kRed},
        {"tie: later made on top", 0, 0, 0, 0, true, kGreen},
        {"disabled draws nothing", 0, 0, 1, 0, false, kRed},
    };
    // The sorting order decides first, then the distance, then the order of creation. With A at
    // order 1 and z 5 against B at order 0 and z -5, B is nearer but A is still painted last and
    // shows red.
    for (const OrderCase& c : cases) {
        SpriteView& a = sprite("A", "sprites/square.svg", {1, 0, 0, 1});
        SpriteView& b = sprite("B", "sprites/square.svg", {0, 1, 0, 1});
        a.sortingOrder = c.orderA;
        b.sortingOrder = c.orderB;
        a.object().setPosition({0, 0, c.zA});
        b.object().setPosition({0, 0, c.zB});
        b.setEnabled(c.bEnabled);
        Image img = render.capture();
        EXPECT_TRUE(test::near(img.at(100, 100), c.top)) << c.name;
        // Both sprites go at once, so the next case starts with an empty view and again makes A
        // before B.
        engine.destroyNow(a.object());
        engine.destroyNow(b.object());
    }
}

TEST_F(WorldTest, DrawOrderFollowsChangesBetweenFrames) {
    // The pass keeps its order from frame to frame; every change must still reach it.
    SpriteView& a = sprite("A", "sprites/square.svg", {1, 0, 0, 1});
    SpriteView& b = sprite("B", "sprites/square.svg", {0, 1, 0, 1});
    struct Step {
        const char* name;
        std::function<void()> change;
        Color32 top;
    };
    // The steps share the two sprites and each starts from the state the one before left, so they
    // cannot be reordered on their own. "order back", for example, only means something after
    // "order raised".
    const Step steps[] = {
        {"later made on top", [] {}, kGreen},
        {"order raised", [&] { a.sortingOrder = 1; }, kRed},
        {"order back", [&] { a.sortingOrder = 0; }, kGreen},
        {"moved nearer",
         [&] {
             // A is now 9 units from the camera and B 10, so A is painted after B although it was
             // made first.
             a.object().setPosition({0, 0, -1});
         },
         kRed},
        {"moved back",
         [&] {
             a.object().setPosition({0, 0, 0});
         },
         kGreen},
        {"disabled", [&] { b.setEnabled(false); }, kRed},
        {"enabled again: creation order kept", [&] { b.setEnabled(true); }, kGreen},
        {"object deactivated", [&] { b.object().setActive(false); }, kRed},
        {"object active again", [&] { b.object().setActive(true); }, kGreen},
        // A renderer added later to the older object draws in its object's place.
        {"added to the older object",
         [&] {
             // The blue sprite is newer than B but belongs to A, which is older than B, so green
             // stays on top. Within A it is painted after the red sprite, which is why blue shows
             // once B is destroyed in the next step.
             auto& late = a.object().add<SpriteView>();
             late.setSprite("sprites/square.svg");
             late.pixelsPerUnit = 64.0f;
             late.color = {0, 0, 1, 1};
         },
         kGreen},
        {"destroyed", [&] { engine.destroy(b.object()); }, kBlue},
    };
    for (const Step& s : steps) {
        s.change();
        EXPECT_TRUE(test::near(render.capture().at(100, 100), s.top)) << s.name;
    }
}

// Notes its calls; paints the whole screen red when preparing.
class Noting : public WorldVisual {
  public:
    // Owned by the test, which must set it before the first capture, since both callbacks write
    // through it without a null check. It must also outlive the last capture.
    std::vector<std::string>* log = nullptr;
    void prepare(Painter& p, const Camera&) override {
        log->push_back("prepare " + object().name());
        p.fillRect({0, 0, 200, 200}, {1, 0, 0, 1});
    }
    void draw(Painter&, const Camera&) override { log->push_back("draw " + object().name()); }
};

TEST_F(WorldTest, EveryVisualPreparesBeforeTheFrameIsClearedAndDrawn) {
    std::vector<std::string> log;
    for (const char* name : {"A", "B", "Off"})
        engine.createObject(name).add<Noting>().log = &log;
    // A disabled visual gets neither call, so "Off" must be missing from the log altogether.
    engine.find("Off")->get<Noting>()->setEnabled(false);
    // What a visual paints while preparing is not in the frame: the clear comes after it.
    EXPECT_TRUE(test::near(render.capture().at(100, 100), kBlack));
    // Both prepare calls come before the first draw, so the two phases are separate passes over
    // the visuals and not a prepare and draw pair for each one.
    EXPECT_EQ(log, (std::vector<std::string>{"prepare A", "prepare B", "draw A", "draw B"}));
}

// Here the camera and the sprite exist before the service is installed, the reverse of WorldTest.
// Installing must therefore pick up renderers already in the engine as well as those added
// afterwards.
TEST(WorldFiles, RenderersMadeBeforeTheServiceAreDrawn) {
    EngineConfig c = test::fixtureConfig();
    c.screen = {200, 200};
    Engine e(c);
    auto& cam = e.createObject("Camera").add<Camera>();
    cam.orthographicSize = 1.0f;
    cam.background = Color::black();
    auto& s = e.createObject("S").add<SpriteView>();
    s.setSprite("sprites/square.svg");
    s.pixelsPerUnit = 64.0f;
    s.color = {1, 0, 0, 1};
    auto& render = RenderService::install(e, RenderMode::Headless);
    EXPECT_TRUE(test::near(render.capture().at(100, 100), kRed));
}

TEST_F(WorldTest, SpriteIsPlacedSizedRotatedAndFlipped) {
    // quads.svg (100 px) at 100 px per unit: one world unit = 100 screen pixels, centred at
    // world (0.5, 0.5) = screen (150, 150).
    SpriteView& s = sprite("Q", "sprites/quads.svg", Color::white());
    s.pixelsPerUnit = 100.0f;
    s.object().setPosition({0.5f, 0.5f, 0});
    struct Case {
        const char* name;
        float rotation;
        bool flipX;
        Color32 topLeft;
    } cases[] = {
        {"upright", 0, false, kRed},
        {"flipped", 0, true, kGreen},
        {"quarter turn counter-clockwise", 90, false, kGreen},
    };
    // The sprite covers pixels 100 to 200 on both axes, so (120, 180) lies in its top left
    // quarter. That quarter is red when upright. A flip and a quarter turn counter-clockwise each
    // bring the top right quarter there, which is green.
    for (const Case& c : cases) {
        s.object().setEulerAngles({0, 0, c.rotation});
        s.flipX = c.flipX;
        Image img = render.capture();
        EXPECT_TRUE(test::near(img.at(120, 180), c.topLeft)) << c.name;
        EXPECT_TRUE(test::near(img.at(80, 150), kBlack)) << c.name;  // outside its unit
    }
    // At half scale the sprite covers pixels 125 to 175 around the same centre. (140, 160) is
    // still in the red quarter, while (120, 180), inside before, now shows the background.
    s.object().setLocalScale({0.5f, 0.5f, 1});
    s.object().setEulerAngles({0, 0, 0});
    Image img = render.capture();
    EXPECT_TRUE(test::near(img.at(140, 160), kRed));
    EXPECT_TRUE(test::near(img.at(120, 180), kBlack));
}

TEST_F(WorldTest, StrokeHasRoundEndsWidthAndColourAlongItsLength) {
    auto& line = engine.createObject("Line").add<PolylineView>();
    line.points = {{-0.6f, 0, 0}, {0.6f, 0, 0}};  // screen x 40..160 at y 100
    line.widthStart = 0.1f;                       // 10 px
    line.widthEnd = 0.4f;                         // 40 px
    line.colorStart = {1, 0, 0, 1};
    line.colorEnd = {0, 0, 1, 1};
    Image img = render.capture();
    EXPECT_GT(img.at(45, 100).r, 200);                   // red near the start
    EXPECT_GT(img.at(155, 100).b, 200);                  // blue near the end
    // Both probes sit 12 px above the line. At x = 45 the stroke is about 11 px wide, so it
    // reaches less than 6 px up. At x = 150 it is 10 + 30 * 110 / 120 = 37.5 px wide and reaches
    // almost 19 px up.
    EXPECT_TRUE(test::near(img.at(45, 112), kBlack));    // thin at the start
    EXPECT_FALSE(test::near(img.at(150, 112), kBlack));  // thick at the end
    EXPECT_FALSE(test::near(img.at(172, 100), kBlack));  // round cap past the last point
    // The last point is at x = 160 and the stroke is 40 px wide there, so a round cap of radius 20
    // reaches x = 180 and covers the probe at 172. Without it the stroke stops at 160.
    line.roundJoins = false;
    EXPECT_TRUE(test::near(render.capture().at(172, 100), kBlack));
    // Local points follow the object; world points do not.
    line.roundJoins = true;
    line.object().setPosition({0, 0.5f, 0});
    EXPECT_FALSE(test::near(render.capture().at(100, 100), kBlack));
    // The object stands half a unit up, which is 50 px. Read as local points, the same coordinates
    // move the stroke from y = 100 to y = 150.
    line.useWorldSpace = false;
    img = render.capture();
    EXPECT_TRUE(test::near(img.at(100, 100), kBlack));
    EXPECT_FALSE(test::near(img.at(100, 150), kBlack));
    // The material tint multiplies both colours.
    line.materialTint = {0, 0, 0, 1};
    // The start colour was pure red, and a tint of zero leaves none of it, even within the wide
    // tolerance of 60.
    EXPECT_EQ(test::share(render.capture(), {0, 0, 200, 200}, kRed, 60), 0.0f);
}

TEST_F(WorldTest, KeptStrokeIsRebuiltWhenWhatItIsMadeOfChanges) {
    // A stroke drawn once is kept; each change below must show in the next picture.
    auto& line = engine.createObject("Line").add<PolylineView>();
    line.points = {{-0.5f, 0, 0}, {0.5f, 0, 0}};  // screen x 50..150 at y 100
    line.widthStart = line.widthEnd = 0.1f;
    line.colorStart = line.colorEnd = {1, 0, 0, 1};
    Camera& cam = *Camera::main(engine);
    struct Step {
        const char* name;
        std::function<void()> change;
        glm::ivec2 probe;
        Color32 expected;
    };
    // Every step keeps the changes made before it, so a probe depends on all earlier steps. A
    // probe is chosen where the picture of a stale stroke would show another colour.
    const Step steps[] = {
        {"as built", [] {}, {100, 100}, kRed},
        {"a point moved",
         [&] {
             // World (0.5, 0.5) is screen (150, 150), where the flat stroke at y = 100 did not
             // reach.
             line.setPoint(1, {0.5f, 0.5f, 0});
         },
         {150, 150},
         kRed},
        {"a point added",
         [&] {
             // The count grows first so that index 2 exists when it is filled. The new segment
             // runs straight down from (150, 150) to (150, 50) and crosses the probe at y = 100.
             line.setPointCount(3);
             line.setPoint(2, {0.5f, -0.5f, 0});
         },
         {150, 100},
         kRed},
        {"camera moved",
         [&] {
             // Moving the camera half a unit to the right shifts the picture 50 px to the left, so
             // the corner at (150, 150) now appears at (100, 150).
             cam.object().setPosition({0.5f, 0, -10});
         },
         {100, 150},
         kRed},
        {"camera zoomed", [&] { cam.orthographicSize = 2.0f; }, {75, 112}, kRed},
        {"colour changed",
         [&] {
             // The zoom before this step made a unit 50 px, with the camera centred on x = 0.5.
             // The probe x = 75 is therefore world x = 0, where the first segment is at y = 0.25,
             // or 100 + 12.5 px. Only the colour differs from the previous step.
             line.colorStart = line.colorEnd = {0, 1, 0, 1};
         },
         {75, 112},
         kGreen},
        {"object moved, local points",
         [&] {
             line.useWorldSpace = false;
             // One unit down is 50 px at the current zoom, so the place probed before at y = 112
             // is now at y = 62.
             line.object().setPosition({0, -1, 0});
         },
         {75, 62},
         kGreen},
    };
    for (const Step& s : steps) {
        s.change();
        Image img = render.capture();
        EXPECT_TRUE(test::near(img.at(s.probe.x, s.probe.y), s.expected)) << s.name;
    }
}

TEST_F(WorldTest, DiscBatchDrawsEveryCircleInWorldUnits) {
    auto& batch = engine.createObject("Water").add<DiscBatch>();
    // The centres are 0.4 units apart from x = -0.8, which gives screen x = 20, 60, 100, 140 and
    // 180. With a radius of 10 px the first disc ends at 30 and the second begins at 50, so 40
    // lies in the gap.
    for (int i = 0; i < 5; ++i)
        batch.discs.push_back({{-0.8f + 0.4f * i, 0.0f}, 0.1f, {0, 0, 1, 1}});
    Image img = render.capture();
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(test::near(img.at(20 + 40 * i, 100), kBlue)) << i;
    EXPECT_TRUE(test::near(img.at(40, 100), kBlack));  // between two discs
    EXPECT_TRUE(test::near(img.at(20, 112), kBlack));  // radius 10 px
}

TEST(WorldFiles, MissingSpriteIsLoggedWithItsObjectAndDrawsNothing) {
    Engine e(test::fixtureConfig());
    auto& render = RenderService::install(e, RenderMode::Headless);
    e.scenes().loadFileNow(std::filesystem::path(BRIMFUL_TEST_SCENES) /
                           "render/missing_sprite.json");
    Image img = render.capture();
    // A second frame is drawn only for the log: the missing picture must be reported once, not
    // again with each frame.
    render.capture();
    // With a tolerance of 0 and a share of exactly 1, each pixel must be the plain blue
    // background, so the missing sprite may leave no placeholder behind.
    EXPECT_EQ(test::share(img, {0, 0, 540, 960}, kBlue, 0), 1.0f);
    int lines = 0;
    // An entry counts only when it names both the object and the picture, so a message with just
    // one of them would leave the count at 0.
    for (const LogEntry& l : e.log().entries())
        lines += l.text.find("/Ghost") != std::string::npos &&
                 l.text.find("sprites/no-such-picture.svg") != std::string::npos;
    EXPECT_EQ(lines, 1);
}

TEST(WorldFiles, SpriteFieldOfTheWrongKindNamesFileObjectAndField) {
    Engine e(test::fixtureConfig());
    try {
        e.scenes().loadFileNow(std::filesystem::path(BRIMFUL_TEST_SCENES) /
                               "render/bad_sprite.json");
        // Reached only when the load did not throw. An exception of another type is not caught
        // here and fails the test too.
        FAIL() << "no error";
    } catch (const DataError& err) {
        std::string what = err.what();
        EXPECT_NE(what.find("bad_sprite.json"), std::string::npos) << what;
        EXPECT_NE(what.find("/Broken"), std::string::npos) << what;
        EXPECT_NE(what.find("sprite"), std::string::npos) << what;
    }
}

}  // namespace
}  // namespace eng
