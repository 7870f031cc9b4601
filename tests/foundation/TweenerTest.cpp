/*
 * Tests Tweener and its smoothstep and log variants on floats and TwoFloats. A tweener holds a
 * pointer to its target and a step. start(end) takes the target's current value as from and sets
 * progress to minus delay. Each update(dt) moves progress on by the step times dt, clamps it at 1,
 * and writes the eased mix of from and end into the target once progress is at least 0.
 */
#include "application/Tweener.h"
#include "helper/TwoFloats.h"

#include <gtest/gtest.h>

TEST(Tweener, LinearRunsItsStepsAndLandsExactlyOnTheEnd) {
    float value = 0.0f;
    Tweener<float> tween(&value, 0.02f);
    EXPECT_EQ(tween.from, 0.0f);
    EXPECT_EQ(tween.progress, 0.0f);
    tween.start(10.0f);
    for (int i = 0; i < 25; ++i)
        tween.update(1.0f);
    // 25 steps of 0.02 bring progress to about 0.5, so the value is about half of 10.
    EXPECT_NEAR(value, 5.0f, 1e-5f);
    // Fifty float steps of 0.02 stay just below 1; the 51st reaches it.
    for (int i = 0; i < 25; ++i)
        tween.update(1.0f);
    EXPECT_LT(tween.progress, 1.0f);
    EXPECT_NE(value, 10.0f);
    // The 51st step passes 1 and is clamped, so the value lands exactly on 10 instead of on a
    // float sum.
    tween.update(1.0f);
    EXPECT_EQ(tween.progress, 1.0f);
    EXPECT_EQ(value, 10.0f);
    // Done, it keeps writing the end value.
    value = 3.0f;
    // Progress stays at 1, and every update writes the end value again, so an outside write does
    // not last.
    tween.update(1.0f);
    EXPECT_EQ(value, 10.0f);
}

TEST(Tweener, ADelayHoldsTheTargetUntilProgressReachesZero) {
    float value = 2.0f;
    Tweener<float> tween(&value, 0.02f);
    tween.delay = 0.5f;
    tween.start(12.0f);
    // With a step of 0.02, a progress of -0.5 takes 25 updates to reach 0; until then the target
    // is never written.
    EXPECT_EQ(tween.progress, -0.5f);
    for (int i = 0; i < 24; ++i) {
        value = 100.0f + static_cast<float>(i);
        tween.update(1.0f);
        ASSERT_EQ(value, 100.0f + static_cast<float>(i)) << "untouched in update " << i + 1;
    }
    // The 25th update lands a hair above 0 and writes, from the start value
    // taken at start().
    tween.update(1.0f);
    EXPECT_GE(tween.progress, 0.0f);
    // The result is from (2), taken at start(), not the 123 last written by the loop.
    EXPECT_NEAR(value, 2.0f, 1e-4f);
}

TEST(Tweener, ARestartMovesOnFromWhereTheValueIs) {
    float value = 0.0f;
    Tweener<float> tween(&value, 0.1f);
    tween.start(10.0f);
    for (int i = 0; i < 5; ++i)
        tween.update(1.0f);
    float midway = value;
    tween.start(0.0f);
    // With a step of 0.1, five updates leave the value at about 5; the restart takes that as from,
    // so one update of the new tween gives 5 × 0.9.
    EXPECT_EQ(tween.from, midway);
    EXPECT_EQ(tween.progress, 0.0f);
    tween.update(1.0f);
    EXPECT_NEAR(value, midway * 0.9f, 1e-5f) << "no jump";
}

TEST(Tweener, ABigStepStopsExactlyAtTheEnd) {
    TwoFloats point(1.0f, 2.0f);
    Tweener<TwoFloats> tween(&point, 0.3f);
    tween.start(TwoFloats(-4.0f, 8.0f));
    tween.update(100.0f);
    // 0.3 × 100 = 30 is clamped to 1, and both components land exactly on the end.
    EXPECT_EQ(tween.progress, 1.0f);
    EXPECT_EQ(point, TwoFloats(-4.0f, 8.0f));
}

TEST(Tweener, TheThreeCurves) {
    struct Case {
        float t, linear, smooth, log;
    };
    const Case cases[] = {
        {0.0f, 0.0f, 0.0f, 0.0f},       {0.25f, 0.25f, 0.15625f, 0.5f}, {0.5f, 0.5f, 0.5f, 0.75f},
        {0.75f, 0.75f, 0.84375f, 0.9f}, {1.0f, 1.0f, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        float a = 0.0f, b = 0.0f, l = 0.0f;
        // The step equals t, so one update(1.0f) puts progress at exactly t; smooth expects 3t² −
        // 2t³ (0.25 gives 0.1875 − 0.03125 = 0.15625).
        Tweener<float> linear(&a, c.t);
        SmoothstepTweener<float> smooth(&b, c.t);
        LogTweener<float> log(&l, c.t);
        linear.start(1.0f);
        smooth.start(1.0f);
        log.start(1.0f);
        linear.update(1.0f);
        smooth.update(1.0f);
        log.update(1.0f);
        EXPECT_FLOAT_EQ(a, c.linear) << c.t;
        EXPECT_FLOAT_EQ(b, c.smooth) << c.t;
        // The log column fits t / (t − (1 − t)·k), with k being curveConstant: t = 0.25 gives 0.25
        // / (0.25 + 0.75/3) = 0.5.
        EXPECT_NEAR(l, c.log, 1e-6f) << c.t;
    }
    // The constant is not -1/3 itself: c(0.5) = 0.5 / (0.5 + 0.5 * 0.33333337...).
    float v = 0.0f;
    LogTweener<float> log(&v, 0.5f);
    log.start(1.0f);
    log.update(1.0f);
    EXPECT_EQ(v, static_cast<float>(0.5 / (0.5 - 0.5 * -0.3333333730697632)));
    // A float value (1 - 4/3 in single precision), one step beyond the
    // float nearest to -1/3.
    const double k = LogTweener<float>::curveConstant;
    EXPECT_EQ(k, -0.3333333730697632);
    // A round trip through float leaves k unchanged, so k is exactly a float.
    EXPECT_EQ(static_cast<double>(static_cast<float>(k)), k);
    EXPECT_EQ(static_cast<float>(k), 1.0f - 4.0f / 3.0f);
}

TEST(Tweener, SmoothstepMovesVectorsComponentWise) {
    TwoFloats point(0.0f, 10.0f);
    SmoothstepTweener<TwoFloats> tween(&point, 0.25f);
    tween.start(TwoFloats(4.0f, 2.0f));
    tween.update(1.0f);
    // Smoothstep at 0.25 is 0.15625, so x goes from 0 to 0.625 and y becomes 8.4375 + 0.3125 =
    // 8.75.
    EXPECT_FLOAT_EQ(point.x, 4.0f * 0.15625f);
    EXPECT_FLOAT_EQ(point.y, 10.0f * (1.0f - 0.15625f) + 2.0f * 0.15625f);
}
