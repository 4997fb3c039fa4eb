// The SDL painter on the headless surface: fills, clipping, opacity, text and bad pictures.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "PictureChecks.h"
#include "platform/render/RenderService.h"
#include "support/TestFile.h"

namespace eng {
namespace {

using test::hex;

// kNone is the same black that draw() clears to, so expecting it means nothing was painted at that
// point.
const Color32 kRed = hex(0xFF0000), kGreen = hex(0x00FF00), kBlue = hex(0x0000FF),
              kYellow = hex(0xFFFF00), kNone = hex(0x000000);

// Gives each test its own headless engine with a 200 by 200 screen, so drawing coordinates in the
// tests can be compared with picture pixels one to one. The engine member comes before render
// because members are built in declaration order and the service is installed into a finished
// engine.
class PainterTest : public ::testing::Test {
  protected:
    PainterTest()
        : engine(config()), render(RenderService::install(engine, RenderMode::Headless)) {}
    static EngineConfig config() {
        EngineConfig c = test::fixtureConfig();
        c.screen.width = 200;
        c.screen.height = 200;
        return c;
    }
    // Draws through an overlay hook on black and reads the picture back.
    Image draw(const PaintHook& fn) {
        // The hook holds fn by reference, so it must be removed before this function returns;
        // removal also keeps one call's drawing out of the next when a test draws in a loop.
        int id = render.addPaintHook(RenderPass::Overlay, 0, [&](Painter& p) {
            p.clear(Color::black());
            fn(p);
        });
        Image img = render.capture();
        render.removePaintHook(id);
        return img;
    }
    Engine engine;
    RenderService& render;
};

TEST_F(PainterTest, BatchedPicturesKeepTheOrderOfEverythingDrawnBetweenThem) {
    // Pictures of one texture are queued together; anything else drawn between them must still
    // land between them, and tints, flips and opacity must survive the batch.
    auto square = render.painter().loadTexture("sprites/square.svg");
    auto quads = render.painter().loadTexture("sprites/quads.svg");
    // y grows upward here. The rectangle covers 50..150 on both axes, so it hides the upper right
    // of the first square at (75, 75), and the green square hides the rectangle from 100 on, at
    // (125, 125). Drawing the queued squares too early or too late would change one of these two
    // colours.
    Image img = draw([&](Painter& p) {
        p.drawTexture(*square, {0, 0, 100, 100}, {.tint = {1, 0, 0, 1}});
        p.fillRect({50, 50, 100, 100}, {0, 0, 1, 1});                          // over the first
        p.drawTexture(*square, {100, 100, 100, 100}, {.tint = {0, 1, 0, 1}});  // over the rect
        p.fillDiscs(std::vector<Disc>{{{25, 175}, 20, {1, 1, 0, 1}}});
        p.drawTexture(*quads, {100, 0, 100, 100}, {.flipX = true});
        // White at 0.5 over the black background gives about 0.5 * 255 = 128, or 0x80 per channel.
        p.pushOpacity(0.5f);
        p.drawTexture(*square, {0, 100, 50, 50}, {.tint = {1, 1, 1, 1}});
        p.popOpacity();
    });
    EXPECT_TRUE(test::near(img.at(25, 25), kRed));
    EXPECT_TRUE(test::near(img.at(75, 75), kBlue));
    EXPECT_TRUE(test::near(img.at(125, 125), kGreen));
    EXPECT_TRUE(test::near(img.at(25, 175), kYellow));
    EXPECT_TRUE(test::near(img.at(125, 75), kGreen));  // quads' green top right, flipped left
    EXPECT_TRUE(test::near(img.at(175, 25), kBlue));   // its blue bottom left, flipped right
    EXPECT_TRUE(test::near(img.at(25, 125), hex(0x808080), 20));  // white at half opacity
}

struct FillCase {
    const char* name;
    ImageFill fill;
    glm::vec2 probe;  // 0..1 in the destination rectangle
    Color32 expected;
};

// The radial cases expect the sweep to start at the top: clockwise, a quarter covers the top
// right, and three quarters leave only the top left empty. Counter-clockwise, the first quarter is
// the top left instead. The reversed flag moves the filled half to the right or the top, without
// moving the picture inside the rectangle.
TEST_F(PainterTest, FilledPictureShowsTheRightPartOfItself) {
    // quads.svg: red top left, green top right, blue bottom left, yellow bottom right.
    const FillCase cases[] = {
        {"horizontal half, left part", {FillMethod::Horizontal, 0.5f}, {0.4f, 0.75f}, kRed},
        {"horizontal half, bottom left", {FillMethod::Horizontal, 0.5f}, {0.4f, 0.25f}, kBlue},
        {"horizontal half, right empty", {FillMethod::Horizontal, 0.5f}, {0.6f, 0.75f}, kNone},
        {"horizontal reversed, right", {FillMethod::Horizontal, 0.5f, true}, {0.6f, 0.75f}, kGreen},
        {"horizontal reversed, left empty",
         {FillMethod::Horizontal, 0.5f, true},
         {0.4f, 0.75f},
         kNone},
        {"vertical half, bottom part", {FillMethod::Vertical, 0.5f}, {0.25f, 0.4f}, kBlue},
        {"vertical half, top empty", {FillMethod::Vertical, 0.5f}, {0.25f, 0.6f}, kNone},
        {"vertical reversed, top", {FillMethod::Vertical, 0.5f, true}, {0.75f, 0.6f}, kGreen},
        {"vertical reversed, bottom empty",
         {FillMethod::Vertical, 0.5f, true},
         {0.75f, 0.4f},
         kNone},
        {"radial quarter clockwise", {FillMethod::Radial, 0.25f}, {0.75f, 0.75f}, kGreen},
        {"radial quarter clockwise, left empty",
         {FillMethod::Radial, 0.25f},
         {0.25f, 0.75f},
         kNone},
        {"radial quarter clockwise, below empty",
         {FillMethod::Radial, 0.25f},
         {0.75f, 0.25f},
         kNone},
        {"radial quarter counter-clockwise",
         {FillMethod::Radial, 0.25f, false, 90.0f, false},
         {0.25f, 0.75f},
         kRed},
        {"radial three quarters, bottom left", {FillMethod::Radial, 0.75f}, {0.25f, 0.25f}, kBlue},
        {"radial three quarters, last quarter empty",
         {FillMethod::Radial, 0.75f},
         {0.25f, 0.75f},
         kNone},
        {"nothing at zero", {FillMethod::Horizontal, 0.0f}, {0.25f, 0.25f}, kNone},
    };
    auto tex = render.painter().loadTexture("sprites/quads.svg");
    ASSERT_TRUE(tex->loaded());
    const RectF dst{40, 40, 120, 120};
    for (const FillCase& c : cases) {
        Image img =
            draw([&](Painter& p) { p.drawTextureFilled(*tex, dst, Color::white(), c.fill); });
        // Turns the 0..1 probe into a pixel: x 0.4 gives 40 + 0.4 * 120 = 88 and 0.6 gives 112, on
        // either side of the half-fill edge at 100. Probes keep away from that edge so that
        // rounding there can't decide the result.
        glm::vec2 at = dst.min() + c.probe * dst.size();
        EXPECT_TRUE(test::near(img.at(int(at.x), int(at.y)), c.expected)) << c.name;
    }
}

TEST_F(PainterTest, ClipsNestAndOpacityMultiplies) {
    Image img = draw([](Painter& p) {
        p.pushClip({0, 0, 100, 100});
        p.pushClip({50, 50, 100, 100});  // intersected: 50..100
        p.fillRect({0, 0, 200, 200}, Color::white());
        p.popClip();
        p.popClip();
        p.pushOpacity(0.5f);
        // Nested opacities multiply: 0.5 * 0.5 = 0.25, and 0.25 * 255 is about 64, or 0x40. After
        // one pop the next square is drawn at 0.5, 0x80, and after the second pop at full white,
        // which shows that each pop restores the level before it.
        p.pushOpacity(0.5f);
        p.fillRect({150, 150, 40, 40}, Color::white());
        p.popOpacity();
        p.fillRect({150, 10, 40, 40}, Color::white());
        p.popOpacity();
        p.fillRect({10, 150, 40, 40}, Color::white());
    });
    EXPECT_TRUE(test::near(img.at(75, 75), hex(0xFFFFFF), 2));
    EXPECT_TRUE(test::near(img.at(25, 25), kNone, 2));    // outside the inner clip
    EXPECT_TRUE(test::near(img.at(120, 120), kNone, 2));  // outside the outer clip
    EXPECT_TRUE(test::near(img.at(170, 170), hex(0x404040), 8));
    EXPECT_TRUE(test::near(img.at(170, 30), hex(0x808080), 8));
    EXPECT_TRUE(test::near(img.at(30, 170), hex(0xFFFFFF), 2));
}

TEST_F(PainterTest, TextIsMeasuredAndWrapped) {
    Painter& p = render.painter();
    TextStyle s{32};
    glm::vec2 one = p.measureText(s, "关");
    glm::vec2 label = p.measureText(s, "关卡 7");
    EXPECT_GT(one.x, 20.0f);
    EXPECT_GT(label.x, one.x * 2.2f);
    TextStyle big{64};
    // Twice the font size should about double the height; 1.7 leaves room for rounding of the
    // font's metrics.
    EXPECT_GT(p.measureText(big, "关卡 7").y, label.y * 1.7f);
    // The last argument is the wrap width: the text must stay within 80 pixels and so need at
    // least two lines.
    glm::vec2 wrapped = p.measureText(s, "提示 提示 提示 提示", 80.0f);
    EXPECT_LE(wrapped.x, 80.0f);
    EXPECT_GT(wrapped.y, label.y * 1.8f);
    EXPECT_FALSE(engine.log().contains("font"));
}

TEST(PainterFont, UnusableFontOverrideIsReportedAndDrawsNothing) {
    ::setenv("BRIMFUL_FONT", "/nonexistent/font.ttf", 1);
    {
        // The engine lives in an inner block so that it is gone before the variable is unset; the
        // variable is set before it is built, and unset so that later tests get the usual font.
        Engine e(test::fixtureConfig());
        auto& r = RenderService::install(e, RenderMode::Headless);
        // An unusable font measures as zero size, and the drawText() call after it must simply
        // return.
        EXPECT_EQ(r.painter().measureText({32}, "关卡"), glm::vec2(0.0f));
        r.painter().drawText({32}, "关卡", {0, 0, 100, 100});
        EXPECT_TRUE(e.log().contains("/nonexistent/font.ttf"));
    }
    ::unsetenv("BRIMFUL_FONT");
}

struct BadPicture {
    const char* path;
    const char* logged;
};

TEST_F(PainterTest, BadPicturesAreLoggedOnceAndDrawNothing) {
    const BadPicture cases[] = {
        {"sprites/absent.svg", "no such file"},
        {"../fixture.json", "leaves the assets folder"},
        {"fixture.json", "cannot read"},
    };
    for (const BadPicture& c : cases) {
        // Clears what earlier pictures logged, so the checks below can only match messages from
        // this load.
        engine.log().clearEntries();
        auto t = render.painter().loadTexture(c.path);
        // A failed load still gives an object, so callers can pass it on to drawTexture() without
        // a null check.
        ASSERT_NE(t, nullptr) << c.path;
        EXPECT_FALSE(t->loaded()) << c.path;
        EXPECT_TRUE(engine.log().contains(c.path)) << c.path;
        EXPECT_TRUE(engine.log().contains(c.logged)) << c.path;
        Image img = draw([&](Painter& p) { p.drawTexture(*t, {0, 0, 200, 200}); });
        EXPECT_EQ(test::share(img, {0, 0, 200, 200}, kNone, 0), 1.0f) << c.path;
    }
}

TEST_F(PainterTest, TexturesAreSharedKeepTheirSizeAndOutliveTheRenderer) {
    auto a = render.painter().loadTexture("sprites/square.svg");
    auto b = render.painter().loadTexture("sprites/square.svg");
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->size(), glm::vec2(64, 64));
    // A component may keep its texture after the render service is gone.
    // On a large target an SVG gets more pixels but keeps its own size and look.
    EngineConfig big = test::fixtureConfig();
    big.screen = {1080, 1920};
    auto other = std::make_unique<Engine>(big);
    auto kept = RenderService::install(*other, RenderMode::Headless)
                    .painter()
                    .loadTexture("sprites/square.svg");
    ASSERT_TRUE(kept->loaded());
    EXPECT_EQ(kept->size(), glm::vec2(64, 64));
    auto quads = other->service<RenderService>().painter().loadTexture("sprites/quads.svg");
    int id = other->service<RenderService>().addPaintHook(RenderPass::Overlay, 0, [&](Painter& p) {
        // Filling the lower half of a 400 high rectangle covers y 0..200, so both probes at y =
        // 150 see the picture's bottom row: blue on the left, yellow on the right.
        p.drawTextureFilled(*quads, {0, 0, 400, 400}, Color::white(), {FillMethod::Vertical, 0.5f});
    });
    Image img = other->service<RenderService>().capture();
    EXPECT_TRUE(test::near(img.at(100, 150), kBlue));
    EXPECT_TRUE(test::near(img.at(300, 150), kYellow));
    other->service<RenderService>().removePaintHook(id);
    other.reset();
    // The pointer is still valid, but the texture reports itself as not loaded once its engine is
    // gone.
    EXPECT_FALSE(kept->loaded());
}

TEST_F(PainterTest, APictureWrittenAgainIsReadAgainByTheNextEngine) {
    // Decoded pictures outlive their engine; one changed on disk since must not be served stale.
    const std::filesystem::path assets = ::test::testFile("-assets");
    std::filesystem::create_directories(assets / "sprites");
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // load reads it.
    auto writeSquare = [&](int side) {
        std::ofstream(assets / "sprites" / "pic.svg")
            << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << side << "\" height=\""
            << side << "\"><rect width=\"" << side << "\" height=\"" << side
            << "\" fill=\"#FFFFFF\"/></svg>";
    };
    auto sizeInAFreshEngine = [&] {
        EngineConfig c = config();
        c.assetsDir = assets;
        Engine other(c);
        return RenderService::install(other, RenderMode::Headless)
            .painter()
            .loadTexture("sprites/pic.svg")
            ->size();
    };
    writeSquare(64);
    EXPECT_EQ(sizeInAFreshEngine(), glm::vec2(64, 64));
    EXPECT_EQ(sizeInAFreshEngine(), glm::vec2(64, 64));
    writeSquare(32);
    const auto file = assets / "sprites" / "pic.svg";
    // Both writes may fall within one tick of the file system's clock, so the time is pushed
    // forward by 2 s to make the change visible by timestamp.
    std::filesystem::last_write_time(
        file, std::filesystem::last_write_time(file) + std::chrono::seconds(2));
    EXPECT_EQ(sizeInAFreshEngine(), glm::vec2(32, 32));
}

}  // namespace
}  // namespace eng
