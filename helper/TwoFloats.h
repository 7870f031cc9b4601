/*
 * Declares a plain value pair with component-wise arithmetic, scaling by a float and an added
 * scalar.
 */
#pragma once

// Two floats for positions, sizes and offsets.
struct TwoFloats {
    float x = 0.0f;
    float y = 0.0f;

    constexpr TwoFloats() = default;
    constexpr TwoFloats(float xValue, float yValue) : x(xValue), y(yValue) {}

    // The vector scaled to length 1; (0, 0) stays (0, 0).
    TwoFloats getNormalised() const;

    TwoFloats operator+(const TwoFloats& o) const { return TwoFloats(x + o.x, y + o.y); }
    TwoFloats operator-(const TwoFloats& o) const { return TwoFloats(x - o.x, y - o.y); }
    // The factor goes on the right only, and both components scale by it.
    TwoFloats operator*(float s) const { return TwoFloats(x * s, y * s); }
    TwoFloats& operator+=(const TwoFloats& o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    TwoFloats& operator-=(const TwoFloats& o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    // Comparison is exact: values that differ only by rounding are unequal, and a NaN component
    // makes a pair unequal to itself.
    bool operator==(const TwoFloats& o) const { return x == o.x && y == o.y; }
    bool operator!=(const TwoFloats& o) const { return !(*this == o); }
};

// The scalar added to both components.
inline TwoFloats operator+(float s, const TwoFloats& v) {
    return TwoFloats(s + v.x, s + v.y);
}
