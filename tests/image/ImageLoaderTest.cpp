/*
 * Checks Stb_imageLoader by feeding it PNG files made in memory with stb_image_write, a hand-built
 * 16-bit PNG, and Netpbm and TGA headers, then reading the results through Owned. A loaded picture
 * comes out as 8-bit RGBA rows from the top, with each colour premultiplied by alpha and rounded
 * down. Broken input gives no pixels, a zero size and one log line. Oversized pictures and 16-bit
 * PGM/PPM input are refused and logged before decoding, whether loaded from memory or by path.
 */
#include "drawing/stb_image/Stb_imageLoader.h"
#include "helper/Platform.h"
#include "tests/common/TestFiles.h"
#include "tests/common/TestLog.h"

#include <cstdint>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <stb_image_write.h>
#include <vector>

// Built into the stb library, though its header declares it only for the
// implementation.
extern "C" unsigned char* stbi_write_png_to_mem(const unsigned char* pixels, int strideBytes,
                                                int width, int height, int channels, int* length);

namespace {

// One RGBA pixel, in the byte order of the loader's output.
struct Pixel {
    unsigned char r, g, b, a;
};

// A PNG file of the pixels, made with stb_image_write.
std::string png(const std::vector<unsigned char>& pixels, int width, int height, int channels) {
    int length = 0;
    // The rows are packed, so the stride is width times channels. The buffer is copied into the
    // string and then released with free, which matches stb's default allocator.
    unsigned char* bytes =
        stbi_write_png_to_mem(pixels.data(), width * channels, width, height, channels, &length);
    std::string file(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
    std::free(bytes);
    return file;
}

// Flattens the pixels into four-channel RGBA bytes.
std::string png(const std::vector<Pixel>& pixels, int width, int height) {
    std::vector<unsigned char> bytes;
    for (const Pixel& p : pixels)
        bytes.insert(bytes.end(), {p.r, p.g, p.b, p.a});
    return png(bytes, width, height, 4);
}

// A PNG file with 16 bits a channel (RGBA, one row of pixels), written by
// hand: stb_image_write makes only 8-bit files. The picture data is one
// stored (uncompressed) deflate block.
std::string png16(const std::vector<std::uint16_t>& rgba) {
    // A big-endian 32-bit value, as PNG lengths and sizes need.
    auto be32 = [](std::uint32_t v) {
        return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                           static_cast<char>(v >> 8), static_cast<char>(v)};
    };
    auto chunk = [&](const std::string& type, const std::string& data) {
        // stb_image does not check chunk checksums.
        return be32(static_cast<std::uint32_t>(data.size())) + type + data + be32(0);
    };
    std::uint32_t width = static_cast<std::uint32_t>(rgba.size() / 4);
    // Each PNG row starts with a filter byte, and each sample follows as two bytes, high byte
    // first.
    std::string row(1, '\0'); // filter: none
    for (std::uint16_t v : rgba)
        row += std::string{static_cast<char>(v >> 8), static_cast<char>(v)};
    // This is the Adler-32 checksum of the uncompressed row, which closes the zlib stream; 65521
    // is its modulus.
    std::uint32_t a = 1, b = 0;
    for (unsigned char c : row) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    // A stored block holds at most 65535 bytes. With one filter byte and 8 bytes a pixel, that
    // allows up to 8191 pixels.
    auto size = static_cast<std::uint16_t>(row.size());
    // The zlib header 78 01 comes first, then 01 for a final stored block, then LEN and its ones'
    // complement NLEN, each low byte first.
    std::string zlib = {'\x78',
                        '\x01',
                        '\x01',
                        static_cast<char>(size),
                        static_cast<char>(size >> 8),
                        static_cast<char>(~size),
                        static_cast<char>(~size >> 8)};
    zlib += row + be32((b << 16) | a);
    // IHDR holds the width, a height of 1, a bit depth of 16, colour type 6 (RGBA), and 0 for
    // compression, filter and interlace.
    std::string header = be32(width) + be32(1) + std::string{16, 6, 0, 0, 0};
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", zlib) +
           chunk("IEND", "");
}

ImageData fromMemory(const std::string& file) {
    return Stb_imageLoader().loadFromMemory(reinterpret_cast<const unsigned char*>(file.data()),
                                            static_cast<int>(file.size()));
}

// Owns the pixels of a result, as a drawer would.
struct Owned {
    // Takes over the pixel array, so it is freed with delete[] when Owned goes away. data still
    // holds the same raw pointer, which must not be freed a second time.
    explicit Owned(const ImageData& image) : data(image), pixels(image.pixels) {}
    Pixel at(int x, int y) const {
        // Rows are row-major RGBA at four bytes a pixel. The size_t cast keeps the offset from
        // overflowing int on large pictures.
        const unsigned char* p = pixels.get() + (static_cast<std::size_t>(y) * data.width + x) * 4;
        return {p[0], p[1], p[2], p[3]};
    }
    ImageData data;
    std::unique_ptr<unsigned char[]> pixels;
};

} // namespace

