/*
 * Converts between RGB and HSL with hue scaled to 0..1; hslToRgb builds each channel with
 * hueToChannel from shared p and q, the hue shifted a third forward for red and back for blue.
 */
#include "helper/Colour.h"

namespace {
constexpr float oneThird = 1.0f / 3.0f;
constexpr float oneSixth = 1.0f / 6.0f;
constexpr float twoThirds = 2.0f / 3.0f;
} // namespace

float Colour::hueToChannel(float p, float q, float t) {
    // Wraps t once, which covers the ±1/3 shifts of a hue in 0..1.
    if (t < 0.0f)
        t += 1.0f;
    if (t > 1.0f)
        t -= 1.0f;
    if (t < oneSixth)
        return p + (q - p) * 6.0f * t;
    if (t < 0.5f)
        return q;
    if (t < twoThirds)
        return p + (q - p) * (twoThirds - t) * 6.0f;
    return p;
}

Colour Colour::hslToRgb(const Colour& hsl) {
    float h = hsl.r;
    float s = hsl.g;
    float l = hsl.b;
    if (s == 0.0f)
        return Colour(l, l, l);
    // q is the highest channel value and p = 2l - q the lowest; for l 0.25 and s 1, q is 0.5 and p
    // is 0.
    float q = l < 0.5f ? l * (1.0f + s) : l + s - l * s;
    float p = 2.0f * l - q;
    return Colour(hueToChannel(p, q, h + oneThird), hueToChannel(p, q, h),
                  hueToChannel(p, q, h - oneThird));
}

Colour Colour::rgbToHsl(const Colour& rgb) {
    float maxC = rgb.r > rgb.g ? rgb.r : rgb.g;
    maxC = maxC > rgb.b ? maxC : rgb.b;
    float minC = rgb.r < rgb.g ? rgb.r : rgb.g;
    minC = minC < rgb.b ? minC : rgb.b;
    float l = (maxC + minC) * 0.5f;
    if (maxC == minC)
        return Colour(0.0f, 0.0f, l);
    float d = maxC - minC;
    float s = l > 0.5f ? d / (2.0f - maxC - minC) : d / (maxC + minC);
    float h;
    if (maxC == rgb.r)
        h = (rgb.g - rgb.b) / d + (rgb.g < rgb.b ? 6.0f : 0.0f);
    else if (maxC == rgb.g)
        h = (rgb.b - rgb.r) / d + 2.0f;
    else
        h = (rgb.r - rgb.g) / d + 4.0f;
    h = h * oneSixth;
    return Colour(h, s, l);
}
