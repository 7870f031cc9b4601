// The image front end: the input is a picture file in any format stb_image
// reads, decoded from memory and from a file. Both must agree on whether it
// decodes and on its size, and a decoded picture must be premultiplied: no
// colour above its alpha. (stb_image itself
// is Debian's prebuilt library, so the fuzzer sees the coverage of the front
// end only; it mutates stb_image's input blind.)
#include "drawing/stb_image/Stb_imageLoader.h"
#include "helper/Platform.h"
#include "tests/fuzz/FuzzSupport.h"

#include <climits>
#include <stb_image.h>

namespace {

// Inputs the target leaves alone, each for a reason outside our code.
// - JPEG, which stb_image takes a file for when it starts with 0xFF bytes
//   and then 0xD8: this stb_image's JPEG decoder reads out of bounds on a
//   malformed Huffman table and leaves parts of its output unwritten on some
//   other damaged files (two decodes of one file then differ). Its header
//   reading alone already builds the Huffman tables, so the loader cannot
//   keep such files out; the stb loaders are for the program's own files.
// - A picture the loader takes (at most 16384 a side) but of more than 2^22
//   pixels: decoding it costs seconds and gigabytes under the sanitizers and
//   runs no code of ours that a smaller one does not. Larger claims still go
//   to the loader, which must refuse them.
bool leftAlone(const std::uint8_t* data, std::size_t size) {
    std::size_t fill = 0;
    while (fill < size && data[fill] == 0xFF)
        ++fill;
    if (fill > 0 && fill < size && data[fill] == 0xD8)
        return true;
    int width = 0;
    int height = 0;
    int channels = 0;
    if (stbi_info_from_memory(data, static_cast<int>(size), &width, &height, &channels) == 0)
        return false;
    return width <= 16384 && height <= 16384 &&
           static_cast<std::int64_t>(width) * height > (std::int64_t(1) << 22);
}

void checkPicture(const ImageData& image) {
    if (image.pixels == nullptr) {
        FUZZ_CHECK(image.width == 0 && image.height == 0, "a failed decode reports a size");
        return;
    }
    FUZZ_CHECK(image.width > 0 && image.height > 0, "a picture without a size has pixels");
    const std::size_t count =
        static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned char* pixel = image.pixels + i * 4;
        FUZZ_CHECK(pixel[0] <= pixel[3] && pixel[1] <= pixel[3] && pixel[2] <= pixel[3],
                   "a colour is above its alpha after premultiplying");
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSupport::setUpProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > static_cast<std::size_t>(INT_MAX) || leftAlone(data, size))
        return 0;
    Stb_imageLoader loader;
    const ImageData fromMemory = loader.loadFromMemory(data, static_cast<int>(size));
    checkPicture(fromMemory);

    const std::string path = FuzzSupport::scratchPath("picture");
    FuzzSupport::writeFile(path, data, size);
    const ImageData fromFile = loader.load(Platform::utf8ToWide(path.data(), path.size()));
    FUZZ_CHECK(fromFile.width == fromMemory.width && fromFile.height == fromMemory.height,
               "the file and the same bytes in memory decode to different sizes");
    // Only sizes and success are compared, not pixels: stb_image ignores a
    // short read in its TGA, HDR and PNM readers and leaves the rest of such
    // a picture unwritten, so two decodes of one truncated file differ there.
    FUZZ_CHECK((fromFile.pixels == nullptr) == (fromMemory.pixels == nullptr),
               "only one of file and memory decodes");
    delete[] fromMemory.pixels;
    delete[] fromFile.pixels;
    return 0;
}
