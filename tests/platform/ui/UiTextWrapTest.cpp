// Line breaking of labels: with a measure of one unit per character, and through the painter.
#include "platform/ui/UiTextWrap.h"

#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/render/RenderService.h"
#include "platform/ui/UiLabel.h"

namespace eng {
namespace {

// Counts characters, not bytes: UTF-8 continuation bytes have the form 10xxxxxx, so masking them
// with 0xC0 gives 0x80 and they add nothing. A three-byte Chinese character measures 1, which lets
// the widths in the table below be read as characters per line.
float glyphs(std::string_view s) {
    float n = 0;
    for (unsigned char c : s)
        n += (c & 0xC0) != 0x80;
    return n;
}

TEST(UiTextWrap, BreaksLinesAtTheRightPlaces) {
    struct {
        const char* name;
        const char* text;
        float width;
        std::vector<std::string> lines;
        // How far a line runs past the width, in units of the measure. A closing mark may not
        // start a line, so four characters and a comma at width 4 stay together and give 1.
        float overhang;
    } cases[] = {
        {"line filling the width before a line end", "一二三四\n五六", 4, {"一二三四", "五六"}, 0},
        {"between Chinese characters", "一二三四五六", 4, {"一二三四", "五六"}, 0},
        {"closing mark stays at the end", "一二三四，五六", 4, {"一二三四，", "五六"}, 1},
        {"closing marks in a row", "一二三四」。五", 4, {"一二三四」。", "五"}, 2},
        {"full stop after a full line", "一二三四。", 4, {"一二三四。"}, 1},
        {"opening mark goes with what follows", "一二三「四五」", 4, {"一二三", "「四五」"}, 0},
        {"words at spaces", "ab cd ef", 5, {"ab cd", "ef"}, 0},
        {"space just past the width", "abc de fg", 6, {"abc de", "fg"}, 0},
        {"word wider than the line", "abcdefgh", 3, {"abc", "def", "gh"}, 0},
        {"Latin comma stays with its word", "ab cd, ef", 5, {"ab cd,", "ef"}, 1},
        {"blank lines kept, final line end dropped", "一\n\n二\n", 4, {"一", "", "二"}, 0},
        {"carriage returns ignored", "一\r\n二", 4, {"一", "二"}, 0},
        {"no width: only line ends", "一二三四五六\n七", 0, {"一二三四五六", "七"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UiWrappedText w = wrapUiText(c.text, c.width, glyphs);
        EXPECT_EQ(w.lines, c.lines);
        EXPECT_FLOAT_EQ(w.overhang, c.overhang);
    }
}

TEST(UiTextWrap, LabelLinesThroughThePainter) {
    auto e = test::makeUiEngine(540, 960);
    auto& render = RenderService::install(*e, RenderMode::Headless);
    Painter& p = render.painter();
    UiLabel& label = e->createObject("Label").add<UiLabel>();
    TextStyle style = label.textStyle(1.0f);
    // Measured from the same four characters that start each case, so the first line fills the
    // width exactly whatever the font; a rounding slip would show up as an early break.
    const float width = p.measureText(style, "一二三四").x;
    const float lineHeight = p.measureText(style, "一").y;
    // A width of 0 means no wrapping at all, so a font that measures nothing would make the cases
    // below meaningless.
    ASSERT_GT(width, 0.0f);
    struct {
        const char* name;
        const char* text;
        int lines;
    } cases[] = {
        {"exactly full line before a line end", "一二三四\n五六", 2},
        {"closing mark after a full line", "一二三四。五六", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        label.text = c.text;
        const UiWrappedText& w = label.lines(p, style, width);
        // This has to stop the test on a mismatch, because the next check indexes the second line.
        ASSERT_EQ(w.lines.size(), std::size_t(c.lines));
        EXPECT_EQ(w.lines[1], "五六");
        EXPECT_NEAR(label.textHeight(p, 1.0f, width), lineHeight * c.lines, 1.0f);
    }
}

}  // namespace
}  // namespace eng
