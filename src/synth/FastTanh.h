#pragma once

#include <cstdint>
#include <cstring>

// tanh in single precision within about 1.5 ulp of the exact value, with no
// branch and no library call, so that loops over it vectorise and every
// target computes the same values. Near 0 it is the odd minimax polynomial
// of the classic single-precision tanh; beyond |x| = 0.625 it is
// 1 - 2 / (e^(2|x|) + 1) with e^y by range reduction to y = n ln 2 + r and a
// degree-6 polynomial for e^r. Saturates to +-1 beyond |x| = 10 (where tanh
// rounds to 1 in single precision). NaN in gives an unspecified value.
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

} // namespace fastTanhDetail

inline float fastTanh(float x) {
    using namespace fastTanhDetail;
    const std::uint32_t sign = bitsOf(x) & 0x80000000u;
    const float a = floatOf(bitsOf(x) ^ sign);

    const float z = x * x;
    const float small =
        ((((-5.70498872745e-3f * z + 2.06390887954e-2f) * z - 5.37397155531e-2f) * z +
          1.33314422036e-1f) *
             z -
         3.33332819422e-1f) *
            z * x +
        x;

    // e^y for y = 2|x| in 0..20: y = n ln 2 + r with |r| <= ln 2 / 2, the
    // constant ln 2 split in two so that n ln 2 is exact.
    const float y = 2.0f * select(a < 10.0f, a, 10.0f);
    const int n = static_cast<int>(y * 1.44269504088896341f + 0.5f);
    const float nf = static_cast<float>(n);
    float r = y - nf * 0.693359375f;
    r = r - nf * -2.12194440e-4f;
    const float r2 = r * r;
    float p = 1.9875691500e-4f;
    p = p * r + 1.3981999507e-3f;
    p = p * r + 8.3334519073e-3f;
    p = p * r + 4.1665795894e-2f;
    p = p * r + 1.6666665459e-1f;
    p = p * r + 5.0000001201e-1f;
    p = p * r2 + r + 1.0f;
    const float scale = floatOf(static_cast<std::uint32_t>(n + 127) << 23);
    const float large = 1.0f - 2.0f / (p * scale + 1.0f);
    return select(a > 0.625f, floatOf(bitsOf(large) | sign), small);
}
