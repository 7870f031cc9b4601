/*
 * Checks the Explosion burst: 26 FancyImage sprites all starting at one point, two StarFlash
 * flashes, eight Cloud images and sixteen Particle images, each given tweens and queued alpha
 * steps at construction from the shared Random sequence. Each test seeds the counter so
 * construction draws a known sequence. finished must turn true on the very update that leaves
 * every sprite still, and draw must skip sprites that have stopped.
 */
#include "src/Explosion.h"
#include "drawing/FancyImage.h"
#include "helper/Random.h"
#include "tests/game/GameTestSupport.h"
#include "tests/game/RecordingDrawer.h"

#include <gtest/gtest.h>

namespace {

const float twoPi = 6.2831855f;

} // namespace

TEST(Explosion, TwentySixSpritesInDrawingOrder) {
    Random::getInstance()->setCounter(42);
    const Colour c(0.5f, 0.6f, 0.7f);
    Explosion burst(TwoFloats(300, 200), c);
    ASSERT_EQ(burst.images.size(), 26u);
    EXPECT_FALSE(burst.finished);
    for (size_t i = 0; i < burst.images.size(); ++i) {
        const FancyImage& image = *burst.images[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(image.position, TwoFloats(300, 200));
        EXPECT_EQ(image.scale, TwoFloats(0, 0));
        if (i < 2) {
            EXPECT_EQ(image.imageName, L"StarFlash");
            // The flashes are white whatever the merge colour.
            EXPECT_EQ(image.colour, Colour(1, 1, 1));
            EXPECT_EQ(image.alpha, 1.0f);
            EXPECT_EQ(image.origin, TwoFloats(192, 192));
            EXPECT_EQ(image.rotation, i == 0 ? 0.0f : 0.3926991f);
            EXPECT_EQ(image.scaleTween.speed, 0.02f);
            EXPECT_EQ(image.alphaTween.easing, FancyImage::Logarithmic);
            // A negative progress means the flash's fade is still in its delay, as with the delays
            // tested in FancyImageTest.
            EXPECT_EQ(image.alphaTween.progress, -0.33f);
            EXPECT_FLOAT_EQ(image.rotationTween.to, -twoPi);
            EXPECT_EQ(image.rotationTween.speed, 0.001f);
            continue;
        }
        bool cloud = i < 10;
        EXPECT_EQ(image.imageName, cloud ? L"Cloud" : L"Particle");
        EXPECT_EQ(image.origin, cloud ? TwoFloats(28, 22) : TwoFloats(6, 10));
        EXPECT_EQ(image.alpha, 0.0f);
        EXPECT_EQ(image.alphaQueue.size(), 2u);
        // The same offset v is added to all three channels, so the merge colour is shaded without
        // changing its balance: within ±0.1 for clouds and between 0 and 0.2 for particles.
        float v = image.colour.r - c.r;
        EXPECT_NEAR(image.colour.g - c.g, v, 1e-6f);
        EXPECT_NEAR(image.colour.b - c.b, v, 1e-6f);
        if (cloud) {
            EXPECT_GE(v, -0.1f - 1e-6f);
            EXPECT_LE(v, 0.1f + 1e-6f);
        } else {
            EXPECT_GE(v, -1e-6f);
            EXPECT_LE(v, 0.2f + 1e-6f);
        }
        // Every cloud and particle heads for a point within 64 units of the centre on each axis.
        EXPECT_LE(std::abs(image.positionTween.to.x - 300.0f), 64.0f);
        EXPECT_LE(std::abs(image.positionTween.to.y - 200.0f), 64.0f);
    }
}

TEST(Explosion, CloudDrawsItsRandomNumbersInOrder) {
    Random::getInstance()->setCounter(1234);
    // Peeks the six draws the first cloud, at index 2, takes in order: target x, target y, scale
    // speed, shade, start angle and turn. A first draw of 0.5, for example, gives a target x of
    // 100 + 64 - 64 = 100.
    std::vector<float> r = peekDraws(1234, 6);
    const Colour c(0.4f, 0.4f, 0.4f);
    Explosion burst(TwoFloats(100, 100), c);
    const FancyImage& cloud = *burst.images[2];
    EXPECT_FLOAT_EQ(cloud.positionTween.to.x, 100 + 128 * r[0] - 64);
    EXPECT_FLOAT_EQ(cloud.positionTween.to.y, 100 + 128 * r[1] - 64);
    EXPECT_FLOAT_EQ(cloud.scaleTween.speed, 0.01f + 0.02f * r[2]);
    EXPECT_FLOAT_EQ(cloud.colour.r, 0.4f + 0.2f * r[3] - 0.1f);
    EXPECT_FLOAT_EQ(cloud.rotation, twoPi * r[4]);
    // The turn is relative: it ends a further 2 pi r beyond the start.
    EXPECT_FLOAT_EQ(cloud.rotationTween.to, twoPi * r[5] + twoPi * r[4]);
    // Its alpha steps: in to 0.66 over 10 updates, then out after a hold.
    EXPECT_FLOAT_EQ(cloud.alphaTween.to, 0.66f);
    // The second queued alpha step waits 0.5 before fading out.
    EXPECT_EQ(cloud.alphaQueue[1].delay, 0.5f);
}

TEST(Explosion, FinishedExactlyWhenTheLastSpriteIsStill) {
    Random::getInstance()->setCounter(9);
    Explosion burst(TwoFloats(640, 360), Colour(1, 0.8f, 0.8f));
    // The flashes' slow turn outlasts everything else.
    int expected = updatesToFinish(0.001f);
    int updates = 0;
    // The cap of 5000 updates makes a burst that never finishes fail the count check instead of
    // looping forever.
    while (!burst.finished && updates < 5000) {
        burst.update();
        ++updates;
        bool allStill = true;
        for (const auto& image : burst.images)
            allStill = allStill && image->isStill();
        EXPECT_EQ(burst.finished, allStill);
    }
    EXPECT_EQ(updates, expected);
}

TEST(Explosion, DrawsOnlyTheSpritesStillAnimating) {
    Random::getInstance()->setCounter(3);
    Explosion burst(TwoFloats(640, 360), Colour(1, 0.8f, 0.8f));
    auto recorder = std::make_shared<RecordingDrawer>();
    burst.draw(recorder);
    // All 26 sprites are drawn at first, including clouds and particles whose alpha is still 0.
    EXPECT_EQ(recorder->calls.size(), 26u);
    // After 200 updates every cloud and spark has run its course.
    for (int i = 0; i < 200; ++i)
        burst.update();
    recorder->calls.clear();
    burst.draw(recorder);
    ASSERT_EQ(recorder->calls.size(), 2u);
    EXPECT_EQ(recorder->calls[0].name, L"StarFlash");
    EXPECT_EQ(recorder->calls[1].name, L"StarFlash");
}
