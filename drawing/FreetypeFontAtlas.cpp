/*
 * Renders a font's glyphs with FreeType into square RGBA atlas pictures of premultiplied white.
 * The constructor opens the face through the shared library and measures the 97 preload
 * characters. AtlasSizing then chooses the side and cell size, and each character that fits is
 * rendered into a zeroed picture handed to the drawer through TextureAtlas::data. Later characters
 * come through loadMissingGlyph, which asks the AtlasCursor for a cell and returns either the
 * glyph alone or a whole new picture. Every region and GlyphInfo is read from the glyph now in the
 * face's slot, so it must follow the matching FT_Load_Char, and mirrorRegions repoints the
 * TextureAtlas fields at glyphRegions after each change.
 */
#include "drawing/FreetypeFontAtlas.h"

#include "drawing/AtlasSizing.h"
#include "helper/DebugLog.h"
#include "helper/UTF8File.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <cstring>

// The creator GLESDrawer starts with; it keeps no state, so one object serves every font.
FreetypeFontAtlas::Creator freetypeFontAtlasCreator;

namespace {

// The order is the order of the cells: the constructor measures, checks and places the characters
// by their index in this string.
std::wstring preloadSet() {
    std::wstring set = L" !\"#";
    set += wchar_t(0x00C2); // Latin capital A with circumflex
    set += wchar_t(0x00A3); // pound sign
    for (wchar_t c = L'$'; c <= L'~'; ++c)
        set += c;
    return set;
}

// FreeType's 26.6 fixed-point metrics in whole pixels, truncated toward zero.
std::int64_t wholePixels(FT_Pos value) {
    // Integer division of a signed value: 1000 gives 15 (15.625 pixels) and -100 gives -1.
    return static_cast<std::int64_t>(value / 64);
}

// Only size and advance; the bearings are read from the slot later, in makeGlyphInfo.
GlyphMeasure measure(const FT_Glyph_Metrics& metrics) {
    GlyphMeasure glyph;
    glyph.width = wholePixels(metrics.width);
    glyph.advance = wholePixels(metrics.horiAdvance);
    glyph.height = wholePixels(metrics.height);
    return glyph;
}

} // namespace

const std::wstring FreetypeFontAtlas::preloadCharacters = preloadSet();

// Created on the first call as a thread-safe local static; each atlas copies the pointer, so the
// library lives until the last copy goes.
std::shared_ptr<FreetypeSingleton> FreetypeSingleton::getInstance() {
    static std::shared_ptr<FreetypeSingleton> instance = std::make_shared<FreetypeSingleton>();
    return instance;
}

FreetypeSingleton::FreetypeSingleton() {
    FT_Error error = FT_Init_FreeType(&library);
    if (error != 0) {
        // Nulled on failure so that the atlas constructor and this object's destructor both leave
        // the library alone.
        library = nullptr;
        DEBUG_LOG(L"FreetypeSingleton: Could not initialise library; err code: " << error);
    }
}

FreetypeSingleton::~FreetypeSingleton() {
    if (library == nullptr)
        return;
    FT_Error error = FT_Done_FreeType(library);
    if (error != 0)
        DEBUG_LOG(L"FreetypeSingleton: Could not destroy library; err code: " << error);
}

std::shared_ptr<FontAtlas> FreetypeFontAtlas::Creator::create(const FilePath& fontFile, float size,
                                                              GlyphMap* glyphs,
                                                              const std::wstring& fontName) {
    return std::make_shared<FreetypeFontAtlas>(fontFile, size, glyphs, fontName);
}

