/*
 * Checks the colour helpers in Methods and the HTML colour parser that turns text into a Color32.
 * Byte colours are compared exactly, float colours that went through arithmetic within a few units
 * of rounding. The tests share no state, and most walk a table of inputs and expected results.
 */
#include <gtest/gtest.h>

#include "platform/core/ColorParse.h"
#include "util/Methods.h"

namespace {

using eng::Color;
using eng::Color32;

// Compares each channel with gtest's float tolerance, because a value such as 51 / 255 need not
// equal the literal 0.2f bit for bit.
void expectColorNear(const Color& actual, const Color& expected) {
    EXPECT_FLOAT_EQ(actual.r, expected.r);
    EXPECT_FLOAT_EQ(actual.g, expected.g);
    EXPECT_FLOAT_EQ(actual.b, expected.b);
    EXPECT_FLOAT_EQ(actual.a, expected.a);
}

// The channel is scaled by 255, cut toward zero and reduced to its low byte, with no clamping. So
// 0.5 gives 127.5 and then 127, 1.2 gives 306 and wraps to 50, and -0.1 gives -25 and wraps to
// 231.
TEST(MethodsColors, ToColor32TruncatesAndKeepsTheLowByte) {
    struct Case {
        float channel;
        std::uint8_t out;
    };
    for (auto [channel, out] :
         {Case{0.5f, 127}, {1.2f, 50}, {1.0f, 255}, {0.0f, 0}, {0.999f, 254}, {-0.1f, 231}}) {
        Color32 c = Methods::ToColor32({channel, channel, channel, channel});
        EXPECT_EQ(c, (Color32{out, out, out, out})) << channel;
    }
    // Four different values show that no channels are swapped, which the equal channels above
    // cannot.
    EXPECT_EQ(Methods::ToColor32({0.0f, 0.5f, 1.0f, 1.2f}), (Color32{0, 127, 255, 50}));
}

TEST(MethodsColors, ToColorDividesBy255) {
    expectColorNear(Methods::ToColor({255, 51, 0, 102}), {1.0f, 0.2f, 0.0f, 0.4f});
}

TEST(MethodsColors, GetColorFromHexIsOpaque) {
    struct Case {
        const char* text;
        Color out;
    };
    // The results fit a parser input of "#" + text + "FF". "AB" then reads as the four-digit form
    // #ABFF, with each digit doubled, while an empty text leaves only two digits and is refused. A
    // refused text gives the clear colour.
    for (auto [text, out] : {Case{"FF8000", {1.0f, 128 / 255.0f, 0.0f, 1.0f}},
                             {"ff8000", {1.0f, 128 / 255.0f, 0.0f, 1.0f}},
                             {"000000", Color::black()},
                             // Other lengths go wherever the parser takes them.
                             {"AB", {0xAA / 255.0f, 0xBB / 255.0f, 1.0f, 1.0f}},
                             {"zz0000", Color::clear()},
                             {"", Color::clear()},
                             {"#FF0000", Color::clear()}}) {
        SCOPED_TRACE(text);
        expectColorNear(Methods::GetColorFromHex(text), out);
    }
}

TEST(MethodsColors, InvertKeepsAlpha) {
    EXPECT_EQ(Methods::Invert(Color32{10, 20, 30, 40}), (Color32{245, 235, 225, 40}));
    expectColorNear(Methods::Invert(Color{0.25f, 0.5f, 1.0f, 0.3f}), {0.75f, 0.5f, 0.0f, 0.3f});
}

TEST(MethodsColors, SetOneChannel) {
    const Color32 b{10, 20, 30, 40};
    EXPECT_EQ(Methods::SetRed(b, 200), (Color32{200, 20, 30, 40}));
    EXPECT_EQ(Methods::SetGreen(b, 200), (Color32{10, 200, 30, 40}));
    EXPECT_EQ(Methods::SetBlue(b, 200), (Color32{10, 20, 200, 40}));
    EXPECT_EQ(Methods::SetAlpha(b, 200), (Color32{10, 20, 30, 200}));
    // No clamping on float colours.
    const Color f{0.1f, 0.2f, 0.3f, 0.4f};
    EXPECT_EQ(Methods::SetRed(f, 2.0f), (Color{2.0f, 0.2f, 0.3f, 0.4f}));
    EXPECT_EQ(Methods::SetGreen(f, -1.0f), (Color{0.1f, -1.0f, 0.3f, 0.4f}));
    EXPECT_EQ(Methods::SetBlue(f, 0.9f), (Color{0.1f, 0.2f, 0.9f, 0.4f}));
    EXPECT_EQ(Methods::SetAlpha(f, 0.0f), (Color{0.1f, 0.2f, 0.3f, 0.0f}));
}

TEST(ColorParse, AcceptedForms) {
    struct Case {
        const char* text;
        Color32 out;
    };
    // Three or four digits are doubled one by one, so the 8 in #F80 becomes 0x88, which is 136.
    // Alpha is 255 unless the text gives it. Names match in any letter case.
    for (auto [text, out] : {Case{"#F80", {255, 136, 0, 255}},
                             {"#F808", {255, 136, 0, 136}},
                             {"#123456", {0x12, 0x34, 0x56, 255}},
                             {"#12345678", {0x12, 0x34, 0x56, 0x78}},
                             {"#aBcDeF", {0xAB, 0xCD, 0xEF, 255}},
                             {"Red", {255, 0, 0, 255}},
                             {"navy", {0, 0, 128, 255}},
                             {"GREY", {128, 128, 128, 255}}}) {
        // An unlikely starting colour, so that a parser that returned true without writing would
        // be noticed.
        Color32 c{1, 2, 3, 4};
        EXPECT_TRUE(eng::parseHtmlColor(text, c)) << text;
        EXPECT_EQ(c, out) << text;
    }
}

TEST(ColorParse, RefusedTextsLeaveTheColourAlone) {
    // Covers digit counts other than 3, 4, 6 and 8, a digit that is not hexadecimal, a missing
    // "#", a near miss of a colour name and an inner space.
    for (const char* text : {"", "#", "#12", "#12345", "#1234567", "#123456789", "#GG0000",
                             "123456", "red1", "# 12345"}) {
        Color32 c{1, 2, 3, 4};
        EXPECT_FALSE(eng::parseHtmlColor(text, c)) << text;
        EXPECT_EQ(c, (Color32{1, 2, 3, 4})) << text;
    }
}

}  // namespace
