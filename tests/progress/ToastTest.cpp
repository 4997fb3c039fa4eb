#include "progress/Toast.h"

#include <gtest/gtest.h>

#include "FeedbackFixture.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiLabel.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

class ToastTest : public test::FeedbackFixture {
  protected:
    void SetUp() override {
        FeedbackFixture::SetUp();
        toast = at("/Canvas/Toast").get<Toast>();
        ASSERT_NE(toast, nullptr);
    }
    eng::Object& banner() { return toast->object(); }
    const eng::UiImage& image() { return *banner().get<eng::UiImage>(); }
    const eng::UiLabel& text() { return *banner().child(0).get<eng::UiLabel>(); }
    /// Runs to the last frame before `total` game seconds after `since`, expecting the banner
    /// shown all along, then one more frame, in which it must be hidden.
    void expectHiddenAt(double since, double total) {
        while (now() - since + kFrame < total - 1e-6) {
            engine->runFrame();
            ASSERT_TRUE(banner().activeSelf()) << "hidden early, after " << now() - since;
        }
        engine->runFrame();
        EXPECT_FALSE(banner().activeSelf()) << "still shown after " << now() - since;
        EXPECT_NEAR(now() - since, total, 1e-6);
    }
    Toast* toast = nullptr;
};

TEST_F(ToastTest, StartsHiddenAndRegistered) {
    EXPECT_EQ(Toast::instance.get(), toast);
    EXPECT_FALSE(banner().activeSelf());
    EXPECT_EQ(toast->ToastImage.get(), &image());
    EXPECT_EQ(toast->ToastText.get(), &text());
}

TEST_F(ToastTest, HiddenExactlyDelayPlusStayPlusFadeAfterTheCall) {
    struct {
        float delay, fade, stay;
    } cases[] = {{0.0f, 0.3f, 2.0f}, {0.5f, 0.25f, 1.0f}, {1.0f, 0.5f, 0.5f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "delay " << c.delay << " fade " << c.fade << " stay " << c.stay);
        toast->ToastFadeDuration = c.fade;
        toast->ToastDuration = c.stay;
        const double called = now();
        toast->showtoast("你好", c.delay);
        EXPECT_TRUE(banner().activeSelf());
        EXPECT_TRUE(toast->Toasting);
        EXPECT_EQ(text().text, "你好");

        expectHiddenAt(called, c.delay + c.stay + c.fade);
        EXPECT_FALSE(toast->Toasting);
    }
}

TEST_F(ToastTest, FadesInStaysAndFadesOutWithoutTouchingTheColours) {
    const eng::Color imageColor = image().color, textColor = text().color;
    const double called = now();
    toast->showtoast("提示已用完", 0.0f);
    // Opacity of both parts at a game time after the call.
    struct {
        double at;
        float opacity;
    } samples[] = {
        {kFrame, 0.0f},                // the fade-in starts on the next frame
        {kFrame + 0.15, 0.5f},         // halfway through the 0.3 s fade-in
        {kFrame + 0.3, 1.0f},          // fully shown
        {1.9, 1.0f},                   // staying
        {2.0 + 0.15, 0.5f},            // halfway through the fade-out
        {2.3 - kFrame, 1.0f / 18.0f},  // a frame before the hide
    };
    for (const auto& s : samples) {
        SCOPED_TRACE(testing::Message() << "at " << s.at);
        while (now() - called < s.at - 1e-9)
            engine->runFrame();
        EXPECT_NEAR(image().fadeOpacity(), s.opacity, 1e-3f);
        EXPECT_NEAR(text().fadeOpacity(), s.opacity, 1e-3f);
        EXPECT_TRUE(banner().activeSelf());
    }
    EXPECT_EQ(image().color, imageColor);
    EXPECT_EQ(text().color, textColor);
}

TEST_F(ToastTest, HoldsItsStepWhileGameTimeIsStopped) {
    // Pause points, in frames after a call with delay 0.5, fade 0.3 and stay 2 (2.8 s in all):
    // in the delay, the fade-in, the stay and the fade-out.
    for (int pauseAt : {10, 40, 100, 160}) {
        SCOPED_TRACE(testing::Message() << "paused " << pauseAt << " frames in");
        const double called = now();
        toast->showtoast("暂停中", 0.5f);
        frames(pauseAt);
        const bool shown = banner().activeSelf();
        const float opacity = image().fadeOpacity();

        engine->time().setTimeScale(0.0f);
        frames(600);
        EXPECT_EQ(banner().activeSelf(), shown);
        EXPECT_TRUE(toast->Toasting);
        EXPECT_FLOAT_EQ(image().fadeOpacity(), opacity);
        EXPECT_FLOAT_EQ(text().fadeOpacity(), opacity);

        engine->time().setTimeScale(1.0f);
        expectHiddenAt(called, 2.8);
    }
}

TEST_F(ToastTest, SecondToastReplacesTheMessageAtOnceAndEndsWithTheFirst) {
    const double called = now();
    toast->showtoast("第一条", 0.0f);
    frames(60);
    ASSERT_NEAR(image().fadeOpacity(), 1.0f, 1e-6f);

    toast->showtoast("第二条", 0.0f);
    EXPECT_EQ(text().text, "第二条");
    frames(1);
    // The banner follows the latest fade: blanked, then fading in again.
    EXPECT_LT(image().fadeOpacity(), 0.1f);
    frames(18);
    EXPECT_NEAR(image().fadeOpacity(), 1.0f, 1e-6f);

    // No queue: the first sequence's end hides the toast and ends the second one.
    expectHiddenAt(called, 2.3);
    EXPECT_FALSE(toast->Toasting);
    frames(300);
    EXPECT_FALSE(banner().activeSelf());
    EXPECT_EQ(text().text, "第二条");
}

}  // namespace