FreetypeFontAtlas::FreetypeFontAtlas(const FilePath& fontFile, float size, GlyphMap* glyphs,
                                     const std::wstring& fontName)
    : freetype(FreetypeSingleton::getInstance()), textureName(fontFile.getBaseName()),
      fontName(fontName) {
    DEBUG_LOG(L"FreetypeFontAtlas: Initialising atlas for " << fontFile.getPath());

    // Starts as an error, so a library that failed to start takes the generic error branch below
    // without any call into FreeType.
    FT_Error error = FT_Err_Invalid_Library_Handle;
    if (freetype->library != nullptr)
        error = FT_New_Face(freetype->library, fontFile.getUTF8Path().c_str(), 0, &face);
    if (error == FT_Err_Unknown_File_Format) {
        // face is nulled on each failure, so the destructor skips FT_Done_Face and
        // loadMissingGlyph refuses every character.
        face = nullptr;
        DEBUG_LOG(L"FreetypeFontAtlas: " << fontFile.getPath() << L" is of an unknown format.");
        return;
    }
    if (error != 0) {
        face = nullptr;
        DEBUG_LOG(L"FreetypeFontAtlas: Error loading font face: " << fontFile.getPath()
                                                                  << L"; error code = " << error);
        return;
    }
    DEBUG_LOG(L"FreetypeFontAtlas: Loaded font face.");

    // Points times 64 is the 26.6 height, so 12 gives 768; a width of 0 means as wide as high, and
    // resolutions of 0 mean 72 dpi, so one point is one pixel.
    const float charSize = size * 64.0f;
    error = FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(charSize), 0, 0);
    if (error != 0) {
        DEBUG_LOG(L"FreetypeFontAtlas: Error setting char size: " << fontFile.getPath()
                                                                  << L"; error code = " << error);
        // Returning here leaves atlasSize 0 and no picture, which loadMissingGlyph treats as a
        // font it cannot draw.
        return;
    }
    DEBUG_LOG(L"FreetypeFontAtlas: Character size set to " << charSize);

    // Measuring pass: the cells must hold the widest and the tallest glyph.
    std::vector<GlyphMeasure> measures;
    measures.reserve(preloadCharacters.size());
    for (wchar_t character : preloadCharacters) {
        if (FT_Load_Char(face, character, FT_LOAD_DEFAULT) != 0)
            DEBUG_LOG(L"FreetypeFontAtlas: Could not load char: " << std::wstring(1, character));
        // One measure per preload character, whether or not it loaded, so index i keeps matching
        // preloadCharacters[i].
        measures.push_back(measure(face->glyph->metrics));
    }
    const AtlasSizing sizing(measures, getMaxPictureSide());
    for (std::size_t i = 0; i < preloadCharacters.size(); ++i) {
        // A character that fits no picture of the allowed side is refused here and skipped when
        // the cells are placed below.
        if (!sizing.fits(i))
            refuse(preloadCharacters[i]);
    }
    // No side means no picture: the atlas stays empty and glyphs gets nothing.
    if (sizing.getSide() == 0)
        return;

    atlasSize = sizing.getSide();
    DEBUG_LOG(L"FreetypeFontAtlas: Font " << fontFile.getFileName() << L":" << size
                                          << L" atlasSize = " << atlasSize);
    if (atlasSize > 1024)
        DEBUG_LOG(L"FreetypeFontAtlas: Warning: Font atlas dimensions greater than 1024: ("
                  << atlasSize << L")");

    // Four bytes per pixel: a side of 512 gives 1,048,576 bytes, zeroed by the () so unused cells
    // are transparent.
    const std::size_t bytes = static_cast<std::size_t>(atlasSize) * atlasSize * 4;
    picture = new unsigned char[bytes]();
    pictureBytes = static_cast<int>(bytes);

    glyphRegions.reserve(preloadCharacters.size());
    cursor = AtlasCursor(atlasSize, sizing.getCellHeight());
    for (std::size_t i = 0; i < preloadCharacters.size(); ++i) {
        if (!sizing.fits(i))
            continue;
        const wchar_t character = preloadCharacters[i];
        // Rendered only now, once the side is known; the region and the glyph info below read this
        // render's slot, so they must follow it.
        FT_Load_Char(face, character, FT_LOAD_RENDER);
        // Preloaded glyphs all take cells of the one width AtlasSizing chose.
        const AtlasCursor::Cell cell = cursor.placePreloaded(sizing.getCellWidth());
        copyBitmap(picture, atlasSize, atlasSize, cell.x, cell.y);
        glyphRegions.push_back(
            makeRegion(character, static_cast<float>(cell.x), static_cast<float>(cell.y)));
        glyphs->emplace(character, makeGlyphInfo(character));
    }

    // Set only after every glyph is in, so the drawer is handed a finished picture; data and
    // picture name the same buffer.
    data = picture;
    dataSize = pictureBytes;
    mirrorRegions();
    DEBUG_LOG(L"FreetypeFontAtlas: Atlas initialised.");
}