TEST(Stb_imageLoader, PremultipliesEveryColourByItsAlphaExactly) {
    // Every colour byte against every alpha byte: x is the colour, y the
    // alpha; green and blue run other ways so channels cannot be swapped
    // unnoticed.
    std::vector<Pixel> pixels;
    for (int a = 0; a < 256; ++a)
        for (int c = 0; c < 256; ++c)
            pixels.push_back({static_cast<unsigned char>(c), static_cast<unsigned char>(255 - c),
                              static_cast<unsigned char>((c * 37) % 256),
                              static_cast<unsigned char>(a)});
    Owned image(fromMemory(png(pixels, 256, 256)));
    ASSERT_NE(image.pixels, nullptr);
    ASSERT_EQ(image.data.width, 256);
    ASSERT_EQ(image.data.height, 256);
    for (int a = 0; a < 256; ++a) {
        for (int c = 0; c < 256; ++c) {
            Pixel in = pixels[static_cast<std::size_t>(a * 256 + c)];
            Pixel out = image.at(c, a);
            // The expected value is colour times alpha divided by 255 with integer division, so it
            // is rounded down: 200 at alpha 128 gives 25600 / 255 = 100.
            ASSERT_EQ(out.r, in.r * a / 255) << "c=" << c << " a=" << a;
            ASSERT_EQ(out.g, in.g * a / 255) << "c=" << c << " a=" << a;
            ASSERT_EQ(out.b, in.b * a / 255) << "c=" << c << " a=" << a;
            ASSERT_EQ(out.a, a);
        }
    }
}

TEST(Stb_imageLoader, KnownPixels) {
    struct Case {
        Pixel in;
        Pixel out;
    };
    // Each case follows colour * alpha / 255 rounded down. 255 at 128 gives 128, 1 gives 0, and 2
    // gives 256 / 255 = 1. 100 at 100 gives 10000 / 255 = 39, and 254 at 254 gives 64516 / 255 =
    // 253. Alpha 0 clears the colour and alpha 255 leaves it as it is.
    const Case cases[] = {
        {{255, 255, 255, 128}, {128, 128, 128, 128}},
        {{1, 1, 1, 128}, {0, 0, 0, 128}},
        {{2, 2, 2, 128}, {1, 1, 1, 128}},
        {{100, 100, 100, 100}, {39, 39, 39, 100}},
        {{254, 254, 254, 254}, {253, 253, 253, 254}},
        {{200, 10, 90, 0}, {0, 0, 0, 0}},
        {{200, 10, 90, 255}, {200, 10, 90, 255}},
    };
    std::vector<Pixel> row;
    for (const Case& c : cases)
        row.push_back(c.in);
    Owned image(fromMemory(png(row, static_cast<int>(row.size()), 1)));
    ASSERT_NE(image.pixels, nullptr);
    for (std::size_t i = 0; i < row.size(); ++i) {
        Pixel out = image.at(static_cast<int>(i), 0);
        Pixel want = cases[i].out;
        EXPECT_EQ(out.r, want.r) << i;
        EXPECT_EQ(out.g, want.g) << i;
        EXPECT_EQ(out.b, want.b) << i;
        EXPECT_EQ(out.a, want.a) << i;
    }
}

TEST(Stb_imageLoader, PicturesWithoutAlphaComeOutOpaqueAndUnchanged) {
    // Grey only: R = G = B = grey, A = 255. Rows from the top.
    std::vector<unsigned char> grey = {0, 50, 100, 150, 200, 250};
    // A one-channel grey picture, three pixels wide and two rows high.
    Owned greyImage(fromMemory(png(grey, 3, 2, 1)));
    ASSERT_NE(greyImage.pixels, nullptr);
    ASSERT_EQ(greyImage.data.width, 3);
    ASSERT_EQ(greyImage.data.height, 2);
    for (int i = 0; i < 6; ++i) {
        Pixel p = greyImage.at(i % 3, i / 3);
        EXPECT_EQ(p.r, grey[static_cast<std::size_t>(i)]);
        EXPECT_EQ(p.g, p.r);
        EXPECT_EQ(p.b, p.r);
        EXPECT_EQ(p.a, 255);
    }

    // An opaque colour picture, byte for byte as it was written.
    std::vector<unsigned char> rgb;
    // i * 53 % 256 gives varied bytes, so a channel or pixel out of place cannot match by chance.
    for (int i = 0; i < 5 * 4 * 3; ++i)
        rgb.push_back(static_cast<unsigned char>(i * 53 % 256));
    Owned colour(fromMemory(png(rgb, 5, 4, 3)));
    ASSERT_NE(colour.pixels, nullptr);
    for (int i = 0; i < 20; ++i) {
        Pixel p = colour.at(i % 5, i / 5);
        EXPECT_EQ(p.r, rgb[static_cast<std::size_t>(i * 3)]);
        EXPECT_EQ(p.g, rgb[static_cast<std::size_t>(i * 3 + 1)]);
        EXPECT_EQ(p.b, rgb[static_cast<std::size_t>(i * 3 + 2)]);
        EXPECT_EQ(p.a, 255);
    }
}

