/*
 * Sizes textures to powers of two and pads RGBA pictures, four bytes a pixel, by copying edge
 * pixels outward.
 */
#include "drawing/ImagePadding.h"

#include <cstddef>
#include <cstring>

namespace ImagePadding {

int powerOfTwoAtLeast(int n) {
    // Doubles until reaching n: 100 goes 1, 2, ... 64, 128 and returns 128, while any n up to 1
    // returns 1 at once.
    int side = 1;
    // Stops before overflowing: sides beyond 2^30 are no texture anyway.
    while (side < n && side < (1 << 30))
        side *= 2;
    return side;
}

bool needsPadding(int width, int height) {
    return powerOfTwoAtLeast(width) != width || powerOfTwoAtLeast(height) != height;
}

unsigned char* pad(const unsigned char* pixels, int width, int height, int paddedWidth,
                   int paddedHeight) {
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    const std::size_t paddedRowBytes = static_cast<std::size_t>(paddedWidth) * 4;
    // The trailing () zero-fills the buffer, though the copies below then write every byte.
    unsigned char* padded = new unsigned char[paddedRowBytes * paddedHeight]();
    for (int row = 0; row < height; ++row) {
        const unsigned char* source = pixels + rowBytes * row;
        unsigned char* target = padded + paddedRowBytes * row;
        std::memcpy(target, source, rowBytes);
        const unsigned char* edge = source + rowBytes - 4;
        for (int column = width; column < paddedWidth; ++column)
            std::memcpy(target + static_cast<std::size_t>(column) * 4, edge, 4);
    }
    // Read from the padded buffer, so the repeated last row already carries its right-hand edge
    // copies.
    const unsigned char* lastRow = padded + paddedRowBytes * (height - 1);
    for (int row = height; row < paddedHeight; ++row)
        std::memcpy(padded + paddedRowBytes * row, lastRow, paddedRowBytes);
    return padded;
}

} // namespace ImagePadding
