#include "drawing/stb_image/Stb_imageLoader.h"

#include "helper/DebugLog.h"
#include "helper/FilePath.h"
#include "helper/UTF8File.h"

#include <climits>
#include <cstring>
#include <fstream>
#include <stb_image.h>
#include <vector>

namespace {

// Pictures are measured before they are decoded: a header of a few bytes
// can claim any size, and stb_image allocates what it claims before it
// notices that the data is missing. 16384 a side is the largest texture
// OpenGL implementations commonly take; it also bounds a picture at 2^28
// pixels, 1 GiB of RGBA, which the copy below then holds a second time.
const int largestSide = 16384;

// This stb_image reads binary PGM/PPM files whose maximum value is above 255
// with 16 bits a channel, then converts them as if they had 8 and reads past
// its buffer. Such a file starts "P5" or "P6", which no other format does,
// so stb_image's own 16-bit test speaks for its PNM reader alone there; a
// 16-bit PNG decodes correctly and is not affected.
bool isSixteenBitPnm(const unsigned char* data, int length) {
    return length >= 2 && data[0] == 'P' && (data[1] == '5' || data[1] == '6') &&
           stbi_is_16_bit_from_memory(data, length) != 0;
}

// Copies stb_image's buffer into one the receiver can free with delete[],
// premultiplying on the way, and releases stb_image's buffer.
ImageData takePixels(unsigned char* decoded, int width, int height) {
    std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    ImageData image;
    image.pixels = new unsigned char[bytes];
    image.width = width;
    image.height = height;
    std::memcpy(image.pixels, decoded, bytes);
    stbi_image_free(decoded);

    // c' = (c / 255) * (a / 255) * 255 with both quotients in single
    // precision and the products in double; for every byte pair this is
    // floor(c * a / 255), so opaque pixels keep their colour exactly.
    unsigned char* pixel = image.pixels;
    for (std::size_t i = 0; i < bytes; i += 4, pixel += 4) {
        double alpha = static_cast<float>(pixel[3]) / 255.0f;
        for (int channel = 0; channel < 3; ++channel) {
            double colour = static_cast<float>(pixel[channel]) / 255.0f;
            pixel[channel] = static_cast<unsigned char>(colour * alpha * 255.0);
        }
    }
    return image;
}

// Decodes a whole picture file held in memory; on failure it logs why when
// it refused the picture itself, and the caller logs that it failed.
bool decode(const unsigned char* data, int length, ImageData& image) {
    if (data == nullptr || length <= 0)
        return false;
    int width = 0;
    int height = 0;
    int channelsInFile = 0;
    if (stbi_info_from_memory(data, length, &width, &height, &channelsInFile) == 0)
        return false;
    if (width > largestSide || height > largestSide) {
        DEBUG_LOG(L"Stb_imageLoader: Refused a picture of " << width << L" x " << height
                                                            << L" pixels (at most " << largestSide
                                                            << L" a side).");
        return false;
    }
    if (isSixteenBitPnm(data, length)) {
        DEBUG_LOG(L"Stb_imageLoader: Refused a PGM/PPM picture with 16 bits a channel.");
        return false;
    }
    unsigned char* decoded =
        stbi_load_from_memory(data, length, &width, &height, &channelsInFile, 4);
    if (decoded == nullptr || width <= 0 || height <= 0) {
        if (decoded != nullptr)
            stbi_image_free(decoded);
        return false;
    }
    image = takePixels(decoded, width, height);
    return true;
}

// The whole file, read once, so that what was measured is what is decoded.
// stb_image takes at most INT_MAX bytes.
bool readWholeFile(const std::wstring& path, std::vector<unsigned char>& bytes) {
    FilePath file(path);
    std::int64_t size = file.getFileSize();
    if (size <= 0 || size > INT_MAX)
        return false;
    std::ifstream in(file.getUTF8Path(), std::ios::in | std::ios::binary);
    if (!in.is_open())
        return false;
    bytes.resize(static_cast<std::size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
    // A file that shrank meanwhile is decoded as far as it was read.
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return !bytes.empty();
}

} // namespace

ImageData Stb_imageLoader::loadFromMemory(const unsigned char* data, int length) {
    ImageData image;
    if (!decode(data, length, image)) {
        DEBUG_LOG(L"Stb_imageLoader: Could not load image.");
        return ImageData();
    }
    return image;
}

ImageData Stb_imageLoader::load(const std::wstring& path) {
    ImageData image;
    std::vector<unsigned char> bytes;
    if (!readWholeFile(path, bytes) ||
        !decode(bytes.data(), static_cast<int>(bytes.size()), image)) {
        DEBUG_LOG(L"Stb_imageLoader: Could not load image from path: " << path);
        return ImageData();
    }
    return image;
}
