#pragma once

// The built-in line picture "-default-line-": a PNG of 8 x 8 RGBA pixels,
// every row white with alpha 2, 33, 192, 255, 255, 192, 33, 2 from left to
// right, which gives a line soft edges across its width.
namespace LineImage {

extern const unsigned char png[];
extern const int pngSize;

} // namespace LineImage
