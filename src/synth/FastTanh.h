#pragma once

#include "src/synth/Lanes.h"

#include <cstdint>
#include <cstring>

// tanh in single precision within about 1.5 ulp of the exact value, with no
// branch and no library call, so that loops over it vectorise and every
// target computes the same values. Near 0 it is the odd minimax polynomial
// of the classic single-precision tanh; beyond |x| = 0.625 it is
// 1 - 2 / (e^(2|x|) + 1) with e^y by range reduction to y = n ln 2 + r and a
// degree-6 polynomial for e^r. Saturates to +-1 beyond |x| = 10 (where tanh
// rounds to 1 in single precision). NaN in gives an unspecified value.
//
// One body serves a float and four lanes (Float4), so both give the same
// bits.
namespace fastTanhDetail {

inline std::uint32_t bitsOf(float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}
inline float floatOf(std::uint32_t bits) {
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}
// A select through bit masks: a float ?: is kept as a branch (the compiler
// will not speculate arithmetic that may raise a floating-point exception),
// which stops vectorisation.
inline float select(bool condition, float whenTrue, float whenFalse) {
    const std::uint32_t mask = 0u - static_cast<std::uint32_t>(condition);
    return floatOf((bitsOf(whenTrue) & mask) | (bitsOf(whenFalse) & ~mask));
}
inline int truncate(float v) {
    return static_cast<int>(v);
}
inline float toFloat(int v) {
    return static_cast<float>(v);
}
inline float exponentScale(int n) {
    return floatOf(static_cast<std::uint32_t>(n + 127) << 23);
}
inline std::uint32_t signBit(float v) {
    return bitsOf(v) & 0x80000000u;
}
inline float withoutSign(float v) {
    return floatOf(bitsOf(v) & 0x7fffffffu);
}
inline float withSign(float v, std::uint32_t sign) {
    return floatOf(bitsOf(v) | sign);
}

inline Float4 select(Int4 mask, Float4 whenTrue, Float4 whenFalse) {
    return mask ? whenTrue : whenFalse;
}
inline Int4 truncate(Float4 v) {
    return truncateToInt(v);
}
inline Float4 toFloat(Int4 v) {
    return ::toFloat(v);
}
inline Float4 exponentScale(Int4 n) {
    return (Float4)((n + 127) << 23);
}
inline Int4 signBit(Float4 v) {
    return (Int4)v & static_cast<int>(0x80000000u);
}
inline Float4 withoutSign(Float4 v) {
    return (Float4)((Int4)v & 0x7fffffff);
}
inline Float4 withSign(Float4 v, Int4 sign) {
    return (Float4)((Int4)v | sign);
}

template <typename F>
inline F tanhOf(F x) {
    const auto sign = signBit(x);
    const F a = withoutSign(x);

    const F z = x * x;
    const F small = ((((-5.70498872745e-3f * z + 2.06390887954e-2f) * z - 5.37397155531e-2f) * z +
                      1.33314422036e-1f) *
                         z -
                     3.33332819422e-1f) *
                        z * x +
                    x;

    // e^y for y = 2|x| in 0..20: y = n ln 2 + r with |r| <= ln 2 / 2, the
    // constant ln 2 split in two so that n ln 2 is exact.
    const F ten = F{} + 10.0f;
    const F y = 2.0f * select(a < 10.0f, a, ten);
    const auto n = truncate(y * 1.44269504088896341f + 0.5f);
    const F nf = toFloat(n);
    F r = y - nf * 0.693359375f;
    r = r - nf * -2.12194440e-4f;
    const F r2 = r * r;
    F p = r * 1.9875691500e-4f + 1.3981999507e-3f;
    p = p * r + 8.3334519073e-3f;
    p = p * r + 4.1665795894e-2f;
    p = p * r + 1.6666665459e-1f;
    p = p * r + 5.0000001201e-1f;
    p = p * r2 + r + 1.0f;
    const F large = 1.0f - 2.0f / (p * exponentScale(n) + 1.0f);
    return select(a > 0.625f, withSign(large, sign), small);
}

} // namespace fastTanhDetail

inline float fastTanh(float x) {
    return fastTanhDetail::tanhOf(x);
}
inline Float4 fastTanh(Float4 x) {
    return fastTanhDetail::tanhOf(x);
}
