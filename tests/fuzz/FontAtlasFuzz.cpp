// FreetypeFontAtlas on a damaged font file: the input is the font. The atlas
// is made (at a size the input picks, the game's two among them) and then
// renders characters it did not preload until at least one new picture has
// begun. Every region must lie inside its picture, apart from the other
// glyphs of that picture, and every buffer must be as large as the atlas
// says.
#include "drawing/FreetypeFontAtlas.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {

// The game's two sizes and a small one.
const float sizes[] = {16.0f, 72.0f, 192.0f};

// Past Latin-1 on through Greek and Cyrillic, and a few from far away: one
// beyond the 16-bit range, the replacement character, and values no font
// maps (FreeType gives those its missing-glyph box).
std::wstring missingCharacters() {
    std::wstring characters;
    for (wchar_t c = 0xC0; c < 0xC0 + 40; ++c)
        characters += c;
    characters += static_cast<wchar_t>(0x3A9);
    characters += static_cast<wchar_t>(0x4E2D);
    characters += static_cast<wchar_t>(0x1F600);
    characters += static_cast<wchar_t>(0xFFFD);
    characters += static_cast<wchar_t>(0x7FFFFFFF);
    return characters;
}

void checkRegion(const AtlasRegion& region) {
    FUZZ_CHECK(region.x >= 0.0f && region.y >= 0.0f && region.width >= 0.0f &&
                   region.height >= 0.0f,
               "a glyph region starts outside its picture");
    FUZZ_CHECK(region.x + region.width <= 1.0f && region.y + region.height <= 1.0f,
               "a glyph region reaches outside its picture");
}

// The glyphs of one picture in pixels; no two may share a pixel, or one
// glyph's pixels would be drawn as part of another.
class Picture {
public:
    explicit Picture(int side) : side(side) {}

    void add(const AtlasRegion& region) {
        const Box box{std::lround(region.x * side), std::lround(region.y * side),
                      std::lround(region.width * side), std::lround(region.height * side)};
        if (box.width <= 0 || box.height <= 0)
            return;
        for (const Box& other : boxes) {
            const bool apart = box.x >= other.x + other.width || other.x >= box.x + box.width ||
                               box.y >= other.y + other.height || other.y >= box.y + box.height;
            FUZZ_CHECK(apart, "two glyphs of one picture overlap");
        }
        boxes.push_back(box);
    }

private:
    struct Box {
        long x;
        long y;
        long width;
        long height;
    };
    int side;
    std::vector<Box> boxes;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSupport::setUpProcess();
    // As on a context whose textures go up to 4096: a font that asks for the
    // largest picture then costs 64 MB rather than a gigabyte, and a long run
    // stays fast while every limit check still runs.
    FontAtlas::setMaxPictureSide(4096);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::wstring missing = missingCharacters();
    const std::string path = FuzzSupport::scratchPath("font.ttf");
    FuzzSupport::writeFile(path, data, size);
    const float pointSize = sizes[size % 3];

    GlyphMap glyphs;
    FreetypeFontAtlas atlas(FuzzSupport::filePath(path), pointSize, &glyphs, L"fuzz");
    // The drawer owns the first picture once it is made.
    std::unique_ptr<unsigned char[]> picture(atlas.data);
    const int side = atlas.getAtlasSize();
    if (atlas.data == nullptr) {
        FUZZ_CHECK(glyphs.empty(), "an atlas without a picture has glyphs");
        return 0;
    }
    FUZZ_CHECK(side > 0 && (side & (side - 1)) == 0, "the atlas side is not a power of two");
    FUZZ_CHECK(static_cast<std::int64_t>(atlas.dataSize) ==
                   static_cast<std::int64_t>(side) * side * 4,
               "the picture's size is not side x side x 4 bytes");
    FUZZ_CHECK(atlas.regionCount == static_cast<int>(glyphs.size()),
               "regions and glyphs differ in number");
    Picture current(side);
    for (int i = 0; i < atlas.regionCount; ++i) {
        checkRegion(atlas.regions[i]);
        current.add(atlas.regions[i]);
    }

    bool newPicture = false;
    for (wchar_t c : missing) {
        if (newPicture && c < 0x100)
            continue;
        const AtlasRegion* region = nullptr;
        unsigned char* pixels = nullptr;
        int width = 0;
        int height = 0;
        bool needNewAtlas = false;
        atlas.loadMissingGlyph(c, glyphs, &region, &pixels, &width, &height, &needNewAtlas);
        std::unique_ptr<unsigned char[]> owned(pixels);
        if (region == nullptr) {
            FUZZ_CHECK(pixels == nullptr && width == 0 && height == 0,
                       "a glyph that was not made gives pixels");
            continue;
        }
        checkRegion(*region);
        if (needNewAtlas)
            current = Picture(side);
        current.add(*region);
        if (needNewAtlas) {
            FUZZ_CHECK(width == side && height == side, "a new picture is not of the atlas side");
            newPicture = true;
        } else {
            FUZZ_CHECK(width >= 0 && height >= 0 && width <= side && height <= side,
                       "a glyph's pixels are larger than its picture");
            FUZZ_CHECK(region->x * side + width <= side + 0.5f &&
                           region->y * side + height <= side + 0.5f,
                       "a glyph's pixels reach outside its picture");
        }
        FUZZ_CHECK(glyphs.count(c) == 1, "a glyph that was made is not in the map");
    }
    return 0;
}
