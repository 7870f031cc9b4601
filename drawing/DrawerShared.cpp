#include <GL/glew.h>

#include "drawing/DrawerShared.h"

#include "drawing/FontFileFinder.h"
#include "drawing/GlyphUpload.h"
#include "drawing/ImagePadding.h"
#include "helper/DebugLog.h"
#include "helper/UTF8File.h"
#include "src/AppSettings.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace DrawerShared {

std::wstring wideText(const unsigned char* text) {
    std::wstring wide;
    if (text != nullptr)
        UTF8File::charToWstring(reinterpret_cast<const char*>(text), wide);
    return wide;
}

std::string utf8(const std::wstring& text) {
    std::string narrow;
    UTF8File::wstringToChar(text, narrow);
    return narrow;
}

TwoFloats bandNormal(const TwoFloats& a, const TwoFloats& b) {
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    if (!(length > 0.0f))
        return TwoFloats(0.0f, 0.0f);
    return TwoFloats(dy / length, -dx / length);
}

float bandInset(const ImageInfo& image) {
    float inset = image.height > 0.0f ? image.vSize / image.height : 0.0f;
    if (image.height < 2.0f)
        inset *= 0.5f;
    return inset;
}

Viewport fitViewport(const wchar_t* drawer, const TwoFloats& windowSize,
                     const TwoFloats& drawingAreaSize, int ratioMode) {
    const float windowAspect = windowSize.y / windowSize.x;
    const float drawingAspect = drawingAreaSize.y / drawingAreaSize.x;
    Viewport viewport;
    if (ratioMode == AppSettings::KeepRatio && windowAspect != drawingAspect) {
        if (drawingAspect > windowAspect) {
            // Relatively taller: bars left and right.
            viewport.width = drawingAreaSize.x / drawingAreaSize.y * windowSize.y;
            viewport.height = windowSize.y;
            viewport.x = (windowSize.x - viewport.width) * 0.5f;
            viewport.y = 0.0f;
        } else {
            // Relatively wider: bars above and below.
            viewport.width = windowSize.x;
            viewport.height = drawingAspect * windowSize.x;
            viewport.x = 0.0f;
            viewport.y = (windowSize.y - viewport.height) * 0.5f;
        }
        DEBUG_LOG(drawer << L": KeepRatio; setting viewport to: " << viewport.x << L"x"
                         << viewport.y << L" : " << viewport.width << L"x" << viewport.height);
    }
    if (!(viewport.width > 0.0f))
        viewport.width = windowSize.x;
    if (!(viewport.height > 0.0f))
        viewport.height = windowSize.y;
    return viewport;
}

void padIfNeeded(const wchar_t* drawer, unsigned char*& pixels, int width, int height,
                 int* textureWidth, int* textureHeight) {
    *textureWidth = width;
    *textureHeight = height;
    if (!ImagePadding::needsPadding(width, height))
        return;
    DEBUG_LOG(drawer << L": Image is not power-of-two. Making it so.");
    *textureWidth = ImagePadding::powerOfTwoAtLeast(width);
    *textureHeight = ImagePadding::powerOfTwoAtLeast(height);
    // The padding repeats the edge pixels, so linear filtering at the
    // picture's edge blends only with the picture's own colours.
    unsigned char* padded = ImagePadding::pad(pixels, width, height, *textureWidth, *textureHeight);
    DEBUG_LOG(drawer << L": Updated image dimensions: " << width << L"x" << height << L"(image) : "
                     << *textureWidth << L"x" << *textureHeight << L"(texture)");
    delete[] pixels;
    pixels = padded;
}

void logInfoLog(std::uint32_t object, bool isProgram) {
    GLint length = 0;
    if (isProgram)
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    DEBUG_LOG(L"infologLength = " << length);
    if (length <= 0)
        return;
    std::string text(static_cast<std::size_t>(length), '\0');
    GLsizei written = 0;
    if (isProgram)
        glGetProgramInfoLog(object, length, &written, &text[0]);
    else
        glGetShaderInfoLog(object, length, &written, &text[0]);
    text.resize(static_cast<std::size_t>(std::max<GLsizei>(0, std::min<GLsizei>(written, length))));
    std::wstring wide;
    UTF8File::charToWstring(text, wide);
    DEBUG_LOG(wide);
}

bool isGlyphTexture(const FontMap& fonts, std::uint32_t texture) {
    for (const auto& font : fonts) {
        const std::vector<std::uint32_t>& textures = font.second.textures;
        if (std::find(textures.begin(), textures.end(), texture) != textures.end())
            return true;
    }
    return false;
}

