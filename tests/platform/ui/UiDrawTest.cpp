/*
 * Checks what the UI hands to the painter when it draws. A painter that only stores the calls of
 * interest is passed to UiEvents::draw() for one render pass, and the tests then compare the
 * stored rectangles, texts and filled textures with expected values. The fixture loads
 * widgets.json on a 540 x 960 screen and runs one frame before anything is painted. Changes made
 * to a component afterwards show up in the next paint() without another frame. Boxes are in screen
 * pixels with y growing upwards.
 */
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/render/Painter.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiLabel.h"

namespace eng {
namespace {

class FakeTexture : public Texture {
  public:
    // The size is arbitrary; the tests tell textures apart by path alone.
    explicit FakeTexture(std::string path) : Texture(std::move(path), 64, 64) {}
};

// Records what the UI asks to draw.
class RecordingPainter : public Painter {
  public:
    struct Rect {
        RectF r;
        Color c;
    };
    struct Text {
        std::string text;
        TextStyle style;
        RectF box;
    };
    struct Filled {
        std::string path;
        RectF r;
        Color tint;
        ImageFill fill;
    };
    std::vector<Rect> rects;
    std::vector<Text> texts;
    std::vector<Filled> filled;

    glm::ivec2 targetSize() const override { return {540, 960}; }
    void clear(Color) override {}
    void fillRect(const RectF& r, Color c) override { rects.push_back({r, c}); }
    // Overrides with empty bodies leave no trace, so a test that needs strokes, clips or plain
    // textures must first make them record.
    void strokeRect(const RectF&, Color, float) override {}
    void fillRoundedRect(const RectF& r, float, Color c) override { rects.push_back({r, c}); }
    void fillTriangles(std::span<const glm::vec2>, Color) override {}
    void drawTexture(const Texture&, const RectF&, const TextureDraw&) override {}
    void drawTextureFilled(const Texture& t, const RectF& r, Color tint,
                           const ImageFill& f) override {
        // Keeps the path rather than the texture, so the record stays valid however long the
        // texture lives.
        filled.push_back({t.path(), r, tint, f});
    }
    void drawText(const TextStyle& s, std::string_view utf8, const RectF& box) override {
        // A string_view does not own its characters, so the text is copied to be readable after
        // draw() has returned.
        texts.push_back({std::string(utf8), s, box});
    }
    glm::vec2 measureText(const TextStyle&, std::string_view, float) override { return {}; }
    void drawPolyline(std::span<const glm::vec2>, const StrokeStyle&) override {}
    void fillDiscs(std::span<const Disc>) override {}
    void pushClip(const RectF&) override {}
    void popClip() override {}
    void pushOpacity(float) override {}
    void popOpacity() override {}
    std::shared_ptr<Texture> loadTexture(const std::string& path) override {
        return std::make_shared<FakeTexture>(path);
    }
};

void expectRect(const RectF& got, const RectF& want) {
    EXPECT_NEAR(got.x, want.x, 1e-3f);
    EXPECT_NEAR(got.y, want.y, 1e-3f);
    EXPECT_NEAR(got.w, want.w, 1e-3f);
    EXPECT_NEAR(got.h, want.h, 1e-3f);
}

class UiDraw : public ::testing::Test {
  protected:
    void SetUp() override {
        e = test::makeUiEngine(540, 960);
        e->scenes().loadFileNow(test::uiScene("widgets.json"));
        e->runFrame();
    }
    // Starts from an empty recorder on every call, so records of two passes or two states never
    // mix.
    RecordingPainter paint(RenderPass pass) {
        RecordingPainter p;
        UiEvents::of(*e).draw(p, pass);
        return p;
    }
    std::unique_ptr<Engine> e;
};

TEST_F(UiDraw, OverlayDrawsFilledBarAndScaledLabel) {
    EXPECT_TRUE(paint(RenderPass::World).rects.empty()) << "overlay canvases draw last";
    RecordingPainter p = paint(RenderPass::Overlay);
    const Color ink{0x3D / 255.f, 0xA9 / 255.f, 0xFC / 255.f, 1};
    auto bar = std::find_if(p.rects.begin(), p.rects.end(), [&](auto& r) { return r.c == ink; });
    ASSERT_NE(bar, p.rects.end());
    // 600 x 40 at half scale, 20 px under the top, 60 % of it shown from the left.
    expectRect(bar->r, {120, 920, 180, 20});

    // Stops the test here on a wrong count, because indexing an empty vector below would be
    // undefined.
    ASSERT_EQ(p.texts.size(), 1u);
    EXPECT_EQ(p.texts[0].text, "关卡 7");
    EXPECT_FLOAT_EQ(p.texts[0].style.sizePx, 37.5f);
    EXPECT_EQ(p.texts[0].style.alignH, TextAlignH::Center);
    EXPECT_EQ(p.texts[0].style.alignV, TextAlignV::Middle);
    expectRect(p.texts[0].box, {120, 860, 300, 50});
}

TEST_F(UiDraw, SpriteFillAndFadeReachThePainter) {
    auto& ink = test::componentAt<UiImage>(*e, "/Canvas/Ink");
    ink.sprite = "sprites/ink.svg";
    // With a sprite set, the bar arrives as a filled texture instead of a plain rectangle, and
    // origin 1 shows up as a reversed horizontal fill. The painter gets the whole 300 px box plus
    // the amount 0.6, whereas the plain bar was already cut to 300 * 0.6 = 180 px.
    ink.fillOrigin = 1;
    auto& title = test::componentAt<UiLabel>(*e, "/Canvas/Title");
    title.fadeOpacity(0.5f, 0.0f);
    RecordingPainter p = paint(RenderPass::Overlay);
    ASSERT_EQ(p.filled.size(), 1u);
    EXPECT_EQ(p.filled[0].path, "sprites/ink.svg");
    EXPECT_EQ(p.filled[0].fill.method, FillMethod::Horizontal);
    EXPECT_TRUE(p.filled[0].fill.reversed);
    EXPECT_FLOAT_EQ(p.filled[0].fill.amount, 0.6f);
    expectRect(p.filled[0].r, {120, 920, 300, 20});
    ASSERT_EQ(p.texts.size(), 1u);
    EXPECT_FLOAT_EQ(p.texts[0].style.color.a, 0.5f);
    // The fade is applied to the drawn style only; the label's own colour keeps its full alpha.
    EXPECT_EQ(title.color, Color::black());

    title.fadeOpacity(0.0f, 0.0f);
    // At zero opacity the label is skipped altogether, not drawn with alpha 0.
    EXPECT_TRUE(paint(RenderPass::Overlay).texts.empty());
}

}  // namespace
}  // namespace eng
