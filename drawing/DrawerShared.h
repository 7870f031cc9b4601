#pragma once

#include "drawing/Drawer.h"
#include "drawing/FontAtlas.h"
#include "drawing/FontRecord.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>

// What the two drawers do alike with their pictures, programs and fonts.
// Each function that logs takes the drawer's class name, which begins its
// messages ("GLESDrawer", "GLImmediateDrawer").
namespace DrawerShared {

using FontMap = std::map<std::wstring, FontRecord>;

// A string of OpenGL's or GLEW's (UTF-8) as wide text; empty for null.
std::wstring wideText(const unsigned char* text);
// Wide text as UTF-8, the form OpenGL takes names and sources in.
std::string utf8(const std::wstring& text);

// The unit normal of the segment from a to b, turned so that a band runs
// from p - w N to p + w N; (0, 0) for a segment of no length.
TwoFloats bandNormal(const TwoFloats& a, const TwoFloats& b);
// How far in from the image's top and bottom rows a band samples, in v:
// one texel, half of one for a picture less than two pixels high, so the
// band samples the image's own rows rather than its neighbours'.
float bandInset(const ImageInfo& image);

// Where the drawing area is shown in the window, in window pixels.
struct Viewport {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

// The whole window, or under KeepRatio, when the window's shape differs
// from the drawing area's, the largest centred part of that shape (logged).
Viewport fitViewport(const wchar_t* drawer, const TwoFloats& windowSize,
                     const TwoFloats& drawingAreaSize, int ratioMode);

// Pads a picture whose sides are not powers of two, in place (the old
// buffer is freed), logging it; the texture's sides are set either way.
void padIfNeeded(const wchar_t* drawer, unsigned char*& pixels, int width, int height,
                 int* textureWidth, int* textureHeight);

using ImageMap = std::map<std::wstring, ImageInfo>;

// A texture of a width x height RGBA buffer, clamped at the edges, filtered
// linearly or by nearest texel; frees the buffer and leaves texture 0 bound.
std::uint32_t makeTexture(unsigned char* pixels, int width, int height, bool linearFiltering);

// The frame-buffer image's empty RGBA8 texture, left bound.
std::uint32_t makeFrameBufferTexture(int width, int height);

// The checks and the padding before a single image is made: false (logged,
// the pixels freed) when the size is empty or the name is taken. errorStart
// begins the size message after the drawer's name. Otherwise the image's
// size and texture rectangle are filled and the texture's sides given.
bool prepareSingleImage(const wchar_t* drawer, const wchar_t* errorStart, const ImageMap& images,
                        unsigned char*& pixels, int width, int height, const std::wstring& name,
                        ImageInfo* image, int* textureWidth, int* textureHeight);

// An atlas picture ready for its texture: its sides and the share of them
// that the picture fills.
struct AtlasPicture {
    int textureWidth = 0;
    int textureHeight = 0;
    float uScale = 1.0f;
    float vScale = 1.0f;
};

// The logs, checks and padding before an atlas texture is made: false
// (logged, the pixels freed) when the atlas has no regions, no pixels, an
// empty size, or every region's name is taken. noDataStart and sizeStart
// begin the messages on missing pixels and on the size after the drawer's
// name.
bool prepareAtlas(const wchar_t* drawer, const wchar_t* noDataStart, const wchar_t* sizeStart,
                  const ImageMap& images, unsigned char*& pixels, int width, int height,
                  const TextureAtlas* atlas, AtlasPicture* picture);

// The image of an atlas region on the picture's texture: its rectangle in
// texture coordinates and its size in pixels of the picture.
ImageInfo regionImage(const AtlasRegion& region, const AtlasPicture& picture,
                      std::uint32_t texture);

// The texture that releasing the image frees, 0 (logged) when the image is
// not loaded, is the frame buffer's or a glyph of a font.
std::uint32_t textureToRelease(const wchar_t* drawer, const ImageMap& images, const FontMap& fonts,
                               const std::wstring& name, const std::wstring& frameBufferImage);

// Writes a shader's or a program's info log to the debug log.
void logInfoLog(std::uint32_t object, bool isProgram);

// A program made from two sources: program 0 when no program object could
// be made; built false when a shader did not compile or the program did not
// link (the program is made all the same, for the caller to delete).
struct ProgramBuild {
    std::uint32_t program = 0;
    bool built = false;
};

// Compiles the two sources and links them, binding attribute i of the list
// to location i first. With a drawer's name every failure is logged, and
// with infoLogs the three info logs too, under the program's name; without
// one nothing is logged (the drawers' own programs).
ProgramBuild buildProgram(const wchar_t* drawer, const char* vertexSource,
                          const char* fragmentSource, const std::wstring& name,
                          const char* const* attributes, int attributeCount, bool infoLogs = true);

// A program of the drawer's own, built silently; 0 (and nothing left
// behind) when it does not build, so the caller draws without it.
std::uint32_t buildOwnProgram(const char* vertexSource, const char* fragmentSource,
                              const char* const* attributes, int attributeCount);

// The fragment program of a draw whose colour was summed per vertex: the
// flat colour times the texel, as the built-in program multiplies them.
extern const char* const flatColourFragmentSource;

// Whether the texture is one of a font's atlas pictures.
bool isGlyphTexture(const FontMap& fonts, std::uint32_t texture);

// Makes the texture of an atlas picture, taking the pixels, with one image
// per region; 0 when nothing was made.
using AtlasUpload = std::function<std::uint32_t(unsigned char* pixels, int width, int height,
                                                const TextureAtlas* atlas)>;

// Renders the font's first atlas with the creator and uploads it; the font
// is kept only when a texture was made.
void loadFont(const wchar_t* drawer, FontMap& fonts, FontAtlas::Creator* creator,
              const std::wstring& fontFileName, float size, const std::wstring& fontName,
              const AtlasUpload& upload);

// Forgets the font and then releases each of its textures.
void releaseFont(const wchar_t* drawer, FontMap& fonts, const std::wstring& fontName,
                 const std::function<void(std::uint32_t texture)>& releaseTexture);

// Renders a glyph the font lacks into the font's textures (see
// uploadMissingGlyph). The glyph's region, with its image record (no vertex
// data) in image; null when the font or the glyph cannot be had. A glyph
// the atlas could not render is not asked for again.
const AtlasRegion* loadMissingGlyph(const wchar_t* drawer, FontMap& fonts, wchar_t codeUnit,
                                    GlyphMap& glyphs, const std::wstring& fontName,
                                    bool linearFiltering, ImageInfo* image);

} // namespace DrawerShared
