/*
 * Helpers shared by the drawers. Each load path checks its input, frees the pixel buffer handed in
 * whenever it rejects it, pads pictures whose size is not a power of two, and turns them into
 * clamped OpenGL textures with texture coordinates recorded in ImageInfo. buildProgram compiles
 * and links shader programs, and the order of the attribute names passed in fixes their locations.
 * Fonts live in a FontMap keyed by name; each record holds its atlas, its glyph map and every
 * texture made for it. textureToRelease and isGlyphTexture consult those records so that glyph
 * textures are refused on the image release path. Messages go to the debug log, prefixed by the
 * drawer's name.
 */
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

namespace {

// A new texture of the size given, edges clamped, left bound.
GLuint newClampedTexture(GLint internalFormat, int width, int height, const unsigned char* pixels,
                         GLint filter) {
    // Generates and binds a texture, uploads the pixels as RGBA bytes (null pixels only allocates
    // storage), and sets both filters and clamp-to-edge wrapping; the texture is left bound for
    // the caller.
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 pixels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return texture;
}

} // namespace

namespace DrawerShared {

// Null text gives an empty string instead of reaching the UTF-8 conversion.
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

// Returns the unit normal (dy, -dx) / length of the segment from a to b. From (0,0) to (3,4) it is
// (0.8, -0.6); with y down, a segment running along +x gets a normal pointing up the screen.
TwoFloats bandNormal(const TwoFloats& a, const TwoFloats& b) {
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    // A zero length, or NaN from bad input, fails this test and gives a zero normal instead of a
    // division by zero.
    if (!(length > 0.0f))
        return TwoFloats(0.0f, 0.0f);
    return TwoFloats(dy / length, -dx / length);
}

float bandInset(const ImageInfo& image) {
    float inset = image.height > 0.0f ? image.vSize / image.height : 0.0f;
    // Images under two pixels high get half a row: a 1-pixel image with vSize 0.125 gives 0.0625.
    if (image.height < 2.0f)
        inset *= 0.5f;
    return inset;
}

Viewport fitViewport(const wchar_t* drawer, const TwoFloats& windowSize,
                     const TwoFloats& drawingAreaSize, int ratioMode) {
    // Aspects are height over width, so a larger value means relatively taller.
    const float windowAspect = windowSize.y / windowSize.x;
    const float drawingAspect = drawingAreaSize.y / drawingAreaSize.x;
    Viewport viewport;
    // Only KeepRatio with differing aspects adds bars; in any other case only the fallbacks below
    // touch the viewport.
    if (ratioMode == AppSettings::KeepRatio && windowAspect != drawingAspect) {
        // For example, a window of 800x600 (aspect 0.75) with a drawing area of 400x400 (aspect 1)
        // gives width 400/400*600 = 600, height 600 and x = (800-600)/2 = 100.
        if (drawingAspect > windowAspect) {
            // Relatively taller: bars left and right.
            viewport.width = drawingAreaSize.x / drawingAreaSize.y * windowSize.y;
            viewport.height = windowSize.y;
            viewport.x = (windowSize.x - viewport.width) * 0.5f;
            viewport.y = 0.0f;
        } else {
            // Relatively wider: bars above and below.
            viewport.width = windowSize.x;
            // For example, a window of 800x800 with a drawing area of 800x400 (aspect 0.5) gives
            // width 800, height 400 and y = (800-400)/2 = 200.
            viewport.height = drawingAspect * windowSize.x;
            viewport.x = 0.0f;
            viewport.y = (windowSize.y - viewport.height) * 0.5f;
        }
        DEBUG_LOG(drawer << L": KeepRatio; setting viewport to: " << viewport.x << L"x"
                         << viewport.y << L" : " << viewport.width << L"x" << viewport.height);
    }
    // A width or height that is not positive, NaN included, falls back to the window's own. With
    // KeepRatio, a drawing area of zero size makes the aspects NaN and lands here.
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
    // Pictures that need no padding keep their size, and the texture size then equals the image's.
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
    // The caller's buffer is freed and replaced, so from here pixels owns the padded buffer, which
    // is textureWidth x textureHeight.
    delete[] pixels;
    pixels = padded;
}

// Takes ownership: pixels is deleted once uploaded, and the texture is unbound afterwards, unlike
// in makeFrameBufferTexture.
std::uint32_t makeTexture(unsigned char* pixels, int width, int height, bool linearFiltering) {
    const GLuint texture =
        newClampedTexture(GL_RGBA, width, height, pixels, linearFiltering ? GL_LINEAR : GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    delete[] pixels;
    return texture;
}

std::uint32_t makeFrameBufferTexture(int width, int height) {
    // No pixels are uploaded: this only allocates storage with the sized GL_RGBA8 format and
    // linear filtering, and the texture is left bound.
    return newClampedTexture(GL_RGBA8, width, height, nullptr, GL_LINEAR);
}

bool prepareSingleImage(const wchar_t* drawer, const wchar_t* errorStart, const ImageMap& images,
                        unsigned char*& pixels, int width, int height, const std::wstring& name,
                        ImageInfo* image, int* textureWidth, int* textureHeight) {
    // Every rejection frees pixels, since the drawer owns them from the call on.
    if (width < 1 || height < 1) {
        DEBUG_LOG(drawer << L": " << errorStart << name << L" Its size is " << width << L"x"
                         << height);
        delete[] pixels;
        return false;
    }
    // A duplicate name keeps the image already loaded, and the new pixels are dropped.
    if (images.find(name) != images.end()) {
        DEBUG_LOG(drawer << L": Image " << name << L" is already loaded; the first is kept.");
        delete[] pixels;
        return false;
    }
    padIfNeeded(drawer, pixels, width, height, textureWidth, textureHeight);
    image->width = static_cast<float>(width);
    image->height = static_cast<float>(height);
    image->uLeft = 0.0f;
    image->vTop = 0.0f;
    // These are the fractions of the possibly padded texture that the image covers: 300 pixels
    // wide, padded to 512, gives a uSize of 300/512, about 0.586.
    image->uSize = static_cast<float>(width) / static_cast<float>(*textureWidth);
    image->vSize = static_cast<float>(height) / static_cast<float>(*textureHeight);
    return true;
}

bool prepareAtlas(const wchar_t* drawer, const wchar_t* noDataStart, const wchar_t* sizeStart,
                  const ImageMap& images, unsigned char*& pixels, int width, int height,
                  const TextureAtlas* atlas, AtlasPicture* picture) {
    // An atlas without regions has no texture name to log or to load under.
    if (atlas == nullptr || atlas->regionCount < 1 || atlas->regions == nullptr) {
        DEBUG_LOG(drawer << L": Could not load texture atlas: it has no regions.");
        delete[] pixels;
        return false;
    }
    const std::wstring& textureName = atlas->regions[0].textureName;
    DEBUG_LOG(drawer << L": Loading texture atlas: " << textureName);
    DEBUG_LOG(drawer << L": Atlas num images: " << atlas->regionCount);
    DEBUG_LOG(drawer << L": Atlas dimensions: " << width << L"x" << height);
    // There is no buffer to free in this case.
    if (pixels == nullptr) {
        DEBUG_LOG(drawer << L": " << noDataStart << L"<< " << textureName
                         << L" No data passed in!");
        return false;
    }
    if (width < 1 || height < 1) {
        DEBUG_LOG(drawer << L": " << sizeStart << textureName << L" Its size is " << width << L"x"
                         << height);
        delete[] pixels;
        return false;
    }
    bool anyNew = false;
    // The loop stops at the first region not yet loaded, so the atlas is refused only when every
    // one of its regions is already loaded.
    for (int i = 0; i < atlas->regionCount && !anyNew; ++i)
        anyNew = images.find(atlas->regions[i].name) == images.end();
    if (!anyNew) {
        DEBUG_LOG(drawer << L": Every image of texture atlas " << textureName
                         << L" is already loaded.");
        delete[] pixels;
        return false;
    }
    padIfNeeded(drawer, pixels, width, height, &picture->textureWidth, &picture->textureHeight);
    // These scales map the atlas's 0..1 region fractions onto the padded texture, and regionImage
    // reads them.
    picture->uScale = static_cast<float>(width) / static_cast<float>(picture->textureWidth);
    picture->vScale = static_cast<float>(height) / static_cast<float>(picture->textureHeight);
    return true;
}

ImageInfo regionImage(const AtlasRegion& region, const AtlasPicture& picture,
                      std::uint32_t texture) {
    ImageInfo image;
    // Region fractions are scaled into the padded texture, and width and height come back to image
    // pixels. A 300x200 atlas padded to 512x256 with a region 0.5 wide gives a uSize of about
    // 0.293 and a width of 150.
    image.uLeft = picture.uScale * region.x;
    image.vTop = picture.vScale * region.y;
    image.uSize = picture.uScale * region.width;
    image.vSize = picture.vScale * region.height;
    image.width = image.uSize * static_cast<float>(picture.textureWidth);
    image.height = image.vSize * static_cast<float>(picture.textureHeight);
    image.texture = texture;
    return image;
}

// Returns the texture to delete, or 0 when the name is unknown, names the frame buffer's image, or
// points at a font's glyph texture; 0 tells the caller to delete nothing.
std::uint32_t textureToRelease(const wchar_t* drawer, const ImageMap& images, const FontMap& fonts,
                               const std::wstring& name, const std::wstring& frameBufferImage) {
    DEBUG_LOG(drawer << L": Releasing image " << name);
    auto it = images.find(name);
    if (it == images.end()) {
        DEBUG_LOG(drawer << L": Could not find image " << name << L" to release.");
        return 0;
    }
    // The frame buffer and the fonts go on drawing into these textures.
    if (name == frameBufferImage) {
        DEBUG_LOG(drawer << L": Image " << name
                         << L" belongs to the frame buffer and is not released.");
        return 0;
    }
    if (isGlyphTexture(fonts, it->second.texture)) {
        DEBUG_LOG(drawer << L": Image " << name
                         << L" is a glyph of a font and is not released; release the font "
                            L"instead.");
        return 0;
    }
    return it->second.texture;
}

// Reads a shader's or program's info log, converts it from UTF-8 and writes it to the debug log.
void logInfoLog(std::uint32_t object, bool isProgram) {
    GLint length = 0;
    if (isProgram)
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    DEBUG_LOG(L"infologLength = " << length);
    if (length <= 0)
        return;
    // The length counts the terminating null, so the text is trimmed to what was written, clamped
    // to 0..length.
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

// Multiplies the flat colour, taken from the provoking vertex, by the texel; there is no tbkColour
// uniform.
const char* const flatColourFragmentSource =
    "#version 150\n"
    "uniform sampler2D tbkBaseTexture;\n"
    "in vec2 tbkFragBaseTexCoords;\n"
    "flat in vec4 tbkFragVertexColour;\n"
    "out vec4 out_FragColor;\n"
    "void main()\n"
    "{\n"
    "\tout_FragColor = tbkFragVertexColour * texture(tbkBaseTexture, tbkFragBaseTexCoords);\n"
    "}\n";

// Builds without a drawer name, so nothing is logged. A program that was created but failed to
// build is deleted, and 0 means failure.
std::uint32_t buildOwnProgram(const char* vertexSource, const char* fragmentSource,
                              const char* const* attributes, int attributeCount) {
    const ProgramBuild build = buildProgram(nullptr, vertexSource, fragmentSource, std::wstring(),
                                            attributes, attributeCount);
    if (build.built)
        return build.program;
    if (build.program != 0)
        glDeleteProgram(build.program);
    return 0;
}

ProgramBuild buildProgram(const wchar_t* drawer, const char* vertexSource,
                          const char* fragmentSource, const std::wstring& name,
                          const char* const* attributes, int attributeCount, bool infoLogs) {
    ProgramBuild build;
    // Both shaders are compiled before either status is read, so both failures are reported.
    const GLuint vertexShader = glCreateShader(GL_VERTEX_SHADER);
    const GLuint fragmentShader = glCreateShader(GL_FRAGMENT_SHADER);
    glShaderSource(vertexShader, 1, &vertexSource, nullptr);
    glShaderSource(fragmentShader, 1, &fragmentSource, nullptr);
    glCompileShader(vertexShader);
    glCompileShader(fragmentShader);

    // This starts true and each failing step clears it. Later steps still run, so a link and its
    // log exist even after a compile failure.
    build.built = true;
    GLint status = GL_FALSE;
    glGetShaderiv(vertexShader, GL_COMPILE_STATUS, &status);
    if (status == GL_FALSE) {
        if (drawer != nullptr)
            DEBUG_LOG(drawer << L": loadShader(); Could not compile Vertex shader " << name);
        build.built = false;
    }
    glGetShaderiv(fragmentShader, GL_COMPILE_STATUS, &status);
    if (status == GL_FALSE) {
        if (drawer != nullptr)
            DEBUG_LOG(drawer << L": loadShader(); Could not compile Fragment shader " << name);
        build.built = false;
    }

    // Only a failure to create the program returns early, and both shaders are freed before it
    // does.
    build.program = glCreateProgram();
    if (build.program == 0) {
        if (drawer != nullptr)
            DEBUG_LOG(drawer << L": Could not create shader program for shader " << name);
        glDeleteShader(vertexShader);
        glDeleteShader(fragmentShader);
        build.built = false;
        return build;
    }
    glAttachShader(build.program, vertexShader);
    glAttachShader(build.program, fragmentShader);
    // Attribute i gets location i before linking, so the order of the names fixes the vertex
    // layout; BatchPrograms binds position, texture coordinates and colour to 0, 1 and 2.
    for (int i = 0; i < attributeCount; ++i)
        glBindAttribLocation(build.program, static_cast<GLuint>(i), attributes[i]);
    glLinkProgram(build.program);
    glGetProgramiv(build.program, GL_LINK_STATUS, &status);
    if (status == GL_FALSE) {
        if (drawer != nullptr)
            DEBUG_LOG(drawer << L": loadShader(); Could not link shader " << name);
        build.built = false;
    }

    // Info logs are written only for a named drawer that asks for them; buildOwnProgram passes no
    // name and skips them.
    if (drawer != nullptr && infoLogs) {
        DEBUG_LOG(L"Vertex shader infolog for " << name);
        logInfoLog(vertexShader, false);
        DEBUG_LOG(L"Fragment shader infolog for " << name);
        logInfoLog(fragmentShader, false);
        DEBUG_LOG(L"Shader program infolog for " << name);
        logInfoLog(build.program, true);
    }

    // The program keeps what it needs of its shaders once linked; they go
    // with it.
    glDeleteShader(vertexShader);
    glDeleteShader(fragmentShader);
    return build;
}

bool isGlyphTexture(const FontMap& fonts, std::uint32_t texture) {
    // A linear search through every font's textures, returning true as soon as one font holds the
    // texture.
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
    // The record is made before the atlas so that create can fill its glyph map, and every failure
    // below erases it again.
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
            // The picture is square, side by side pixels.
            const int side = atlas->getAtlasSize();
            // upload takes over the picture and returns its texture, or 0 on failure.
            texture = upload(picture, side, side, atlas.get());
        } else {
            // An atlas with no glyphs is dropped along with its picture, and the font is not kept.
            delete[] picture;
        }
    }
    // This one check covers a missing creator, no atlas, no glyphs and a failed upload.
    if (texture == 0) {
        DEBUG_LOG(drawer << L": Could not load font file: " << path.getPath());
        fonts.erase(fontName);
        return;
    }
    record.currentTexture = texture;
    // textures collects every texture made for the font, and isGlyphTexture and releaseFont both
    // read it.
    record.textures.push_back(texture);
    // loadMissingGlyph returns null for a font whose record has no atlas.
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
    // The list is copied before erasing, which destroys the record. Erasing first also means
    // isGlyphTexture no longer matches these textures while releaseTexture runs.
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
    // An unknown font, or one without an atlas, cannot render anything.
    if (fontIt == fonts.end() || fontIt->second.atlas == nullptr)
        return nullptr;
    FontRecord& record = fontIt->second;
    // Code units that failed once are remembered for this font and never tried again.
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
    // The atlas reports the glyph's region, its pixels, their size, and whether the glyph started
    // a new picture; the pixels are freed here on both the failure and the success path.
    atlas->loadMissingGlyph(codeUnit, glyphs, &region, &pixels, &width, &height, &newAtlas);
    if (region == nullptr) {
        DEBUG_LOG(drawer << L": Could not load missing glyph: " << character << L" for font: "
                         << fontName);
        // Remembered so that the next request for this code unit returns at once.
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
    // The region belongs to the atlas, which the font record keeps alive for as long as the record
    // exists.
    return region;
}

} // namespace DrawerShared
