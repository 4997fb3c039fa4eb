// The text field as the player types into it: the keyboard is taken by a press on the field and
// let go by escape or a press elsewhere; typed text, backspace and enter; what is kept and shown.
#include "platform/ui/UiTextField.h"

#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiLabel.h"

namespace eng {
namespace {

using test::componentAt;
using test::pressAt;
using test::releaseAt;

constexpr glm::vec2 kOnField{200, 1050};
constexpr glm::vec2 kOnButton{200, 150};

class TextField : public ::testing::Test {
  protected:
    void SetUp() override {
        e = test::makeUiEngine();
        e->scenes().loadFileNow(test::uiScene("textfield.json"));
        e->runFrame();
        f().addSubmitListener([this](const std::string& t) { submitted.push_back(t); });
        f().addCancelListener([this] { ++cancels; });
    }
    UiTextField& f() { return componentAt<UiTextField>(*e, "/Canvas/Field"); }
    std::string shown() { return componentAt<UiLabel>(*e, "/Canvas/Field/Text").text; }
    void tap(glm::vec2 at) {
        pressAt(*e, at);
        releaseAt(*e, at);
    }
    void type(const std::string& t) {
        e->input().feedText(t);
        e->runFrame();
    }
    void key(Key k, int repeats = 0) {
        e->input().feedKeyDown(k);
        for (int i = 0; i < repeats; ++i)
            e->input().feedKeyRepeat(k);
        e->input().feedKeyUp(k);
        e->runFrame();
    }
    std::unique_ptr<Engine> e;
    std::vector<std::string> submitted;
    int cancels = 0;
};

TEST_F(TextField, APressTakesTheKeyboardAndTypingEditsTheText) {
    type("ignored");  // nothing holds the keyboard yet
    EXPECT_EQ(f().text(), "");
    EXPECT_EQ(shown(), "路径");
    tap(kOnField);
    EXPECT_TRUE(f().focused());
    EXPECT_TRUE(e->input().textInputRequested());
    EXPECT_TRUE(e->input().textInput()) << "the frames after the press see the keyboard taken";
    type("ab");
    type("关卡");
    EXPECT_EQ(f().text(), "ab关卡");
    EXPECT_EQ(shown(), "ab关卡|");
    key(Key::Backspace);  // a whole character, not a byte
    EXPECT_EQ(f().text(), "ab关");
    key(Key::Backspace, 2);  // held: the keyboard's repeats erase on
    EXPECT_EQ(f().text(), "");
    key(Key::Backspace);
    EXPECT_EQ(f().text(), "");
    type("x.json");
    key(Key::Return);
    EXPECT_EQ(submitted, std::vector<std::string>{"x.json"});
    EXPECT_TRUE(f().focused()) << "enter hands the text over; the listener decides what next";
}

TEST_F(TextField, EscapeOrAPressElsewhereLetsGoAndKeepsTheText) {
    tap(kOnField);
    type("keep");
    key(Key::Escape);
    EXPECT_FALSE(f().focused());
    EXPECT_EQ(cancels, 1);
    EXPECT_FALSE(e->input().textInputRequested());
    e->runFrame();
    EXPECT_FALSE(e->input().textInput());
    type("more");
    EXPECT_EQ(f().text(), "keep");
    EXPECT_EQ(shown(), "keep");

    tap(kOnField);
    tap(kOnButton);
    EXPECT_FALSE(f().focused());
    EXPECT_EQ(cancels, 1) << "only escape cancels";
    // Hidden while typing: the keyboard is let go with it.
    tap(kOnField);
    f().object().setActive(false);
    EXPECT_FALSE(e->input().textInputRequested());
}

TEST_F(TextField, OnlyCleanTextUpToTheLengthCapIsKept) {
    const struct {
        const char* name;
        std::string typed;
        std::string kept;
    } cases[] = {
        {"ascii", "a/b c.json", "a/b c.json"},
        {"chinese and emoji", "关卡🙂", "关卡🙂"},
        {"control characters dropped", "a\tb\nc\x7f\u0085d", "abcd"},
        {"invalid bytes dropped", "a\xff\xc3(b\xe4\xb8", "a(b"},
        {"overlong and surrogate forms dropped", "a\xc0\xaf\xed\xa0\x80z", "az"},
        {"cut at 12 characters", "一二三四五六七八九十壹贰叁", "一二三四五六七八九十壹贰"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        f().setText("");
        tap(kOnField);
        type(c.typed);
        EXPECT_EQ(f().text(), c.kept);
        f().setText(c.typed);
        EXPECT_EQ(f().text(), c.kept) << "setText keeps what typing keeps";
    }
    // Full: more typing is dropped, erasing makes room again.
    type("x");
    EXPECT_EQ(UiTextField::length(f().text()), 12u);
    key(Key::Backspace);
    type("末");
    EXPECT_EQ(f().text(), "一二三四五六七八九十壹末");
}

TEST(UiTextFieldShow, ALongTextShowsItsEndAfterAnEllipsis) {
    EXPECT_EQ(UiTextField::visibleEnd("short", 10.0f), "short");
    // Ten wide characters in a box eight wide: the ellipsis and the last seven.
    EXPECT_EQ(UiTextField::visibleEnd("一二三四五六七八九十", 8.0f), "…四五六七八九十");
    const std::string path = "/home/player/levels/a-very-long-folder-name/level.json";
    const std::string shown = UiTextField::visibleEnd(path, 12.0f);
    EXPECT_EQ(shown.rfind("…", 0), 0u);
    EXPECT_TRUE(path.ends_with(shown.substr(std::string("…").size())));
    EXPECT_LE(UiTextField::length(shown), 20u);
}

}  // namespace
}  // namespace eng