FreetypeFontAtlas::~FreetypeFontAtlas() {
    // Nothing uses the face once its atlas is gone; the library itself goes
    // with its last reference, after this.
    if (face != nullptr)
        FT_Done_Face(face);
}

void FreetypeFontAtlas::loadMissingGlyph(wchar_t codeUnit, GlyphMap& glyphs,
                                         const AtlasRegion** region, unsigned char** pixels,
                                         int* width, int* height, bool* needNewAtlas) {
    *needNewAtlas = false;
    *region = nullptr;
    *pixels = nullptr;
    *width = 0;
    *height = 0;
    // A refused character returns at once, and the cleared results tell the caller nothing was
    // added.
    if (refusedGlyphs.count(codeUnit) != 0)
        return;
    DEBUG_LOG(L"FreetypeFontAtlas: Loading missing glyph: " << std::wstring(1, codeUnit));
    // FT_LOAD_DEFAULT loads the metrics without rendering, so the glyph is measured before any
    // buffer is made.
    if (face == nullptr || atlasSize == 0 || FT_Load_Char(face, codeUnit, FT_LOAD_DEFAULT) != 0) {
        DEBUG_LOG(L"FreetypeFontAtlas: Could not load char: " << std::wstring(1, codeUnit));
        return;
    }
    const GlyphMeasure glyph = measure(face->glyph->metrics);
    // 0 means the glyph cannot fit a cell in a picture of this side; it is refused for good.
    const int cellWidth = AtlasSizing::laterCellWidth(glyph, atlasSize);
    if (cellWidth == 0) {
        refuse(codeUnit);
        return;
    }
    const int glyphWidth = static_cast<int>(glyph.width);
    const int glyphHeight = static_cast<int>(glyph.height);
    // The cursor chooses the cell and whether a new picture must be started for it.
    const AtlasCursor::Cell cell = cursor.placeMissing(cellWidth, glyphHeight);
    *needNewAtlas = cell.newPicture;
    const int side = atlasSize;

    // A 9 by 14 glyph that fits the current picture gives a 504-byte buffer; a new picture of side
    // 512 gives 1,048,576 bytes with the glyph at (0, 0).
    const int bufferWidth = *needNewAtlas ? side : glyphWidth;
    const int bufferHeight = *needNewAtlas ? side : glyphHeight;
    unsigned char* buffer =
        new unsigned char[static_cast<std::size_t>(bufferWidth) * bufferHeight * 4]();
    // Rendered again, now into the slot's bitmap; the region and the info below read this slot.
    FT_Load_Char(face, codeUnit, FT_LOAD_RENDER);
    copyBitmap(buffer, bufferWidth, bufferHeight, 0, 0);

    glyphRegions.push_back(
        makeRegion(codeUnit, static_cast<float>(cell.x), static_cast<float>(cell.y)));
    // push_back may have moved the vector's elements, so the TextureAtlas pointer is refreshed;
    // the region pointer handed out stays valid only until the next glyph is added.
    mirrorRegions();
    // emplace leaves an existing entry for the character untouched.
    glyphs.emplace(codeUnit, makeGlyphInfo(codeUnit));

    *region = &glyphRegions.back();
    *pixels = buffer;
    *width = bufferWidth;
    *height = bufferHeight;
    DEBUG_LOG(L"FreetypeFontAtlas: Missing glyph loaded.");
}

