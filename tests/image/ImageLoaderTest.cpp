#include "drawing/stb_image/Stb_imageLoader.h"
#include "helper/Platform.h"
#include "tests/common/TestFiles.h"
#include "tests/common/TestLog.h"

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

struct Pixel {
    unsigned char r, g, b, a;
};

// A PNG file of the pixels, made with stb_image_write.
std::string png(const std::vector<unsigned char>& pixels, int width, int height, int channels) {
    int length = 0;
    unsigned char* bytes =
        stbi_write_png_to_mem(pixels.data(), width * channels, width, height, channels, &length);
    std::string file(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
    std::free(bytes);
    return file;
}

std::string png(const std::vector<Pixel>& pixels, int width, int height) {
    std::vector<unsigned char> bytes;
    for (const Pixel& p : pixels)
        bytes.insert(bytes.end(), {p.r, p.g, p.b, p.a});
    return png(bytes, width, height, 4);
}

ImageData fromMemory(const std::string& file) {
    return Stb_imageLoader().loadFromMemory(reinterpret_cast<const unsigned char*>(file.data()),
                                            static_cast<int>(file.size()));
}

// Owns the pixels of a result, as a drawer would.
struct Owned {
    explicit Owned(const ImageData& image) : data(image), pixels(image.pixels) {}
    Pixel at(int x, int y) const {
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
    ASSERT_NE(stbi_write_png(path.c_str(), 2, 2, 4, bytes.data(), 8), 0);

    Owned image(Stb_imageLoader().load(Platform::utf8ToWide(path.data(), path.size())));
    ASSERT_NE(image.pixels, nullptr);
    ASSERT_EQ(image.data.width, 2);
    ASSERT_EQ(image.data.height, 2);
    Pixel second = image.at(1, 0);
    EXPECT_EQ(second.r, 128);
    EXPECT_EQ(second.g, 0);
    EXPECT_EQ(second.a, 128);
    Pixel first = image.at(0, 0);
    EXPECT_EQ(first.b, 30);
    Pixel last = image.at(1, 1);
    EXPECT_EQ(last.r, 0);
    EXPECT_EQ(last.a, 9);
}

TEST(Stb_imageLoader, ABrokenPictureGivesNoPixelsAndALogLine) {
    std::string good = png(std::vector<Pixel>(16, Pixel{1, 2, 3, 4}), 4, 4);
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
