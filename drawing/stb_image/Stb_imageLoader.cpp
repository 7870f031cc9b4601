#include "drawing/stb_image/Stb_imageLoader.h"

#include "helper/DebugLog.h"
#include "helper/UTF8File.h"

#include <cstring>
#include <stb_image.h>

namespace {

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

} // namespace

ImageData Stb_imageLoader::loadFromMemory(const unsigned char* data, int length) {
    int width = 0;
    int height = 0;
    int channelsInFile = 0;
    unsigned char* decoded = nullptr;
    if (data != nullptr && length > 0)
        decoded = stbi_load_from_memory(data, length, &width, &height, &channelsInFile, 4);
    if (decoded == nullptr || width <= 0 || height <= 0) {
        if (decoded != nullptr)
            stbi_image_free(decoded);
        DEBUG_LOG(L"Stb_imageLoader: Could not load image.");
        return ImageData();
    }
    return takePixels(decoded, width, height);
}

ImageData Stb_imageLoader::load(const std::wstring& path) {
    std::string utf8Path;
    UTF8File::wstringToChar(path, utf8Path, true);
    int width = 0;
    int height = 0;
    int channelsInFile = 0;
    unsigned char* decoded = nullptr;
    if (!utf8Path.empty())
        decoded = stbi_load(utf8Path.c_str(), &width, &height, &channelsInFile, 4);
    if (decoded == nullptr || width <= 0 || height <= 0) {
        if (decoded != nullptr)
            stbi_image_free(decoded);
        DEBUG_LOG(L"Stb_imageLoader: Could not load image from path: " << path);
        return ImageData();
    }
    return takePixels(decoded, width, height);
}
