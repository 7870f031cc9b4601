#pragma once

// Four single-precision (or double-precision) lanes, for the renderers that
// run four voices or grains side by side. Each lane computes exactly what
// the scalar code computes for one voice (the same IEEE operations in the
// same order, no contraction), so a lane renderer gives the same samples as
// the voice's own render; it only hides the latency of each voice's
// sample-to-sample recurrence behind the other three.
//
// GCC's and Clang's generic vectors: comparisons give lane masks of 0 or -1,
// and mask ? a : b selects lane by lane.
#include <cstring>

#if !defined(__GNUC__)
#error "Lanes.h needs the GCC or Clang vector extensions"
#endif

typedef float Float4 __attribute__((vector_size(16)));
typedef int Int4 __attribute__((vector_size(16)));
typedef double Double4 __attribute__((vector_size(32)));
typedef long long Long4 __attribute__((vector_size(32)));

constexpr int laneCount = 4;

inline Float4 splat(float v) {
    return Float4{v, v, v, v};
}

// Truncation towards zero, as static_cast<int>.
inline Int4 truncateToInt(Float4 v) {
    return __builtin_convertvector(v, Int4);
}
inline Float4 toFloat(Int4 v) {
    return __builtin_convertvector(v, Float4);
}
// Double4 and Long4 are twice the size of an SSE register: they are passed
// by reference only, so that no function's calling convention depends on
// whether AVX is enabled.
inline void widen(Float4 v, Double4& out) {
    out = __builtin_convertvector(v, Double4);
}
// Round to nearest, as static_cast<float>.
inline Float4 narrow(const Double4& v) {
    return __builtin_convertvector(v, Float4);
}
// A double-lane mask as a float-lane mask, and back (each 32-bit lane of 0
// or -1 doubled into 64 bits: a shuffle, where a conversion would need
// SSE4.1).
typedef int Int8 __attribute__((vector_size(32)));
inline Int4 narrow(const Long4& mask) {
    const Int8 halves = (Int8)mask;
    return __builtin_shufflevector(halves, halves, 0, 2, 4, 6);
}
inline void widen(Int4 mask, Long4& out) {
    out = (Long4)__builtin_shufflevector(mask, mask, 0, 0, 1, 1, 2, 2, 3, 3);
}

// Four lanes to and from four floats in memory (a block of frames kept as
// plain floats, for loops that run over every lane of every frame).
inline Float4 loadLanes(const float* from) {
    Float4 v;
    std::memcpy(&v, from, sizeof v);
    return v;
}
inline void storeLanes(float* to, Float4 v) {
    std::memcpy(to, &v, sizeof v);
}

inline bool anyLane(Int4 mask) {
    return (mask[0] | mask[1] | mask[2] | mask[3]) != 0;
}
inline bool allLanes(Int4 mask) {
    return (mask[0] & mask[1] & mask[2] & mask[3]) != 0;
}

// The lane renderers are built twice on x86-64 Linux, for AVX2 and for the
// baseline, and the loader picks one for the processor: the four double
// lanes then fit one register. Both give the same samples (the same IEEE
// operations; the build never contracts to fused multiply-adds).
// (Defining LANES_TARGETS empty on the command line builds the baseline
// only, for instance to test it on a processor with AVX2.)
#if !defined(LANES_TARGETS)
// ThreadSanitizer's runtime is not up yet when the loader runs the chooser,
// so its builds take the baseline only.
#if defined(__x86_64__) && defined(__linux__) && defined(__GNUC__) && !defined(__clang__) &&       \
    !defined(__SANITIZE_THREAD__)
#define LANES_TARGETS __attribute__((target_clones("avx2", "default")))
#else
#define LANES_TARGETS
#endif
#endif
