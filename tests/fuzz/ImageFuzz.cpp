// The image front end: the input is a picture file in any format stb_image
// reads, decoded from memory and from a file. Both must agree, and a decoded
// picture must be premultiplied: no colour above its alpha. (stb_image itself
// is Debian's prebuilt library, so the fuzzer sees the coverage of the front
// end only; it mutates stb_image's input blind.)
#include "drawing/stb_image/Stb_imageLoader.h"
#include "helper/Platform.h"
#include "tests/fuzz/FuzzSupport.h"

#include <climits>
#include <cstring>

namespace {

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
    if (size > static_cast<std::size_t>(INT_MAX))
        return 0;
    Stb_imageLoader loader;
    const ImageData fromMemory = loader.loadFromMemory(data, static_cast<int>(size));
    checkPicture(fromMemory);

    const std::string path = FuzzSupport::scratchPath("picture");
    FuzzSupport::writeFile(path, data, size);
    const ImageData fromFile = loader.load(Platform::utf8ToWide(path.data(), path.size()));
    FUZZ_CHECK(fromFile.width == fromMemory.width && fromFile.height == fromMemory.height,
               "the file and the same bytes in memory decode to different sizes");
    // stb_image leaves the pixels of a truncated PNM file unwritten (it
    // ignores the short read), so two decodes of one such file hold
    // different garbage; for the other formats both must agree byte for byte.
    const bool pnm = size >= 2 && data[0] == 'P' && (data[1] == '5' || data[1] == '6');
    if (!pnm && fromMemory.pixels != nullptr && fromFile.pixels != nullptr) {
        const std::size_t bytes = static_cast<std::size_t>(fromMemory.width) *
                                  static_cast<std::size_t>(fromMemory.height) * 4;
        FUZZ_CHECK(std::memcmp(fromMemory.pixels, fromFile.pixels, bytes) == 0,
                   "the file and the same bytes in memory decode to different pixels");
    }
    FUZZ_CHECK((fromFile.pixels == nullptr) == (fromMemory.pixels == nullptr),
               "only one of file and memory decodes");
    delete[] fromMemory.pixels;
    delete[] fromFile.pixels;
    return 0;
}
