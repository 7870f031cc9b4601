// Writes the seed inputs that are made rather than kept in the source tree:
// small pictures in the formats stb_image reads, Ogg Vorbis files, fonts and
// text layouts. Usage: fuzz_seed_maker OUTPUT_FOLDER [FONT_FILE...]
// Each target's seeds go into OUTPUT_FOLDER/<target>/; the font files named
// are copied as font seeds.
#include "tests/audio/OggTestFiles.h"
#include "tests/fuzz/TrueTypeMaker.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <stb_image_write.h>

namespace {

std::string outputFolder;
bool failed = false;

void write(const std::string& target, const std::string& name, const std::string& bytes) {
    const std::string folder = outputFolder + "/" + target;
    mkdir(folder.c_str(), 0755);
    std::ofstream out(folder + "/" + name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out || bytes.empty()) {
        std::fprintf(stderr, "fuzz_seed_maker: could not make %s/%s\n", target.c_str(),
                     name.c_str());
        failed = true;
    }
}

// --- pictures ---

void appendTo(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                               static_cast<std::size_t>(size));
}

// A small picture with a gradient, a hard edge and alpha from clear to
// opaque, so every decoder path that differs by channel count runs.
std::vector<unsigned char> testPixels(int width, int height, int channels) {
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * channels);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            unsigned char* p = &pixels[(static_cast<std::size_t>(y) * width + x) * channels];
            for (int c = 0; c < channels; ++c)
                p[c] =
                    static_cast<unsigned char>((x * 255 / std::max(width - 1, 1) + c * 80) % 256);
            if (x >= width / 2)
                p[0] = static_cast<unsigned char>(255 - p[0]);
            if (channels == 2 || channels == 4)
                p[channels - 1] = static_cast<unsigned char>(y * 255 / std::max(height - 1, 1));
        }
    }
    return pixels;
}

void makePictures() {
    for (int channels = 1; channels <= 4; ++channels) {
        const std::vector<unsigned char> pixels = testPixels(5, 4, channels);
        std::string png;
        stbi_write_png_to_func(appendTo, &png, 5, 4, channels, pixels.data(), 5 * channels);
        write("image", "picture-" + std::to_string(channels) + ".png", png);
    }
    const std::vector<unsigned char> rgba = testPixels(6, 5, 4);
    std::string tga;
    stbi_write_tga_to_func(appendTo, &tga, 6, 5, 4, rgba.data());
    write("image", "picture.tga", tga);
    const std::vector<unsigned char> rgb = testPixels(6, 5, 3);
    std::string bmp;
    stbi_write_bmp_to_func(appendTo, &bmp, 6, 5, 3, rgb.data());
    write("image", "picture.bmp", bmp);
    // No JPEG: the image target leaves that format alone.
    std::vector<float> light(6 * 5 * 3);
    for (std::size_t i = 0; i < light.size(); ++i)
        light[i] = static_cast<float>(i % 7) * 0.75f;
    std::string hdr;
    stbi_write_hdr_to_func(appendTo, &hdr, 6, 5, 3, light.data());
    write("image", "picture.hdr", hdr);

    // 8-bit PNM, grey and colour.
    const std::vector<unsigned char> grey = testPixels(4, 3, 1);
    write("image", "picture.pgm", "P5\n4 3\n255\n" + std::string(grey.begin(), grey.end()));
    const std::vector<unsigned char> colour = testPixels(4, 3, 3);
    write("image", "picture.ppm",
          "P6\n# seed\n4 3\n255\n" + std::string(colour.begin(), colour.end()));

    // Files the loader must refuse before decoding: 16 bits a channel in a
    // PGM, and TGA headers that claim a huge picture and hold three bytes.
    write("image", "sixteen-bit.pgm", "P5\n3 2\n65535\n" + std::string(12, '\x40'));
    auto tgaHeader = [](int width, int height) {
        std::string header(18, '\0');
        header[2] = 2;
        header[12] = static_cast<char>(width & 0xFF);
        header[13] = static_cast<char>(width >> 8);
        header[14] = static_cast<char>(height & 0xFF);
        header[15] = static_cast<char>(height >> 8);
        header[16] = 24;
        return header + "abc";
    };
    write("image", "huge.tga", tgaHeader(20488, 19968));
    write("image", "too-wide.tga", tgaHeader(17000, 1));

    // A one-pixel GIF: header, a two-colour table, a graphic control
    // extension with transparency, one image of LZW code size 2, end.
    const unsigned char gif[] = {'G', 'I', 'F',  '8',  '9',  'a',  1,    0, 1,    0,    0x80,
                                 0,   0,   0xFF, 0xFF, 0xFF, 0,    0,    0, 0x21, 0xF9, 4,
                                 1,   0,   0,    0,    0,    0x2C, 0,    0, 0,    0,    1,
                                 0,   1,   0,    0,    2,    2,    0x44, 1, 0,    0x3B};
    write("image", "pixel.gif", std::string(reinterpret_cast<const char*>(gif), sizeof gif));

    // A PSD of three planar 8-bit channels, uncompressed.
    std::string psd = "8BPS";
    auto put16 = [&psd](unsigned v) {
        psd += static_cast<char>(v >> 8);
        psd += static_cast<char>(v & 0xFF);
    };
    auto put32 = [&put16](unsigned v) {
        put16(v >> 16);
        put16(v & 0xFFFF);
    };
    put16(1);
    psd.append(6, '\0');
    put16(3);
    put32(3);
    put32(4);
    put16(8);
    put16(3);
    put32(0);
    put32(0);
    put32(0);
    put16(0);
    for (int channel = 0; channel < 3; ++channel) {
        for (int i = 0; i < 12; ++i)
            psd += static_cast<char>((i * 20 + channel * 90) % 256);
    }
    write("image", "picture.psd", psd);
}

