#pragma once

// An RGB triple, each channel nominally 0..1; alpha travels separately.
// The HSL conversions keep hue, saturation and lightness in the r, g, b
// places, hue 0..1 standing for 0..360 degrees.
struct Colour {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;

    constexpr Colour() = default;
    constexpr Colour(float red, float green, float blue) : r(red), g(green), b(blue) {}

    static Colour hslToRgb(const Colour& hsl);
    static Colour rgbToHsl(const Colour& rgb);
    static float hueToChannel(float p, float q, float t);

    Colour operator+(const Colour& o) const { return Colour(r + o.r, g + o.g, b + o.b); }
    Colour operator-(const Colour& o) const { return Colour(r - o.r, g - o.g, b - o.b); }
    Colour operator*(float s) const { return Colour(r * s, g * s, b * s); }
    bool operator==(const Colour& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const Colour& o) const { return !(*this == o); }
};