void FreetypeFontAtlas::refuse(wchar_t character) {
    DEBUG_LOG(L"FreetypeFontAtlas: Glyph too large for the atlas: " << std::wstring(1, character));
    refusedGlyphs.insert(character);
}

void FreetypeFontAtlas::copyBitmap(unsigned char* buffer, int bufferWidth, int bufferHeight, int x,
                                   int y) const {
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    if (bitmap.buffer == nullptr)
        return;
    const int rows = static_cast<int>(bitmap.rows);
    const int columns = static_cast<int>(bitmap.width);
    // A negative pitch marks an upward-flowing bitmap; its magnitude is the bytes per row either
    // way.
    const int stride = bitmap.pitch < 0 ? -bitmap.pitch : bitmap.pitch;
    for (int row = 0; row < rows; ++row) {
        const int targetY = y + row;
        // Rows and columns outside the buffer are dropped, so a glyph larger than its buffer is
        // clipped, not written past the end.
        if (targetY < 0 || targetY >= bufferHeight)
            continue;
        // An upward-flowing bitmap keeps its bottom row first in memory.
        const int sourceRow = bitmap.pitch < 0 ? rows - 1 - row : row;
        const unsigned char* source = bitmap.buffer + static_cast<std::size_t>(sourceRow) * stride;
        unsigned char* target = buffer + static_cast<std::size_t>(targetY) * bufferWidth * 4;
        for (int column = 0; column < columns; ++column) {
            const int targetX = x + column;
            if (targetX < 0 || targetX >= bufferWidth)
                continue;
            unsigned char coverage;
            // Monochrome bitmaps hold eight pixels per byte, leftmost in the high bit: column 10
            // reads byte 1 with mask 0x20. Every other mode is read as one coverage byte per
            // pixel.
            if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
                coverage = (source[column >> 3] & (0x80 >> (column & 7))) != 0 ? 255 : 0;
            else
                coverage = source[column];
            // Premultiplied white.
            std::memset(target + static_cast<std::size_t>(targetX) * 4, coverage, 4);
        }
    }
}

// Positions and sizes are fractions of the picture side: a cell at x 96 in a picture of side 512
// gives 0.1875. Sizes are the slot's whole-pixel width and height.
AtlasRegion FreetypeFontAtlas::makeRegion(wchar_t character, float x, float y) const {
    const FT_Glyph_Metrics& metrics = face->glyph->metrics;
    const float side = static_cast<float>(atlasSize);
    AtlasRegion region;
    // The same name as GlyphInfo::regionName, which is how the drawer finds the glyph's image.
    region.name = fontName + character;
    region.textureName = textureName;
    region.x = x / side;
    region.y = y / side;
    region.width = static_cast<float>(wholePixels(metrics.width)) / side;
    region.height = static_cast<float>(wholePixels(metrics.height)) / side;
    return region;
}

GlyphInfo FreetypeFontAtlas::makeGlyphInfo(wchar_t character) const {
    const FT_GlyphSlot slot = face->glyph;
    GlyphInfo info;
    info.regionName = fontName + character;
    // Kept fractional here, unlike the region: a horiAdvance of 620 gives 9.6875 pixels.
    info.width = static_cast<float>(slot->metrics.width) / 64.0f;
    info.bearingX = static_cast<float>(slot->metrics.horiBearingX) / 64.0f;
    info.advance = static_cast<float>(slot->metrics.horiAdvance) / 64.0f;
    // bitmap_top is already in whole pixels: the distance from the baseline up to the bitmap's top
    // row.
    info.bitmapTop = static_cast<float>(slot->bitmap_top);
    // Every glyph of the font reports the one cell height as its line height.
    info.lineHeight = static_cast<float>(cursor.getCellHeight());
    return info;
}

void FreetypeFontAtlas::mirrorRegions() {
    regionCount = static_cast<int>(glyphRegions.size());
    // An empty vector hands out null rather than data() of nothing.
    regions = glyphRegions.empty() ? nullptr : glyphRegions.data();
}
