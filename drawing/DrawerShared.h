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

// Writes a shader's or a program's info log to the debug log.
void logInfoLog(std::uint32_t object, bool isProgram);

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
