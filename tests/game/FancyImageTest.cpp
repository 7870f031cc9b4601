/*
 * Checks FancyImage, a named image whose position, origin, scale, rotation, colour and alpha are
 * each driven by a tween that every update advances by its speed and shapes with one of six easing
 * curves. A delay shows up as negative progress: delay 0.5 at speed 0.02 waits 25 updates before
 * anything moves. Queued steps play one after another and looping ones return to the queue, while
 * setters and the direct To calls stop the tween and empty the queue. draw asks the Drawer for the
 * image size once it is known and places the scaled image centred on its position.
 */
#include "drawing/FancyImage.h"
#include "tests/game/RecordingDrawer.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>

namespace {

const float twoPi = 6.2831855f;

// Calls update count times.
void updateTimes(FancyImage& image, int count) {
    for (int i = 0; i < count; ++i)
        image.update();
}

} // namespace

TEST(FancyImage, EasingCurvesAtTheirKeyPoints) {
    struct Case {
        int easing;
        float atQuarter;
        float atHalf;
    };
    // Smoothstep at a quarter is 3 × 0.0625 - 2 × 0.015625 = 0.15625, and the logarithmic curve is
    // 3x / (2x + 1), giving 0.5 at a quarter and 0.75 at a half, the same curve as Entity's
    // influence weight. Every curve must hit 0 and 1 exactly at its ends.
    const Case cases[] = {
        {FancyImage::Linear, 0.25f, 0.5f},
        {FancyImage::Exponential, 0.25f / 7.0f, 0.1f},
        {FancyImage::Logarithmic, 0.5f, 0.75f},
        {FancyImage::Smoothstep, 0.15625f, 0.5f},
        {FancyImage::SineOut, 0.38268343f, 0.70710677f},
        {FancyImage::SineIn, 0.076120466f, 0.29289323f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.easing);
        EXPECT_EQ(FancyImage::ease(c.easing, 0.0f), 0.0f);
        EXPECT_EQ(FancyImage::ease(c.easing, 1.0f), 1.0f);
        EXPECT_NEAR(FancyImage::ease(c.easing, 0.25f), c.atQuarter, 2e-7f);
        EXPECT_NEAR(FancyImage::ease(c.easing, 0.5f), c.atHalf, 2e-7f);
    }
    // The logarithmic curve uses the widened single-precision third, so its
    // middle lands just short of 0.75.
    EXPECT_FLOAT_EQ(FancyImage::ease(FancyImage::Logarithmic, 0.5f),
                    static_cast<float>(0.5 / (0.5 + 0.5 * 0.3333333730697632)));
}

TEST(FancyImage, StartsStillWithTheDocumentedDefaults) {
    FancyImage image(L"Entity", TwoFloats(3, 4));
    EXPECT_EQ(image.imageName, L"Entity");
    EXPECT_EQ(image.position, TwoFloats(3, 4));
    EXPECT_EQ(image.scale, TwoFloats(1, 1));
    EXPECT_EQ(image.colour, Colour(1, 1, 1));
    EXPECT_EQ(image.alpha, 1.0f);
    EXPECT_EQ(image.rotation, 0.0f);
    EXPECT_EQ(image.origin, TwoFloats(0, 0));
    EXPECT_TRUE(image.isStill());
    // The tweens hold pointers to the image's own members, and the default scale speed is 0.01.
    EXPECT_EQ(image.positionTween.property, &image.position);
    EXPECT_EQ(image.originTween.property, &image.origin);
    EXPECT_EQ(image.scaleTween.speed, 0.01f);
    FancyImage unnamed;
    EXPECT_TRUE(unnamed.imageName.empty());
    EXPECT_EQ(unnamed.position, TwoFloats(0, 0));
}

TEST(FancyImage, LinearTweenArrivesOnTheFiftyFirstUpdate) {
    FancyImage image;
    image.moveTo(TwoFloats(10, -20), 0.02f, FancyImage::Linear, 0.0f, false);
    updateTimes(image, 25);
    // Twenty-five linear steps of 0.02 reach progress 0.5, halfway from 0 to 10.
    EXPECT_NEAR(image.position.x, 5.0f, 1e-4f);
    updateTimes(image, 25);
    // Fifty float steps of 0.02 stay just below 1.
    EXPECT_LT(image.positionTween.progress, 1.0f);
    EXPECT_NE(image.position, TwoFloats(10, -20));
    // The 51st step passes 1, and the property lands exactly on the target and the image reports
    // itself still.
    image.update();
    EXPECT_EQ(image.position, TwoFloats(10, -20));
    EXPECT_TRUE(image.isStill());
}

