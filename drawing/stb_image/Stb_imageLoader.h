#pragma once

#include <string>

// Decoded pixels: width x height RGBA pixels, 8 bits a channel, rows from
// the top without padding, colour premultiplied by alpha. The receiver owns
// pixels and frees them with delete[]. On failure pixels is null and both
// sizes are 0.
struct ImageData {
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
};

// Turns a picture file (any format stb_image reads) into premultiplied RGBA.
class Stb_imageLoader {
public:
    ImageData loadFromMemory(const unsigned char* data, int length);
    ImageData load(const std::wstring& path);
};