TEST(Stb_imageLoader, LoadsAFileByItsPath) {
    std::string folder = TestFiles::makeTempFolder("img");
    // A UTF-8 name: the wide path reaches stb_image converted.
    std::string path = folder + "/bild-\xc3\xa4-\xe2\x82\xac.png";
    std::vector<Pixel> pixels = {{10, 20, 30, 255}, {255, 0, 0, 128}, {0, 0, 0, 0}, {9, 9, 9, 9}};
    std::vector<unsigned char> bytes;
    for (const Pixel& p : pixels)
        bytes.insert(bytes.end(), {p.r, p.g, p.b, p.a});
    // A stride of 8 is two pixels of four bytes each.
    ASSERT_NE(stbi_write_png(path.c_str(), 2, 2, 4, bytes.data(), 8), 0);

    Owned image(Stb_imageLoader().load(Platform::utf8ToWide(path.data(), path.size())));
    ASSERT_NE(image.pixels, nullptr);
    ASSERT_EQ(image.data.width, 2);
    ASSERT_EQ(image.data.height, 2);
    // 255 at alpha 128 comes out as 128, as in the premultiplied check.
    Pixel second = image.at(1, 0);
    EXPECT_EQ(second.r, 128);
    EXPECT_EQ(second.g, 0);
    EXPECT_EQ(second.a, 128);
    Pixel first = image.at(0, 0);
    EXPECT_EQ(first.b, 30);
    // 9 at alpha 9 gives 81 / 255 = 0, while the alpha itself stays 9.
    Pixel last = image.at(1, 1);
    EXPECT_EQ(last.r, 0);
    EXPECT_EQ(last.a, 9);
}

TEST(Stb_imageLoader, ABrokenPictureGivesNoPixelsAndALogLine) {
    std::string good = png(std::vector<Pixel>(16, Pixel{1, 2, 3, 4}), 4, 4);
    // Plain text, the first half of a good PNG and an empty buffer each fail to decode.
    const std::string broken[] = {
        std::string("this is not a picture"),
        good.substr(0, good.size() / 2),
        std::string(),
    };
    for (const std::string& file : broken) {
        SCOPED_TRACE(file.size());
        LogWatch log;
        ImageData image = fromMemory(file);
        EXPECT_EQ(image.pixels, nullptr);
        EXPECT_EQ(image.width, 0);
        EXPECT_EQ(image.height, 0);
        EXPECT_EQ(log.count("Stb_imageLoader: Could not load image.\r\n"), 1) << log.text();
    }

    std::string folder = TestFiles::makeTempFolder("img");
    // A missing file, a file of text and the folder itself each fail, and the log line names the
    // path.
    const std::string paths[] = {folder + "/missing.png", folder + "/text.png", folder};
    TestFiles::writeBytes(folder + "/text.png", "no picture");
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        LogWatch log;
        ImageData image = Stb_imageLoader().load(Platform::utf8ToWide(path.data(), path.size()));
        EXPECT_EQ(image.pixels, nullptr);
        EXPECT_EQ(image.width, 0);
        EXPECT_EQ(log.count("Stb_imageLoader: Could not load image from path: " + path + "\r\n"), 1)
            << log.text();
    }
}