TEST(FancyImage, DelayedTweenWaitsThenRuns) {
    FancyImage image;
    image.moveTo(TwoFloats(100, 0), 0.02f, FancyImage::Linear, 0.5f, false);
    // Progress starts at -0.5: 24 steps of 0.02 leave it below zero with nothing moved, the 25th
    // reaches zero, and the step after fifty more lands on 100, 76 updates in all.
    updateTimes(image, 24);
    EXPECT_LT(image.positionTween.progress, 0.0f);
    EXPECT_EQ(image.position, TwoFloats(0, 0));
    image.update();
    EXPECT_GE(image.positionTween.progress, 0.0f);
    updateTimes(image, 50);
    EXPECT_NE(image.position.x, 100.0f);
    image.update();
    EXPECT_EQ(image.position.x, 100.0f);
}

TEST(FancyImage, TweenStartsFromTheValueWhenItStarts) {
    FancyImage image;
    image.moveTo(TwoFloats(100, 0), 0.1f, FancyImage::Linear, 0.5f, false);
    // Something writes the property during the delay: the tween still runs
    // from the value it started with.
    image.position = TwoFloats(50, 50);
    updateTimes(image, 6);
    // After six steps of 0.1 from -0.5 progress is 0.1, a tenth of the way from the x of 0 held
    // when moveTo was called, giving 10; y goes back to 0 although 50 was written.
    EXPECT_NEAR(image.position.x, 10.0f, 1e-3f);
    EXPECT_EQ(image.position.y, 0.0f);
}

TEST(FancyImage, LogarithmicFadeWithDelayTimesAsDocumented) {
    FancyImage image;
    image.fadeTo(0.0f, 0.05f, FancyImage::Logarithmic, 0.33f);
    // Progress starts at -0.33: six steps of 0.05 reach -0.03 with alpha untouched, the seventh
    // reaches 0.02 and starts the fade, 26 steps reach 0.97 and the 27th passes 1 and lands on 0.
    updateTimes(image, 6);
    EXPECT_EQ(image.alpha, 1.0f);
    image.update();
    EXPECT_LT(image.alpha, 1.0f);
    updateTimes(image, 19);
    EXPECT_GT(image.alpha, 0.0f);
    image.update();
    EXPECT_EQ(image.alpha, 0.0f);
    EXPECT_TRUE(image.isStill());
}

TEST(FancyImage, RelativeMoveAddsThePosition) {
    FancyImage image(L"Cloud", TwoFloats(10, 20));
    // With the relative flag the target is added to the current position, (10, 20) + (5, -5), and
    // speed 1 arrives in a single update.
    image.moveTo(TwoFloats(5, -5), 1.0f, FancyImage::Linear, 0.0f, true);
    image.update();
    EXPECT_EQ(image.position, TwoFloats(15, 15));
}

TEST(FancyImage, LoopingRelativeRotationTurnsRoundForEver) {
    FancyImage image;
    image.setRotation(0.5f);
    // A looping relative step: its target is the current angle less two pi, and each new round
    // measures from where the last one ended.
    image.queueRotation(-twoPi, 0.001f, FancyImage::Linear, 0.0f, true, true);
    EXPECT_TRUE(image.rotationTween.isRunning());
    EXPECT_FLOAT_EQ(image.rotationTween.to, 0.5f - twoPi);
    // A thousand float steps of 0.001 stay just short of the end; the 1001st lands and restarts
    // the step.
    updateTimes(image, 1000);
    EXPECT_GT(image.rotation, 0.5f - twoPi);
    image.update();
    // Round two starts from where round one ended.
    EXPECT_FLOAT_EQ(image.rotation, 0.5f - twoPi);
    EXPECT_EQ(image.rotationTween.progress, 0.0f);
    EXPECT_FLOAT_EQ(image.rotationTween.to, 0.5f - 2.0f * twoPi);
    ASSERT_EQ(image.rotationQueue.size(), 1u);
    updateTimes(image, 1001);
    EXPECT_NEAR(image.rotation, 0.5f - 2.0f * twoPi, 1e-4f);
    EXPECT_FLOAT_EQ(image.rotationTween.to, 0.5f - 3.0f * twoPi);
}