void loadFont(const wchar_t* drawer, FontMap& fonts, FontAtlas::Creator* creator,
              const std::wstring& fontFileName, float size, const std::wstring& fontName,
              const AtlasUpload& upload) {
    const FilePath path = FontFileFinder::find(fontFileName);
    DEBUG_LOG(drawer << L": Loading font face " << fontFileName << L" to " << fontName);
    if (fonts.find(fontName) != fonts.end()) {
        // Its glyph images are on screen already under this name.
        DEBUG_LOG(drawer << L": Font " << fontName << L" is already loaded; the first is kept.");
        return;
    }
    if (!path.exists()) {
        DEBUG_LOG(drawer << L": Font file " << path.getPath() << L" doesn't exist.");
        return;
    }
    FontRecord& record = fonts.emplace(fontName, FontRecord()).first->second;
    std::shared_ptr<FontAtlas> atlas = creator != nullptr
                                           ? creator->create(path, size, &record.glyphs, fontName)
                                           : std::shared_ptr<FontAtlas>();

    std::uint32_t texture = 0;
    if (atlas != nullptr) {
        // The picture is handed over: the upload frees it.
        unsigned char* picture = atlas->data;
        atlas->data = nullptr;
        atlas->dataSize = 0;
        if (!record.glyphs.empty()) {
            const int side = atlas->getAtlasSize();
            texture = upload(picture, side, side, atlas.get());
        } else {
            delete[] picture;
        }
    }
    if (texture == 0) {
        DEBUG_LOG(drawer << L": Could not load font file: " << path.getPath());
        fonts.erase(fontName);
        return;
    }
    record.currentTexture = texture;
    record.textures.push_back(texture);
    record.atlas = atlas;
    DEBUG_LOG(drawer << L": Font " << fontName << L" loaded.");
}

void releaseFont(const wchar_t* drawer, FontMap& fonts, const std::wstring& fontName,
                 const std::function<void(std::uint32_t texture)>& releaseTexture) {
    DEBUG_LOG(drawer << L": Releasing font " << fontName);
    auto it = fonts.find(fontName);
    if (it == fonts.end()) {
        DEBUG_LOG(drawer << L": Could not find font " << fontName << L" to release.");
        return;
    }
    const std::vector<std::uint32_t> textures = it->second.textures;
    fonts.erase(it);
    for (std::uint32_t texture : textures)
        releaseTexture(texture);
    DEBUG_LOG(drawer << L": Font " << fontName << L" released.");
}

const AtlasRegion* loadMissingGlyph(const wchar_t* drawer, FontMap& fonts, wchar_t codeUnit,
                                    GlyphMap& glyphs, const std::wstring& fontName,
                                    bool linearFiltering, ImageInfo* image) {
    auto fontIt = fonts.find(fontName);
    if (fontIt == fonts.end() || fontIt->second.atlas == nullptr)
        return nullptr;
    FontRecord& record = fontIt->second;
    if (record.unavailableGlyphs.count(codeUnit) != 0)
        return nullptr;
    // The record keeps the atlas, and with it the region, alive.
    const std::shared_ptr<FontAtlas> atlas = record.atlas;
    const std::wstring character(1, codeUnit);
    DEBUG_LOG(drawer << L": Loading missing glyph " << character << L" to font " << fontName);

    const AtlasRegion* region = nullptr;
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    bool newAtlas = false;
    atlas->loadMissingGlyph(codeUnit, glyphs, &region, &pixels, &width, &height, &newAtlas);
    if (region == nullptr) {
        DEBUG_LOG(drawer << L": Could not load missing glyph: " << character << L" for font: "
                         << fontName);
        record.unavailableGlyphs.insert(codeUnit);
        delete[] pixels;
        return nullptr;
    }

    if (newAtlas)
        DEBUG_LOG(drawer << L": Need new atlas to accommodate missing glyph.");
    else
        DEBUG_LOG(drawer << L": Inserting glyph into existing atlas.");
    const float side = static_cast<float>(atlas->getAtlasSize());
    *image =
        uploadMissingGlyph(record, *region, pixels, width, height, newAtlas, side, linearFiltering);
    delete[] pixels;
    if (newAtlas)
        DEBUG_LOG(drawer << L": New atlas initialised.");
    else
        DEBUG_LOG(drawer << L": Glyph inserted into existing atlas.");
    return region;
}

} // namespace DrawerShared
