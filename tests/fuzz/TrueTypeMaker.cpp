/*
 * Builds in memory a small TrueType font whose glyphs are plain rectangles of a chosen height and
 * em size. boxes asks each table function for its bytes, written big-endian through Bytes, then
 * emits the offset table, one directory record per table with its checksum and padded offset, and
 * the tables themselves, each padded to four bytes. glyf must run first because it fills the
 * offsets that become loca. The glyph count, character range and box widths are shared by glyf,
 * hmtx, hhea, maxp and cmap, so changing one means checking the others.
 */
#include "tests/fuzz/TrueTypeMaker.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace TrueTypeMaker {

namespace {

// TrueType is big-endian throughout.
class Bytes {
public:
    void u8(unsigned v) { data += static_cast<char>(v & 0xFF); }
    void u16(unsigned v) {
        u8(v >> 8);
        u8(v);
    }
    // Negative values go out as two's complement by masking: -1 becomes 0xFFFF.
    void i16(int v) { u16(static_cast<unsigned>(v) & 0xFFFF); }
    void u32(std::uint32_t v) {
        u16(v >> 16);
        u16(v & 0xFFFF);
    }
    void pad4() {
        while (data.size() % 4 != 0)
            u8(0);
    }
    std::string data;
};

// Glyph 0 is the missing-glyph box, glyph 1 the space, glyphs 2 to 95 the
// characters "!" to "~".
constexpr int glyphCount = 96;
constexpr unsigned firstCharacter = 0x20;
constexpr unsigned lastCharacter = 0x7E;

int boxWidth(int glyph, int size) {
    // With size 600, glyph 0 is 600*42/135 = 186 wide and glyph 95 is 600; the space gets no
    // outline.
    return glyph == 1 ? 0 : size * (40 + std::max(glyph, 2)) / 135;
}

std::string glyf(int size, std::vector<std::uint32_t>& offsets) {
    Bytes out;
    for (int glyph = 0; glyph < glyphCount; ++glyph) {
        // Each offset is taken before the glyph's data, so the space's entry equals the next one
        // and marks it empty.
        offsets.push_back(static_cast<std::uint32_t>(out.data.size()));
        const int width = boxWidth(glyph, size);
        if (width == 0)
            continue;
        out.i16(1);
        out.i16(0);
        out.i16(0);
        out.i16(width);
        out.i16(size);
        // endPtsOfContours 3 closes the one contour at its fourth point; the instruction length is
        // 0.
        out.u16(3);
        out.u16(0);
        // Four on-curve points, each coordinate a 16-bit signed step from
        // the point before: (0,0) (0,size) (width,size) (width,0).
        for (int i = 0; i < 4; ++i)
            out.u8(0x01);
        for (int dx : {0, 0, width, 0})
            out.i16(dx);
        for (int dy : {0, size, 0, -size})
            out.i16(dy);
        out.pad4();
    }
    // The closing offset gives glyphCount + 1 entries, the count loca needs.
    offsets.push_back(static_cast<std::uint32_t>(out.data.size()));
    return out.data;
}

std::string head(int size, int unitsPerEm) {
    Bytes out;
    out.u32(0x00010000);
    out.u32(0x00010000);
    out.u32(0);
    out.u32(0x5F0F3CF5);
    out.u16(0x000B);
    out.u16(static_cast<unsigned>(unitsPerEm));
    for (int i = 0; i < 4; ++i)
        out.u32(0);
    out.i16(0);
    out.i16(0);
    out.i16(size);
    out.i16(size);
    out.u16(0);
    out.u16(8);
    // fontDirectionHint 2, then indexToLocFormat 1, which declares the 32-bit loca offsets boxes
    // writes.
    out.i16(2);
    out.i16(1);
    out.i16(0);
    return out.data;
}

std::string hhea(int size, int unitsPerEm) {
    Bytes out;
    out.u32(0x00010000);
    out.i16(size);
    out.i16(-unitsPerEm / 5);
    out.i16(0);
    // The advance hmtx gives glyph 95, size plus a tenth of the em: 600 and 1000 give 700.
    out.u16(static_cast<unsigned>(size + unitsPerEm / 10));
    out.i16(0);
    out.i16(unitsPerEm / 10);
    out.i16(size);
    out.i16(1);
    out.i16(0);
    out.i16(0);
    for (int i = 0; i < 4; ++i)
        out.i16(0);
    out.i16(0);
    out.u16(glyphCount);
    return out.data;
}

std::string maxp() {
    Bytes out;
    out.u32(0x00010000);
    out.u16(glyphCount);
    out.u16(4);
    out.u16(1);
    out.u16(0);
    out.u16(0);
    out.u16(2);
    for (int i = 0; i < 8; ++i)
        out.u16(0);
    return out.data;
}

std::string hmtx(int size, int unitsPerEm) {
    Bytes out;
    for (int glyph = 0; glyph < glyphCount; ++glyph) {
        const int width = boxWidth(glyph, size);
        // The space advances a quarter em; every box advances its width plus a tenth-em gap, with
        // left bearing 0 matching xMin.
        out.u16(static_cast<unsigned>(glyph == 1 ? unitsPerEm / 4 : width + unitsPerEm / 10));
        out.i16(0);
    }
    return out.data;
}

// One Windows Unicode subtable of format 4: the printable ASCII range mapped
// by a delta, and the closing segment at U+FFFF.
std::string cmap() {
    Bytes out;
    out.u16(0);
    out.u16(1);
    out.u16(3);
    out.u16(1);
    out.u32(12);
    out.u16(4);
    // Length 32 is the 14-byte header, two endCodes, the pad and three two-entry arrays;
    // segCountX2 4 for two segments gives searchRange 4, entrySelector 1, rangeShift 0.
    out.u16(32);
    out.u16(0);
    out.u16(4);
    out.u16(4);
    out.u16(1);
    out.u16(0);
    out.u16(lastCharacter);
    out.u16(0xFFFF);
    out.u16(0);
    out.u16(firstCharacter);
    out.u16(0xFFFF);
    // Delta 1 - 0x20 sends ' ' to glyph 1 and '~' (0x7E) to 95; at 0xFFFF the delta 1 wraps to
    // glyph 0.
    out.i16(1 - static_cast<int>(firstCharacter));
    out.i16(1);
    out.u16(0);
    out.u16(0);
    return out.data;
}

std::string post() {
    Bytes out;
    // Version 3.0 carries no glyph names.
    out.u32(0x00030000);
    out.u32(0);
    out.i16(-100);
    out.i16(50);
    for (int i = 0; i < 5; ++i)
        out.u32(0);
    return out.data;
}

std::uint32_t checksum(const std::string& table) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < table.size(); i += 4) {
        std::uint32_t word = 0;
        for (std::size_t b = 0; b < 4; ++b) {
            // A short final word is padded with zeros; the sum wraps modulo 2^32.
            const unsigned char byte = i + b < table.size() ? table[i + b] : 0;
            word = word << 8 | byte;
        }
        sum += word;
    }
    return sum;
}

} // namespace

