/*
 * Tests ImagePadding: powerOfTwoAtLeast rounds a side up to a power of two, giving 1 for zero and
 * negative sides, and needsPadding is true when either side is not one. pad copies an image into a
 * larger buffer and fills the added columns and rows with copies of the nearest edge pixel.
 * numbered gives every pixel distinct bytes, so a pixel taken from the wrong place shows up in the
 * comparison.
 */
#include "drawing/ImagePadding.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

TEST(ImagePadding, PowerOfTwoSides) {
    const int cases[][2] = {{-3, 1}, {0, 1},     {1, 1},     {2, 2},      {3, 4},
                            {5, 8},  {300, 512}, {512, 512}, {513, 1024}, {2048, 2048}};
    for (const auto& c : cases)
        EXPECT_EQ(ImagePadding::powerOfTwoAtLeast(c[0]), c[1]) << c[0];
    // 512 and 2048 are both powers of two, so nothing is padded; a side of 3 on either axis needs
    // padding.
    EXPECT_FALSE(ImagePadding::needsPadding(512, 2048));
    EXPECT_TRUE(ImagePadding::needsPadding(3, 2));
    EXPECT_TRUE(ImagePadding::needsPadding(2, 3));
}

// A picture whose every pixel is distinct: (column, row, 7, 100 + column).
std::vector<unsigned char> numbered(int width, int height) {
    // RGBA bytes, row after row; the fourth byte is 100 plus the column, which the small cases
    // here keep within a byte.
    std::vector<unsigned char> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.insert(pixels.end(),
                          {static_cast<unsigned char>(x), static_cast<unsigned char>(y), 7,
                           static_cast<unsigned char>(100 + x)});
    return pixels;
}

TEST(ImagePadding, PadsWithCopiesOfTheEdgePixels) {
    struct Case {
        int width, height, paddedWidth, paddedHeight;
    };
    for (const Case& c : {Case{3, 2, 4, 2}, Case{2, 3, 2, 4}, Case{5, 5, 8, 8}, Case{1, 1, 4, 4}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const std::vector<unsigned char> source = numbered(c.width, c.height);
        // Holding the result in unique_ptr<unsigned char[]> releases pad's buffer with delete[].
        std::unique_ptr<unsigned char[]> padded(
            ImagePadding::pad(source.data(), c.width, c.height, c.paddedWidth, c.paddedHeight));
        for (int y = 0; y < c.paddedHeight; ++y) {
            for (int x = 0; x < c.paddedWidth; ++x) {
                // Every padding pixel repeats the nearest edge pixel.
                const int sx = std::min(x, c.width - 1);
                // Example: 3x2 padded to 4x2 copies column 2 into column 3 of each row; 1x1 to 4x4
                // fills all sixteen pixels with the one source pixel.
                const int sy = std::min(y, c.height - 1);
                // ASSERT_EQ stops the test at the first wrong byte instead of reporting every
                // following one.
                for (int k = 0; k < 4; ++k)
                    ASSERT_EQ(padded[(y * c.paddedWidth + x) * 4 + k],
                              source[(sy * c.width + sx) * 4 + k])
                        << "pixel " << x << "," << y << " channel " << k;
            }
        }
    }
}

} // namespace