TEST(FancyImage, TwoLoopingScaleStepsAlternate) {
    FancyImage image;
    image.queueScale(TwoFloats(0.8f, 0.8f), 0.1f, FancyImage::Smoothstep, 0.0f, true);
    image.queueScale(TwoFloats(1.0f, 1.0f), 0.1f, FancyImage::Smoothstep, 0.0f, true);
    // Ten float steps of 0.1 reach 1, and the next step starts in the same
    // update.
    for (int round = 0; round < 4; ++round) {
        updateTimes(image, 10);
        // Even rounds end on the first step's 0.8, odd rounds on the second's 1.0.
        float expected = round % 2 == 0 ? 0.8f : 1.0f;
        EXPECT_FLOAT_EQ(image.scale.x, expected) << round;
        EXPECT_EQ(image.scaleQueue.size(), 2u);
        EXPECT_TRUE(image.scaleTween.isRunning());
    }
}

TEST(FancyImage, SingleLoopingStepReachesItsTargetAndHolds) {
    FancyImage image;
    image.queueAlpha(0.25f, 0.1f, FancyImage::Linear, 0.0f, true);
    updateTimes(image, 10);
    EXPECT_EQ(image.alpha, 0.25f);
    // The single looping step restarts towards the value it already holds, so alpha stays at 0.25
    // and the image never reports itself still.
    for (int i = 0; i < 50; ++i) {
        image.update();
        EXPECT_EQ(image.alpha, 0.25f);
    }
    EXPECT_FALSE(image.isStill());
}

TEST(FancyImage, NonLoopingStepsPlayOnceInOrder) {
    FancyImage image;
    image.setAlpha(0.0f);
    image.queueAlpha(0.66f, 0.1f, FancyImage::Logarithmic, 0.0f, false);
    image.queueAlpha(0.0f, 0.02f, FancyImage::Linear, 0.5f, false);
    updateTimes(image, 10);
    EXPECT_FLOAT_EQ(image.alpha, 0.66f);
    // The second step holds for its delay, then fades: it arrives at its
    // 76th update.
    updateTimes(image, 24);
    EXPECT_FLOAT_EQ(image.alpha, 0.66f);
    // After the ten updates of the first step and 24 of the delay, 51 more make 85 in all, one
    // short of the 86th that lands on 0.
    updateTimes(image, 51);
    EXPECT_GT(image.alpha, 0.0f);
    image.update();
    EXPECT_EQ(image.alpha, 0.0f);
    EXPECT_TRUE(image.alphaQueue.empty());
    EXPECT_TRUE(image.isStill());
}

TEST(FancyImage, StepQueuedBehindADirectTweenIsDroppedUnlessItLoops) {
    FancyImage dropped;
    dropped.scaleTo(TwoFloats(2, 2), 0.1f, FancyImage::Linear, 0.0f);
    // A step queued behind a direct scaleTo is dropped once the tween ends if it does not loop,
    // but a looping one runs next, as the second image shows.
    dropped.queueScale(TwoFloats(5, 5), 0.1f, FancyImage::Linear, 0.0f, false);
    updateTimes(dropped, 10);
    EXPECT_EQ(dropped.scale, TwoFloats(2, 2));
    EXPECT_TRUE(dropped.scaleQueue.empty());
    updateTimes(dropped, 20);
    EXPECT_EQ(dropped.scale, TwoFloats(2, 2));

    FancyImage looping;
    looping.scaleTo(TwoFloats(2, 2), 0.1f, FancyImage::Linear, 0.0f);
    looping.queueScale(TwoFloats(5, 5), 0.1f, FancyImage::Linear, 0.0f, true);
    updateTimes(looping, 10);
    EXPECT_EQ(looping.scale, TwoFloats(2, 2));
    EXPECT_TRUE(looping.scaleTween.isRunning());
    updateTimes(looping, 10);
    EXPECT_EQ(looping.scale, TwoFloats(5, 5));
}