// --- Ogg Vorbis ---

void makeSounds() {
    OggTestFiles::Options mono;
    mono.channels = 1;
    mono.rate = 22050;
    mono.frames = 3000;
    write("vorbisfile", "mono.ogg", OggTestFiles::encode(mono, OggTestFiles::tones(mono.rate)));

    OggTestFiles::Options stereo;
    stereo.frames = 6000;
    write("vorbisfile", "stereo-bursts.ogg", OggTestFiles::encode(stereo, OggTestFiles::bursts()));

    // Five channels: libvorbisenc's own six-channel set-up leaks.
    OggTestFiles::Options five;
    five.channels = 5;
    five.frames = 1500;
    write("vorbisfile", "five-channels.ogg",
          OggTestFiles::encode(five, OggTestFiles::tones(five.rate)));

    // Two logical streams one after the other.
    OggTestFiles::Options second = mono;
    second.serial = 2;
    write("vorbisfile", "chained.ogg",
          OggTestFiles::encode(mono, OggTestFiles::tones(mono.rate)) +
              OggTestFiles::encode(second, OggTestFiles::tones(second.rate)));

    OggTestFiles::Options tagged = mono;
    tagged.frames = 500;
    tagged.longComment = std::string(300, 'c');
    write("vorbisfile", "long-comment.ogg",
          OggTestFiles::encode(tagged, OggTestFiles::tones(tagged.rate)));
}

// --- fonts ---

void makeFonts(int argc, char** argv) {
    write("font_atlas", "boxes.ttf", TrueTypeMaker::boxes(600, 1000));
    // Glyphs much larger than their em: the atlas grows to hold them.
    write("font_atlas", "large-boxes.ttf", TrueTypeMaker::boxes(2000, 1000));
    for (int i = 2; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        std::string name = argv[i];
        name = name.substr(name.find_last_of('/') + 1);
        write("font_atlas", name, bytes.str());
    }
}

// --- text layouts ---

class LayoutSeed {
public:
    // As the fuzz target reads a float: a 16-bit count of sixteenths.
    LayoutSeed& number(float value) {
        const auto units = static_cast<std::int16_t>(std::lround(value * 16.0f));
        bytes += static_cast<char>(static_cast<std::uint16_t>(units) >> 8);
        bytes += static_cast<char>(static_cast<std::uint16_t>(units) & 0xFF);
        return *this;
    }
    LayoutSeed& byte(int value) {
        bytes += static_cast<char>(value);
        return *this;
    }
    LayoutSeed& glyph(char c, float advance, float bearing, float top, float lineHeight) {
        return byte(c).number(advance).number(bearing).number(top).number(lineHeight);
    }
    LayoutSeed& text(const std::string& text) {
        bytes += text;
        return *this;
    }
    std::string bytes;
};

LayoutSeed layoutHead(float maxWidth, float scale, int alignment, float spacing, int glyphs) {
    LayoutSeed seed;
    seed.number(maxWidth).number(scale).byte(alignment).number(spacing).byte(glyphs);
    return seed;
}

void makeLayouts() {
    write("text_layout", "words-left",
          layoutHead(100.0f, 1.0f, 0, 0.0f, 3)
              .glyph('a', 10.0f, 1.0f, 8.0f, 16.0f)
              .glyph('b', 12.0f, 0.5f, 11.0f, 16.0f)
              .glyph(' ', 5.0f, 0.0f, 0.0f, 16.0f)
              .text("ab ba\naab bab abba ab babba\n")
              .bytes);
    write("text_layout", "long-word-centred",
          layoutHead(30.0f, 2.0f, 1, 2.5f, 2)
              .glyph('x', 4.0f, 0.0f, 9.0f, 20.0f)
              .glyph(' ', 3.0f, 0.0f, 0.0f, 20.0f)
              .text("xxxxxxxxxxxxxxxxxxxxxx xx x")
              .bytes);
    // A glyph wider than the whole line, and characters only the callback
    // knows (every third code unit: 'c', 'f', 'i', ...).
    write("text_layout", "too-wide-right",
          layoutHead(20.0f, 1.0f, 2, 0.0f, 2)
              .glyph('W', 50.0f, -2.0f, 10.0f, 14.0f)
              .glyph(' ', 4.0f, 0.0f, 0.0f, 14.0f)
              .text("W W cfi W\n\nxW  Wc ")
              .bytes);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: fuzz_seed_maker OUTPUT_FOLDER [FONT_FILE...]\n");
        return 2;
    }
    outputFolder = argv[1];
    mkdir(outputFolder.c_str(), 0755);
    makePictures();
    makeSounds();
    makeFonts(argc, argv);
    makeLayouts();
    return failed ? 1 : 0;
}