std::string boxes(int size, int unitsPerEm) {
    std::vector<std::uint32_t> offsets;
    const std::string glyphs = glyf(size, offsets);
    Bytes loca;
    for (std::uint32_t offset : offsets)
        loca.u32(offset);

    // In the tag order the table directory needs.
    const std::vector<std::pair<const char*, std::string>> tables = {
        {"cmap", cmap()},
        {"glyf", glyphs},
        {"head", head(size, unitsPerEm)},
        {"hhea", hhea(size, unitsPerEm)},
        {"hmtx", hmtx(size, unitsPerEm)},
        {"loca", loca.data},
        {"maxp", maxp()},
        {"post", post()},
    };
    Bytes font;
    font.u32(0x00010000);
    font.u16(static_cast<unsigned>(tables.size()));
    // searchRange 128 is 16 times the eight tables, entrySelector 3 is log2 of 8, so rangeShift is
    // 0.
    font.u16(128);
    font.u16(3);
    font.u16(0);
    // Data starts after the 12-byte header and 16-byte records, at 140 for eight tables; each
    // offset advances by the size rounded up to four, matching pad4 below.
    std::uint32_t offset = static_cast<std::uint32_t>(12 + 16 * tables.size());
    for (const auto& table : tables) {
        font.data += table.first;
        font.u32(checksum(table.second));
        font.u32(offset);
        font.u32(static_cast<std::uint32_t>(table.second.size()));
        offset += static_cast<std::uint32_t>((table.second.size() + 3) / 4 * 4);
    }
    for (const auto& table : tables) {
        font.data += table.second;
        font.pad4();
    }
    return font.data;
}

} // namespace TrueTypeMaker