TEST(FancyImage, SettersStopTheTweenAndEmptyTheQueue) {
    FancyImage image;
    image.queueRotation(-twoPi, 0.001f, FancyImage::Linear, 0.0f, true, true);
    updateTimes(image, 10);
    image.setRotation(0.25f);
    EXPECT_TRUE(image.rotationQueue.empty());
    // Three thousand updates is well beyond the 1000 a rotation at 0.001 would need, so any
    // surviving tween would have shown.
    updateTimes(image, 3000);
    EXPECT_EQ(image.rotation, 0.25f);

    image.queueColour(Colour(0, 0, 0), 0.5f, FancyImage::Linear, 0.0f, true);
    image.setColour(Colour(0.5f, 0.5f, 0.5f));
    image.scaleTo(TwoFloats(3, 3), 0.5f, FancyImage::Linear, 0.0f);
    image.setScale(TwoFloats(0, 0));
    image.moveTo(TwoFloats(9, 9), 0.5f, FancyImage::Linear, 0.0f, false);
    image.setPosition(TwoFloats(1, 1));
    updateTimes(image, 10);
    EXPECT_EQ(image.colour, Colour(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(image.scale, TwoFloats(0, 0));
    EXPECT_EQ(image.position, TwoFloats(1, 1));
    EXPECT_TRUE(image.isStill());
}

TEST(FancyImage, ScaleToAndFadeToEmptyTheirQueues) {
    FancyImage image;
    image.queueScale(TwoFloats(2, 2), 0.5f, FancyImage::Linear, 0.0f, true);
    image.queueAlpha(0.0f, 0.5f, FancyImage::Linear, 0.0f, true);
    // Speed 0.5 reaches its target well within the five updates checked below, even though the
    // queues held looping steps.
    image.scaleTo(TwoFloats(3, 3), 0.5f, FancyImage::Linear, 0.0f);
    image.fadeTo(0.5f, 0.5f, FancyImage::Linear, 0.0f);
    EXPECT_TRUE(image.scaleQueue.empty());
    EXPECT_TRUE(image.alphaQueue.empty());
    updateTimes(image, 5);
    EXPECT_EQ(image.scale, TwoFloats(3, 3));
    EXPECT_EQ(image.alpha, 0.5f);
}

TEST(FancyImage, DrawCentresTheScaledImage) {
    auto recorder = std::make_shared<RecordingDrawer>(false);
    recorder->addImage(L"Gem", 90, 90);
    std::shared_ptr<Drawer> drawer = recorder;
    FancyImage image(L"Gem", TwoFloats(100, 100));
    image.setScale(TwoFloats(2, 2));
    image.setRotation(0.5f);
    image.setOrigin(TwoFloats(45, 45));
    image.setColour(Colour(0.2f, 0.4f, 0.6f));
    image.setAlpha(0.75f);
    image.draw(drawer);
    ASSERT_EQ(recorder->calls.size(), 1u);
    const RecordingDrawer::Call& call = recorder->calls[0];
    EXPECT_EQ(call.op, L"drawImageRotated");
    EXPECT_EQ(call.name, L"Gem");
    // The drawn corner is the position less half the scaled size: 100 - 90 × 2 / 2 = 10 on each
    // axis.
    EXPECT_EQ(call.position, TwoFloats(10, 10));
    EXPECT_EQ(call.scale, TwoFloats(2, 2));
    EXPECT_EQ(call.angle, 0.5f);
    EXPECT_EQ(call.origin, TwoFloats(45, 45));
    EXPECT_EQ(call.colour, Colour(0.2f, 0.4f, 0.6f));
    EXPECT_EQ(call.alpha, 0.75f);
}

TEST(FancyImage, SizeIsFetchedOnceAndKeptAcrossARename) {
    auto recorder = std::make_shared<RecordingDrawer>(false);
    recorder->addImage(L"Big", 100, 50);
    recorder->addImage(L"Small", 10, 10);
    std::shared_ptr<Drawer> drawer = recorder;
    FancyImage image(L"Big", TwoFloats(0, 0));
    image.draw(drawer);
    image.draw(drawer);
    EXPECT_EQ(recorder->imageInfoRequests, 1);
    image.setImageName(L"Small");
    // The size fetched for Big is kept after the rename, so the Small image is placed as if 100 by
    // 50: (0, 0) less half of that is (-50, -25).
    image.draw(drawer);
    EXPECT_EQ(recorder->imageInfoRequests, 1);
    ASSERT_EQ(recorder->calls.size(), 3u);
    EXPECT_EQ(recorder->calls[2].name, L"Small");
    EXPECT_EQ(recorder->calls[2].position, TwoFloats(-50, -25));
}

TEST(FancyImage, ImageNotLoadedDrawsNothingAndIsAskedForAgain) {
    auto recorder = std::make_shared<RecordingDrawer>(false);
    std::shared_ptr<Drawer> drawer = recorder;
    FancyImage image(L"Late", TwoFloats(50, 50));
    // While the drawer has no such image, draw draws nothing, asks again on every call and leaves
    // the size marked dirty.
    image.draw(drawer);
    image.draw(drawer);
    EXPECT_TRUE(recorder->calls.empty());
    EXPECT_EQ(recorder->imageInfoRequests, 2);
    EXPECT_TRUE(image.sizeDirty);
    recorder->addImage(L"Late", 20, 20);
    image.draw(drawer);
    ASSERT_EQ(recorder->calls.size(), 1u);
    // Once the image exists its 20 by 20 size is fetched and kept: 50 - 10 gives the corner at 40.
    EXPECT_EQ(recorder->calls[0].position, TwoFloats(40, 40));
    EXPECT_FALSE(image.sizeDirty);
}
