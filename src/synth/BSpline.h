#pragma once

// The uniform cubic B-spline through four consecutive samples, on the
// segment between x1 and x2 (t 0..1). It smooths: at t = 0 it gives
// (x0 + 4 x1 + x2) / 6, not x1. Inline: the delays call it twice a frame.
inline float bsplineInterpolate(float x0, float x1, float x2, float x3, float t) {
    const float c0 = (x0 + x2) / 6.0f + (2.0f / 3.0f) * x1;
    const float c1 = (x2 - x0) / 2.0f;
    const float c2 = (x0 + x2) / 2.0f - x1;
    const float c3 = (x3 - x0) / 6.0f + (x1 - x2) / 2.0f;
    return ((c3 * t + c2) * t + c1) * t + c0;
}

// Where a ring of size slots is read between samples at a position p in
// 0..size: the slots i - 2, i - 1, i and i + 1 around i = integer part of p,
// each taken modulo size, and t = p - i. (A position that rounded up to
// size itself reads as slot 0.) Both channels of a stereo ring share them.
struct SplineTaps {
    int i0, i1, i2, i3;
    float t;
};

inline SplineTaps splineTaps(float position, int size) {
    const int i = static_cast<int>(position);
    SplineTaps taps;
    taps.t = position - static_cast<float>(i);
    // i lies in 0..size, so one add or subtract wraps each slot.
    taps.i0 = i - 2 < 0 ? i - 2 + size : i - 2;
    taps.i1 = i - 1 < 0 ? i - 1 + size : i - 1;
    taps.i2 = i >= size ? i - size : i;
    taps.i3 = i + 1 >= size ? i + 1 - size : i + 1;
    return taps;
}

inline float splineRead(const float* ring, const SplineTaps& taps) {
    return bsplineInterpolate(ring[taps.i0], ring[taps.i1], ring[taps.i2], ring[taps.i3], taps.t);
}