namespace {

// Headers that claim more than they hold, and a format this stb_image
// misreads: none may reach the decoder.
struct Hostile {
    const char* what;
    std::string bytes;
    const char* reason;
};

std::vector<Hostile> hostilePictures() {
    // A TGA header of 18 bytes and three of data: true colour, 20488 x 19968.
    std::string tga = {0, 0,      2,      0, 0,      0,  0, 0, 0, 0, 0,
                       0, '\x08', '\x50', 0, '\x4e', 24, 0, 1, 2, 3};
    // A PNG that is all header: 20000 x 10000 grey pixels (few enough for
    // stb_image's own limit of 2^30 bytes), no picture data.
    std::string pngHeader = std::string("\x89PNG\r\n\x1a\n", 8) + std::string("\0\0\0\x0dIHDR", 8) +
                            std::string("\0\0\x4e\x20\0\0\x27\x10\x08\0\0\0\0", 13) +
                            std::string(4, '\0');
    // The two one-pixel-over cases are matched on this prefix alone.
    const char* tooLarge = "Stb_imageLoader: Refused a picture of ";
    // A PGM or PPM maximum value above 255 means two bytes a sample, as with 65535 and 256 below;
    // the PPM header also carries a comment.
    const char* wide = "Stb_imageLoader: Refused a PGM/PPM picture with 16 bits a channel.";
    // A side of 16385 is refused even when the other side is 1, while 16384 decodes in the limits
    // test. Each side is therefore limited on its own, not just the area.
    return {
        {"21-byte TGA", tga, "Stb_imageLoader: Refused a picture of 20488 x 19968 pixels"},
        {"PNG header", pngHeader, "Stb_imageLoader: Refused a picture of 20000 x 10000 pixels"},
        {"one pixel too wide", png(std::vector<unsigned char>(16385, 7), 16385, 1, 1), tooLarge},
        {"one pixel too tall", png(std::vector<unsigned char>(16385, 7), 1, 16385, 1), tooLarge},
        {"16-bit PGM", std::string("P5\n2 2\n65535\n") + std::string(8, '\x40'), wide},
        {"16-bit PPM", std::string("P6 1 1 # note\n256\n") + std::string(6, '\x01'), wide},
    };
}

} // namespace

TEST(Stb_imageLoader, RefusesHostilePicturesBeforeDecodingThem) {
    std::string folder = TestFiles::makeTempFolder("img");
    for (const Hostile& picture : hostilePictures()) {
        SCOPED_TRACE(picture.what);
        {
            LogWatch log;
            ImageData image = fromMemory(picture.bytes);
            // A refusal ends like any other failure: no pixels, a zero size and the generic line
            // after the reason.
            EXPECT_EQ(image.pixels, nullptr);
            EXPECT_EQ(image.width, 0);
            EXPECT_EQ(image.height, 0);
            EXPECT_EQ(log.count(picture.reason), 1) << log.text();
            EXPECT_EQ(log.count("Stb_imageLoader: Could not load image.\r\n"), 1) << log.text();
        }
        // The same file by its path.
        std::string path = folder + "/picture";
        TestFiles::writeBytes(path, picture.bytes);
        LogWatch log;
        // Loading by path refuses the same bytes, and its failure line names the path instead.
        ImageData image = Stb_imageLoader().load(Platform::utf8ToWide(path.data(), path.size()));
        EXPECT_EQ(image.pixels, nullptr);
        EXPECT_EQ(image.width, 0);
        EXPECT_EQ(log.count(picture.reason), 1) << log.text();
        EXPECT_EQ(log.count("Stb_imageLoader: Could not load image from path: " + path + "\r\n"), 1)
            << log.text();
    }
}

TEST(Stb_imageLoader, PicturesAtTheLimitsStillDecode) {
    struct Case {
        const char* what;
        std::string bytes;
        int width, height;
        Pixel first;
    };
    // The cases are each side at 16384, one below the refused size; an 8-bit PGM whose first grey
    // is 0x10 = 16; and a 16-bit PNG whose second pixel is all zero.
    const Case cases[] = {
        {"16384 wide",
         png(std::vector<unsigned char>(16384, 7), 16384, 1, 1),
         16384,
         1,
         {7, 7, 7, 255}},
        {"16384 tall",
         png(std::vector<unsigned char>(16384, 9), 1, 16384, 1),
         1,
         16384,
         {9, 9, 9, 255}},
        {"8-bit PGM", std::string("P5\n2 1\n255\n\x10\x20", 13), 2, 1, {16, 16, 16, 255}},
        // Colour 0x8000 of 0xffff at alpha 0xffff comes out as 128.
        {"16-bit PNG",
         png16({0x8000, 0x4000, 0xffff, 0xffff, 0, 0, 0, 0}),
         2,
         1,
         {128, 64, 255, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogWatch log;
        Owned image(fromMemory(c.bytes));
        ASSERT_NE(image.pixels, nullptr) << log.text();
        EXPECT_EQ(image.data.width, c.width);
        EXPECT_EQ(image.data.height, c.height);
        Pixel p = image.at(0, 0);
        EXPECT_EQ(p.r, c.first.r);
        EXPECT_EQ(p.g, c.first.g);
        EXPECT_EQ(p.b, c.first.b);
        EXPECT_EQ(p.a, c.first.a);
        // Nothing at all may be logged for pictures inside the limits.
        EXPECT_EQ(log.text(), "");
    }
}
