/*
 * Runs the ShakeUI component in a loaded scene and checks how it moves a UI element over game
 * frames. Each test records the element's resting position before activating the holder, since
 * activation starts a shake, then steps the engine and measures the offset from that position. The
 * tests cover a full shake with its duration and limits, a shake during stopped game time, and one
 * cut short by hiding its object. Positions are compared exactly, because a finished shake must
 * put the element back with no remainder.
 */
#include "progress/ShakeUI.h"

#include <gtest/gtest.h>

#include <cmath>

#include "FeedbackFixture.h"
#include "platform/audio/AudioSource.h"
#include "platform/ui/UiRect.h"

namespace {

class ShakeUITest : public test::FeedbackFixture {
  protected:
    eng::AudioSource& sound() { return *at("/Main Camera").get<eng::AudioSource>(); }
};

TEST_F(ShakeUITest, StaysWithinMagnitudeAndEndsExactlyWhereItWas) {
    struct {
        const char* shaker;
        const char* element;
        bool byTrigger;  // else by activating the object
        float duration, magnitude;
    } cases[] = {
        {"/Canvas/Shaken", "/Canvas/Shaken", false, 0.5f, 10.0f},  // defaults, own element
        {"/Canvas/Shaken", "/Canvas/Shaken", true, 0.5f, 10.0f},
        {"/Canvas/Shaker", "/Canvas/Target", false, 0.25f, 3.0f},  // another element
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.shaker << (c.byTrigger ? " triggered" : " shown"));
        eng::Object& holder = at(c.shaker);
        eng::UiRect& element = *at(c.element).get<eng::UiRect>();
        const glm::vec2 home = element.anchoredPosition();
        holder.setActive(true);  // the first activation creates the component and shakes
        ShakeUI& shake = *holder.get<ShakeUI>();
        EXPECT_EQ(shake.originalPosition, home);
        EXPECT_EQ(shake.uiElement.get(), &element);
        EXPECT_EQ(shake.shakeDuration, c.duration);
        EXPECT_EQ(shake.shakeMagnitude, c.magnitude);
        if (c.byTrigger) {
            // Showing the object has already started a shake. Sixty frames, about 1 s, outlast its
            // 0.5 s, so what is measured below comes from TriggerShake alone.
            frames(60);
            ASSERT_EQ(element.anchoredPosition(), home);
            shake.TriggerShake();
        }
        EXPECT_TRUE(sound().isPlaying());

        const double started = now();
        float largest = 0.0f;
        int moving = 0;
        // The first offset must be in place before any frame runs, or this loop would end at once
        // with largest still 0. The cap of 1000 stops a shake that never ends from hanging the
        // test.
        while (element.anchoredPosition() != home && moving < 1000) {
            glm::vec2 d = element.anchoredPosition() - home;
            EXPECT_LE(std::abs(d.x), c.magnitude);
            EXPECT_LE(std::abs(d.y), c.magnitude);
            largest = std::max({largest, std::abs(d.x), std::abs(d.y)});
            ++moving;
            engine->runFrame();
        }
        // Rules out a shake that barely moves: with magnitude 10, some offset must exceed 5 on one
        // axis.
        EXPECT_GT(largest, c.magnitude / 2);
        // One offset per frame of game time until the duration is used up.
        EXPECT_NEAR(now() - started, c.duration, 1.5 / 60.0);
        frames(30);
        EXPECT_EQ(element.anchoredPosition(), home);
        // The first two cases share a holder, so it must be hidden for the next setActive(true) to
        // start a new shake.
        holder.setActive(false);
    }
}

TEST_F(ShakeUITest, KeepsJitteringWhilePausedAndEndsOnceTimeRunsAgain) {
    eng::Object& holder = at("/Canvas/Shaken");
    eng::UiRect& element = *holder.get<eng::UiRect>();
    const glm::vec2 home = element.anchoredPosition();
    holder.setActive(true);
    frames(10);
    engine->time().setTimeScale(0.0f);
    glm::vec2 last = element.anchoredPosition();
    int changed = 0;
    for (int i = 0; i < 300; ++i) {
        engine->runFrame();
        glm::vec2 p = element.anchoredPosition();
        ASSERT_NE(p, home) << "ended while game time was stopped, paused frame " << i;
        EXPECT_LE(std::abs(p.x - home.x), 10.0f);
        EXPECT_LE(std::abs(p.y - home.y), 10.0f);
        changed += p != last;
        last = p;
    }
    // Leaves room for up to 9 of the 300 paused frames to repeat the previous offset.
    EXPECT_GT(changed, 290);

    engine->time().setTimeScale(1.0f);
    const double resumed = now();
    while (element.anchoredPosition() != home && now() - resumed < 2.0)
        engine->runFrame();
    EXPECT_EQ(element.anchoredPosition(), home);
    // Ten frames of the 0.5 s were used before the pause, so about 0.33 s, or 20 frames, remain.
    EXPECT_NEAR(now() - resumed, 0.5 - 10.0 / 60.0, 1.5 / 60.0);
}

TEST_F(ShakeUITest, HiddenMidShakeKeepsItsOffsetAndTheNextShowRestoresThePlace) {
    eng::Object& holder = at("/Canvas/Shaken");
    eng::UiRect& element = *holder.get<eng::UiRect>();
    const glm::vec2 home = element.anchoredPosition();
    holder.setActive(true);
    frames(5);
    holder.setActive(false);
    const glm::vec2 left = element.anchoredPosition();
    EXPECT_NE(left, home);
    frames(60);
    EXPECT_EQ(element.anchoredPosition(), left);

    // The place is never captured again: the next shake is around the first place.
    holder.setActive(true);
    EXPECT_EQ(holder.get<ShakeUI>()->originalPosition, home);
    // A 0.5 s shake lasts about 30 frames, so these 29 checks fall within it. Had the shifted
    // place been captured as the new centre, offsets from home could exceed 10.
    for (int i = 0; i < 29; ++i) {
        glm::vec2 d = element.anchoredPosition() - home;
        EXPECT_LE(std::abs(d.x), 10.0f);
        EXPECT_LE(std::abs(d.y), 10.0f);
        engine->runFrame();
    }
    frames(5);
    EXPECT_EQ(element.anchoredPosition(), home);
}

}  // namespace
