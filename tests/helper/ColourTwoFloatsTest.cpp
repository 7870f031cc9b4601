/*
 * Checks HSL and RGB conversion in both directions against known hues, a round trip over the hue
 * circle, and the piecewise hueToChannel helper. It also checks TwoFloats normalising and
 * arithmetic. Hue, saturation and lightness are fractions in 0..1 held in a Colour's r, g and b
 * fields.
 */
#include "helper/Colour.h"
#include "helper/TwoFloats.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

// Compares channel by channel within 1e-6 and labels failures with the case name, since converted
// floats need not be exact.
void expectNear(const Colour& got, const Colour& want, const char* what) {
    EXPECT_NEAR(got.r, want.r, 1e-6f) << what;
    EXPECT_NEAR(got.g, want.g, 1e-6f) << what;
    EXPECT_NEAR(got.b, want.b, 1e-6f) << what;
}

} // namespace

TEST(Colour, HslToRgb) {
    struct Case {
        const char* what;
        Colour hsl, rgb;
    };
    const Case cases[] = {
        {"red", {0.0f, 1.0f, 0.5f}, {1.0f, 0.0f, 0.0f}},
        {"green", {1.0f / 3.0f, 1.0f, 0.5f}, {0.0f, 1.0f, 0.0f}},
        {"blue", {2.0f / 3.0f, 1.0f, 0.5f}, {0.0f, 0.0f, 1.0f}},
        {"dark red", {0.0f, 1.0f, 0.25f}, {0.5f, 0.0f, 0.0f}},
        {"pale (l above 0.5)", {0.0f, 1.0f, 0.75f}, {1.0f, 0.5f, 0.5f}},
        {"magenta-pink, 330 degrees", {11.0f / 12.0f, 1.0f, 0.5f}, {1.0f, 0.0f, 0.5f}},
        {"orange, 30 degrees", {1.0f / 12.0f, 1.0f, 0.5f}, {1.0f, 0.5f, 0.0f}},
        {"hue 1 wraps to red", {1.0f, 1.0f, 0.5f}, {1.0f, 0.0f, 0.0f}},
        {"half saturation", {0.0f, 0.5f, 0.5f}, {0.75f, 0.25f, 0.25f}},
    };
    for (const Case& c : cases)
        expectNear(Colour::hslToRgb(c.hsl), c.rgb, c.what);
    // Without saturation the lightness is the grey, exactly, for every hue.
    for (float h : {0.0f, 0.3f, 0.77f, 1.0f})
        EXPECT_EQ(Colour::hslToRgb(Colour(h, 0.0f, 0.8f)), Colour(0.8f, 0.8f, 0.8f)) << h;
}

TEST(Colour, RgbToHsl) {
    struct Case {
        const char* what;
        Colour rgb, hsl;
    };
    const Case cases[] = {
        {"330 degrees", {1.0f, 0.0f, 0.5f}, {11.0f / 12.0f, 1.0f, 0.5f}},
        {"30 degrees", {1.0f, 0.5f, 0.0f}, {1.0f / 12.0f, 1.0f, 0.5f}},
        {"grey", {0.5f, 0.5f, 0.5f}, {0.0f, 0.0f, 0.5f}},
        {"green", {0.0f, 1.0f, 0.0f}, {1.0f / 3.0f, 1.0f, 0.5f}},
        {"blue", {0.0f, 0.0f, 1.0f}, {2.0f / 3.0f, 1.0f, 0.5f}},
        {"pale (l above 0.5)", {1.0f, 0.5f, 0.5f}, {0.0f, 1.0f, 0.75f}},
        {"dark", {0.5f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.25f}},
    };
    for (const Case& c : cases)
        expectNear(Colour::rgbToHsl(c.rgb), c.hsl, c.what);
}

TEST(Colour, RoundTripsThroughHsl) {
    // Hue steps by 0.01 over the whole circle at three lightnesses. The accumulated float step
    // drifts slightly, and the 2e-5 tolerance covers that as well as the error of two conversions.
    for (float h = 0.0f; h < 1.0f; h += 0.01f) {
        for (float l : {0.2f, 0.5f, 0.7f}) {
            Colour hsl(h, 0.8f, l);
            Colour back = Colour::rgbToHsl(Colour::hslToRgb(hsl));
            // Hue is a circle: 0.99999994 is as near to 0 as 0.00000006.
            float hueError = std::fabs(back.r - h);
            EXPECT_LT(std::fmin(hueError, 1.0f - hueError), 2e-5f) << h << " " << l;
            EXPECT_NEAR(back.g, 0.8f, 2e-5f);
            EXPECT_NEAR(back.b, l, 2e-5f);
        }
    }
}

TEST(Colour, HueToChannelWrapsOnceAndStepsThroughItsFourPieces) {
    const float p = 0.2f, q = 0.8f;
    // With p 0.2 and q 0.8: below 1/6 the value rises linearly (0.1 gives 0.2 + 0.6·0.6 = 0.56).
    // From 1/6 to 1/2 it holds q, it falls until 2/3, and past that it holds p.
    EXPECT_FLOAT_EQ(Colour::hueToChannel(p, q, 0.0f), p);
    EXPECT_FLOAT_EQ(Colour::hueToChannel(p, q, 0.1f), p + (q - p) * 6.0f * 0.1f);
    EXPECT_FLOAT_EQ(Colour::hueToChannel(p, q, 0.3f), q);
    EXPECT_FLOAT_EQ(Colour::hueToChannel(p, q, 0.6f), p + (q - p) * (2.0f / 3.0f - 0.6f) * 6.0f);
    EXPECT_FLOAT_EQ(Colour::hueToChannel(p, q, 0.9f), p);
    // -0.7 is raised by one to 0.3, and 1.1 is lowered by one to 0.1.
    EXPECT_FLOAT_EQ(Colour::hueToChannel(p, q, -0.7f), Colour::hueToChannel(p, q, 0.3f));
    EXPECT_FLOAT_EQ(Colour::hueToChannel(p, q, 1.1f), Colour::hueToChannel(p, q, 0.1f));
    // Each correction is made once only.
    EXPECT_FLOAT_EQ(Colour::hueToChannel(p, q, 2.5f), p);
}

TEST(TwoFloats, NormalisedAndScalarSum) {
    // A 3-4-5 triangle gives exactly 0.6 and 0.8.
    TwoFloats n = TwoFloats(3.0f, 4.0f).getNormalised();
    EXPECT_FLOAT_EQ(n.x, 0.6f);
    EXPECT_FLOAT_EQ(n.y, 0.8f);
    // A zero vector stays zero rather than being divided by its zero length.
    EXPECT_EQ(TwoFloats(0.0f, 0.0f).getNormalised(), TwoFloats(0.0f, 0.0f));
    TwoFloats down = TwoFloats(0.0f, -2.5f).getNormalised();
    EXPECT_EQ(down, TwoFloats(0.0f, -1.0f));
    EXPECT_EQ(2.0f + TwoFloats(1.0f, -3.0f), TwoFloats(3.0f, -1.0f));
    TwoFloats a(1.0f, 2.0f);
    a += TwoFloats(0.5f, 0.5f);
    // (1.5, 2.5) · 2 − (1, 1) = (2, 4).
    EXPECT_EQ(a * 2.0f - TwoFloats(1.0f, 1.0f), TwoFloats(2.0f, 4.0f));
}
