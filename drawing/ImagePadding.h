#pragma once

// Textures are made with sides that are powers of two; a picture of other
// sizes is padded out to the right and below. Pure functions, no OpenGL.
namespace ImagePadding {

// The smallest power of two that is at least n (1 for n up to 1).
int powerOfTwoAtLeast(int n);

// Whether either side differs from its padded side.
bool needsPadding(int width, int height);

// A new[] buffer of paddedWidth x paddedHeight RGBA pixels holding the
// width x height picture at its top-left corner. Each row goes on with
// copies of its last pixel and the rows below repeat the last row, so
// linear filtering at the picture's edges blends only with its own edge
// pixels. The padded sides must be at least the picture's.
unsigned char* pad(const unsigned char* pixels, int width, int height, int paddedWidth,
                   int paddedHeight);

} // namespace ImagePadding
