/*
 * Draws 2-D pictures with OpenGL's fixed-function, immediate-mode pipeline: each image, line,
 * band, rectangle and glyph becomes one or more glBegin/glEnd quads in drawing units, with y
 * running down from the top-left. initialise must run first, with a current context: it starts
 * GLEW, reads which features the context offers, fits the viewport, builds the optional
 * frame-buffer image, sets a y-down projection and loads the default line image. Textures from
 * single images, atlases and fonts all land in one name-to-ImageInfo map, and drawing looks images
 * up there by name. boundTexture caches the last binding, so any code that binds a texture outside
 * bindTexture resets it to 0. currentShader points into the shaders map, and the batch operations
 * draw at once.
 */
#include <GL/glew.h>

#include "drawing/GLImmediateDrawer.h"

#include "drawing/DrawerShared.h"
#include "drawing/FreetypeFontAtlas.h"
#include "drawing/GLContextInfo.h"
#include "drawing/LineImage.h"
#include "drawing/stb_image/Stb_imageLoader.h"
#include "helper/DebugLog.h"
#include "helper/UTF8File.h"
#include "src/AppSettings.h"

#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

namespace {

using DrawerShared::bandInset;
using DrawerShared::bandNormal;
using DrawerShared::utf8;
using DrawerShared::wideText;

// The key under which buildFrameBufferImage registers the frame buffer's colour texture;
// releaseImage refuses to release it.
const std::wstring frameBufferImageName = L"-frame-buffer-image-";
// The key of the line picture decoded from the embedded PNG in initialise; findLineImage falls
// back to it when a named line image is missing.
const std::wstring defaultLineName = L"-default-line-";

// 180 / pi in single precision: glRotatef takes degrees.
constexpr float degreesPerRadian = 57.2957763671875f;

// Half the width of a line drawn with drawLine, in drawing units.
constexpr float lineHalfWidth = 4.0f;

// The frame-buffer calls in the form the context offers.
struct FrameBufferCalls {
    // True selects the EXT entry points. It is set from useExtFrameBuffers, so the EXT family wins
    // whenever the context offers both.
    bool ext;

    // Creates one frame-buffer name; nothing is bound or allocated yet.
    void generate(GLuint* name) const {
        if (ext)
            glGenFramebuffersEXT(1, name);
        else
            glGenFramebuffers(1, name);
    }
    // Binding 0 returns drawing to the window's own frame buffer, which is how
    // buildFrameBufferImage and endFrameBuffer finish.
    void bind(GLuint name) const {
        if (ext)
            glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, name);
        else
            glBindFramebuffer(GL_FRAMEBUFFER, name);
    }
    // A depth render-buffer of the size, attached to the bound frame buffer.
    void attachDepth(GLsizei width, GLsizei height) const {
        // The render-buffer name lives only in this local; once attached, the depth buffer is
        // reached through the bound frame buffer.
        GLuint depth = 0;
        if (ext) {
            glGenRenderbuffersEXT(1, &depth);
            glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, depth);
            // Storage has the width and height given; buildFrameBufferImage passes the same sizes
            // it gives the colour texture, so the attachments match.
            glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_DEPTH_COMPONENT, width, height);
            glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT,
                                         GL_RENDERBUFFER_EXT, depth);
        } else {
            glGenRenderbuffers(1, &depth);
            glBindRenderbuffer(GL_RENDERBUFFER, depth);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT, width, height);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
        }
    }
    // Attaches mip level 0 of the texture as colour attachment 0, the buffer beginFrameBuffer
    // selects with glDrawBuffer.
    void attachColour(GLuint texture) const {
        if (ext)
            glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D,
                                      texture, 0);
        else
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    }
    // Checks the frame buffer that is bound now, so it only means something while the new frame
    // buffer is still bound.
    bool complete() const {
        if (ext)
            return glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT) == GL_FRAMEBUFFER_COMPLETE_EXT;
        return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
};

// Scales the colour by alpha to match the premultiplied blend set in initialise; red (1, 0, 0) at
// alpha 0.5 becomes (0.5, 0, 0, 0.5).
void premultipliedColour(const Colour& colour, float alpha) {
    glColor4f(colour.r * alpha, colour.g * alpha, colour.b * alpha, alpha);
}

} // namespace

// ---------------------------------------------------------------------------
// Construction, support and set-up

GLImmediateDrawer::GLImmediateDrawer()
    : drawingAreaSize(1280.0f, 720.0f), windowSize(1280.0f, 720.0f),
      fontAtlasCreator(&freetypeFontAtlasCreator) {
    // The empty name: no program, the fixed-function pipeline.
    shaders.emplace(std::wstring(), ImmediateShaderInfo());
}

GLImmediateDrawer::~GLImmediateDrawer() = default;

// Takes no action with its argument.
void GLImmediateDrawer::reservedHook(std::uint32_t) {}

void GLImmediateDrawer::readCapabilities() {
    // GLX resolves an entry point whether or not the context offers it, and
    // GLEW in its experimental mode (which the shader drawer's support test
    // switches on) marks versions and extensions present when their entry
    // points resolve. So the context's own version and extension strings
    // decide, and the entry points must be there as well.
    const int version = GLContextInfo::version();
    // Multitexture needs the version or the extension and both ARB entry points; bindTexture and
    // texCoord use it to pick texture unit 0 explicitly.
    hasMultitexture = (version >= 13 || GLContextInfo::hasExtension("GL_ARB_multitexture")) &&
                      glActiveTextureARB != nullptr && glMultiTexCoord2fARB != nullptr;
    // Frame-buffer objects as the EXT extension, or else as OpenGL 3.0 and
    // the ARB extension give them: the same objects and constants.
    useExtFrameBuffers =
        GLContextInfo::hasExtension("GL_EXT_framebuffer_object") &&
        glGenFramebuffersEXT != nullptr && glBindFramebufferEXT != nullptr &&
        glGenRenderbuffersEXT != nullptr && glBindRenderbufferEXT != nullptr &&
        glRenderbufferStorageEXT != nullptr && glFramebufferRenderbufferEXT != nullptr &&
        glFramebufferTexture2DEXT != nullptr && glCheckFramebufferStatusEXT != nullptr;
    // The core or ARB frame-buffer calls count only as a fallback: when the EXT set is complete,
    // FrameBufferCalls uses it instead.
    const bool coreFrameBuffers =
        (version >= 30 || GLContextInfo::hasExtension("GL_ARB_framebuffer_object")) &&
        glGenFramebuffers != nullptr && glBindFramebuffer != nullptr &&
        glGenRenderbuffers != nullptr && glBindRenderbuffer != nullptr &&
        glRenderbufferStorage != nullptr && glFramebufferRenderbuffer != nullptr &&
        glFramebufferTexture2D != nullptr && glCheckFramebufferStatus != nullptr;
    // Either family is enough; buildFrameBufferImage runs only when this is true.
    hasFrameBuffers = useExtFrameBuffers || coreFrameBuffers;
    // The shader operations call the OpenGL 2.0 entry points, whatever the
    // ARB one that answers for shader support.
    hasShaderEntryPoints = version >= 20 && glCreateShader != nullptr &&
                           glCreateProgram != nullptr && glUseProgram != nullptr &&
                           glUniform1i != nullptr && glUniform1f != nullptr;
    // Only when this holds does setBlendMode reset the blend equation for its built-in modes.
    hasBlendEquation = (version >= 14 || GLContextInfo::hasExtension("GL_EXT_blend_minmax") ||
                        GLContextInfo::hasExtension("GL_ARB_imaging")) &&
                       glBlendEquation != nullptr;
}

// Only three features are known; any other value answers false without logging.
bool GLImmediateDrawer::canSupport(int feature) {
    switch (feature) {
    // hasShaderEntryPoints is set by readCapabilities during initialise, so this answer depends on
    // initialise having run.
    case Shaders: {
        // The ARB shader objects answer, as the context lists them; the
        // shader operations need the OpenGL 2.0 entry points besides.
        const bool answer = GLContextInfo::hasExtension("GL_ARB_shader_objects") &&
                            glUniform1iARB != nullptr && hasShaderEntryPoints;
        DEBUG_LOG(L"GLImmediateDrawer: canSupport(Shaders): " << answer);
        return answer;
    }
    case FrameBuffer: {
        const bool answer = hasFrameBuffers;
        DEBUG_LOG(L"GLImmediateDrawer: canSupport(FrameBuffer): " << answer);
        return answer;
    }
    case VertexArrayObjects:
        // Nothing here draws with them: the answer does not hold the
        // drawer back anywhere.
        DEBUG_LOG(L"GLImmediateDrawer: canSupport(VertexArrayObjects): " << true);
        return true;
    // Unknown features are reported as unsupported.
    default:
        return false;
    }
}

// The order matters: sizes first, then GLEW (which resolves the entry points), then
// readCapabilities, which tests those pointers. The viewport, the frame buffer and the projection
// all use the sizes worked out here.
void GLImmediateDrawer::initialise(int windowWidth, int windowHeight, const AppSettings& settings) {
    windowSize = TwoFloats(static_cast<float>(windowWidth), static_cast<float>(windowHeight));
    drawingAreaSize = TwoFloats(static_cast<float>(settings.drawingWidth),
                                static_cast<float>(settings.drawingHeight));
    const float windowAspect = windowSize.y / windowSize.x;
    const float drawingAspect = drawingAreaSize.y / drawingAreaSize.x;
    // With KeepWidth, the drawing height follows the window's shape. For a 1280x720 area in a
    // 1000x1000 window, windowAspect is 1.0 against 0.5625, so the height becomes 1280. The
    // comparison is exact float equality.
    if (settings.ratioMode == AppSettings::KeepWidth && windowAspect != drawingAspect)
        drawingAreaSize.y = drawingAreaSize.x * windowAspect;

    DEBUG_LOG(L"GLImmediateDrawer: Window dimensions: " << windowSize.x << L"x" << windowSize.y);
    DEBUG_LOG(L"GLImmediateDrawer: Drawing area dimensions: " << drawingAreaSize.x << L"x"
                                                              << drawingAreaSize.y);

    // The result is only logged below. If GLEW fails, its pointers stay null and readCapabilities,
    // which requires non-null entry points, reports the features as absent.
    const GLenum glewResult = glewInit();
    // glewInit can leave an error of its own probing behind.
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
    if (glewResult != GLEW_OK)
        DEBUG_LOG(L"GLImmediateDrawer: Could not initialise GLEW: "
                  << wideText(glewGetErrorString(glewResult)));
    else
        DEBUG_LOG(L"GLImmediateDrawer: GLEW initalised. Using version: "
                  << wideText(glewGetString(GLEW_VERSION)));
    // Must follow glewInit, since every capability test reads GLEW's entry-point pointers.
    readCapabilities();

    DEBUG_LOG(L"GLImmediateDrawer: OpenGL implementation = "
              << wideText(glGetString(GL_VENDOR)) << L" : " << wideText(glGetString(GL_RENDERER))
              << L" : " << wideText(glGetString(GL_VERSION)));
    GLint maxTextureSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
    DEBUG_LOG(L"GLImmediateDrawer: GL_MAX_TEXTURE_SIZE = " << maxTextureSize);
    // Font atlases are kept within the largest texture side the context accepts.
    FontAtlas::setMaxPictureSide(maxTextureSize);
    // A proxy query asks whether a 2048x2048 RGBA texture would fit without allocating one. The
    // reported width is 0 when it would not, and the answer is only logged.
    glTexImage2D(GL_PROXY_TEXTURE_2D, 0, GL_RGBA, 2048, 2048, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 nullptr);
    GLint proxyWidth = 0;
    glGetTexLevelParameteriv(GL_PROXY_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &proxyWidth);
    DEBUG_LOG(L"GLImmediateDrawer: GL_TEXTURE_WIDTH = " << proxyWidth);

    // The whole window is cleared to black first, so any bars outside the fitted viewport stay
    // black.
    glViewport(0, 0, windowWidth, windowHeight);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);

    // The fitted rectangle is kept, because resetViewport and setSubViewport both rebuild
    // viewports from it.
    viewport = DrawerShared::fitViewport(L"GLImmediateDrawer", windowSize, drawingAreaSize,
                                         settings.ratioMode);
    glViewport(static_cast<GLint>(viewport.x), static_cast<GLint>(viewport.y),
               static_cast<GLsizei>(viewport.width), static_cast<GLsizei>(viewport.height));

    // When frame buffers are absent, frameBuffer stays as it was and the frame-buffer operations
    // return early on 0.
    if (hasFrameBuffers)
        buildFrameBufferImage();
    else
        DEBUG_LOG(L"GLImmediateDrawer: Could not create frame buffer.");

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Bottom is the drawing height and top is 0, so y grows downwards: (0, 0) is the top-left and
    // drawingAreaSize is the bottom-right of the viewport.
    gluOrtho2D(0.0, drawingAreaSize.x, drawingAreaSize.y, 0.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    glShadeModel(GL_SMOOTH);
    glClearDepth(1.0);
    // Nothing here has depth; quads are drawn in call order and blending alone decides overlap.
    glDisable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    // Texturing stays on for everything; fillRect and fillGradientRect get flat colour by binding
    // texture 0.
    glEnable(GL_TEXTURE_2D);
    // Colours and textures are premultiplied by their alpha.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);

    // The guard lets initialise run again without decoding the PNG a second time.
    if (images.find(defaultLineName) == images.end()) {
        // loadSingleImage deletes the decoded buffer on every path that receives one.
        const ImageData line = Stb_imageLoader().loadFromMemory(LineImage::png, LineImage::pngSize);
        loadSingleImage(line.pixels, line.width, line.height, defaultLineName);
    }
}

void GLImmediateDrawer::buildFrameBufferImage() {
    // The texture covers the drawing area at one texel per drawing unit, truncated to whole
    // texels, for example 1280x720.
    const GLsizei w = static_cast<GLsizei>(drawingAreaSize.x);
    const GLsizei h = static_cast<GLsizei>(drawingAreaSize.y);

    const FrameBufferCalls calls{useExtFrameBuffers};
    GLuint name = 0;
    calls.generate(&name);
    // beginFrameBuffer and endFrameBuffer treat any non-zero frameBuffer as present.
    frameBuffer = name;
    calls.bind(frameBuffer);
    // The frame buffer must be bound before attaching, because both attach calls act on the bound
    // frame buffer.
    calls.attachDepth(w, h);

    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // GL_RGBA8 with null data allocates storage without contents; the size is not padded, so the
    // image covers the whole texture.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Filtering here is always linear, whatever linearFiltering says.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    calls.attachColour(texture);

    ImageInfo image;
    image.width = drawingAreaSize.x;
    image.height = drawingAreaSize.y;
    image.uLeft = 0.0f;
    image.vTop = 0.0f;
    // uSize and vSize are 1 because the texture is exactly the drawing area's size.
    image.uSize = 1.0f;
    image.vSize = 1.0f;
    image.texture = texture;
    images.emplace(frameBufferImageName, image);

    // Completeness is tested while the new frame buffer is still bound; failure is only logged.
    if (calls.complete())
        DEBUG_LOG(L"GLImmediateDrawer: Frame buffer initialised.");
    else
        DEBUG_LOG(L"GLImmediateDrawer: Could not create frame buffer.");

    glBindTexture(GL_TEXTURE_2D, 0);
    // The cache goes to 0 with the binding, or a later bindTexture of a texture it thought was
    // bound would be skipped.
    boundTexture = 0;
    calls.bind(0);
}

// ---------------------------------------------------------------------------
// Images and atlases

void GLImmediateDrawer::setTextureParameters() {
    // Applies to whichever texture is bound now, so callers bind first. Clamping keeps texels from
    // the opposite edge out of the samples at image borders.
    const GLint filter = linearFiltering ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

// Takes ownership of pixels: glTexImage2D copies the data, and the buffer is then deleted here.
// The function returns with texture 0 bound and the cache cleared.
std::uint32_t GLImmediateDrawer::makeTexture(unsigned char* pixels, int width, int height) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    setTextureParameters();
    glBindTexture(GL_TEXTURE_2D, 0);
    boundTexture = 0;
    delete[] pixels;
    return texture;
}

// Takes ownership of pixels on every path except a null buffer. A repeated name keeps the first
// image and deletes the new data.
void GLImmediateDrawer::loadSingleImage(unsigned char* pixels, int width, int height,
                                        const std::wstring& name) {
    DEBUG_LOG(L"GLImmediateDrawer: Loading single image: " << name);
    if (pixels == nullptr) {
        DEBUG_LOG(L"GLImmediateDrawer: loadSingleImage() could not load image << "
                  << name << L" No data passed in!");
        return;
    }
    if (width < 1 || height < 1) {
        DEBUG_LOG(L"GLImmediateDrawer: loadSingleImage() could not load image "
                  << name << L" Its size is " << width << L"x" << height);
        delete[] pixels;
        return;
    }
    if (images.find(name) != images.end()) {
        DEBUG_LOG(L"GLImmediateDrawer: Image " << name
                                               << L" is already loaded; the first is kept.");
        delete[] pixels;
        return;
    }
    int textureWidth = 0;
    int textureHeight = 0;
    // May enlarge the picture, filling textureWidth and textureHeight with the size actually
    // uploaded.
    DrawerShared::padIfNeeded(L"GLImmediateDrawer", pixels, width, height, &textureWidth,
                              &textureHeight);

    ImageInfo image;
    image.width = static_cast<float>(width);
    image.height = static_cast<float>(height);
    // The fraction of the texture the real picture covers. For example, a 100x50 image padded to
    // 128x64 gives uSize 0.78125 and vSize 0.78125.
    image.uSize = static_cast<float>(width) / static_cast<float>(textureWidth);
    image.vSize = static_cast<float>(height) / static_cast<float>(textureHeight);
    image.texture = makeTexture(pixels, textureWidth, textureHeight);
    images.emplace(name, image);
    DEBUG_LOG(L"GLImmediateDrawer: Single image " << name << L" loaded.");
}

void GLImmediateDrawer::loadTextureAtlas(unsigned char* pixels, int width, int height,
                                         TextureAtlas* atlas) {
    // The texture name returned is dropped here; only the images entered in the map remain.
    loadAtlasTexture(pixels, width, height, atlas);
}

// Returns the new texture's name, or 0 when nothing was uploaded. The font loader receives this
// value through the lambda in loadFont.
std::uint32_t GLImmediateDrawer::loadAtlasTexture(unsigned char* pixels, int width, int height,
                                                  const TextureAtlas* atlas) {
    // With no usable atlas, the pixels are still deleted, so the caller never frees them.
    if (atlas == nullptr || atlas->regionCount < 1 || atlas->regions == nullptr) {
        DEBUG_LOG(L"GLImmediateDrawer: Could not load texture atlas: it has no regions.");
        delete[] pixels;
        return 0;
    }
    // The first region's texture name serves only the log lines.
    const std::wstring& textureName = atlas->regions[0].textureName;
    DEBUG_LOG(L"GLImmediateDrawer: Loading texture atlas: " << textureName);
    DEBUG_LOG(L"GLImmediateDrawer: Atlas num images: " << atlas->regionCount);
    DEBUG_LOG(L"GLImmediateDrawer: Atlas dimensions: " << width << L"x" << height);
    if (pixels == nullptr) {
        DEBUG_LOG(L"GLImmediateDrawer: loadTextureAtlas() could not load image << "
                  << textureName << L" No data passed in!");
        return 0;
    }
    if (width < 1 || height < 1) {
        DEBUG_LOG(L"GLImmediateDrawer: loadTextureAtlas() could not load texture atlas "
                  << textureName << L" Its size is " << width << L"x" << height);
        delete[] pixels;
        return 0;
    }
    // Upload is skipped only when every region name is already present; one new name is enough.
    bool anyNew = false;
    for (int i = 0; i < atlas->regionCount && !anyNew; ++i)
        anyNew = images.find(atlas->regions[i].name) == images.end();
    if (!anyNew) {
        DEBUG_LOG(L"GLImmediateDrawer: Every image of texture atlas " << textureName
                                                                      << L" is already loaded.");
        delete[] pixels;
        return 0;
    }

    int textureWidth = 0;
    int textureHeight = 0;
    DrawerShared::padIfNeeded(L"GLImmediateDrawer", pixels, width, height, &textureWidth,
                              &textureHeight);
    // The fraction of the padded texture the atlas picture covers, used to turn region coordinates
    // into texture coordinates.
    const float uScale = static_cast<float>(width) / static_cast<float>(textureWidth);
    const float vScale = static_cast<float>(height) / static_cast<float>(textureHeight);
    const GLuint texture = makeTexture(pixels, textureWidth, textureHeight);

    for (int i = 0; i < atlas->regionCount; ++i) {
        const AtlasRegion& region = atlas->regions[i];
        if (images.find(region.name) != images.end()) {
            DEBUG_LOG(L"GLImmediateDrawer: Image " << region.name
                                                   << L" is already loaded; the first is kept.");
            continue;
        }
        ImageInfo image;
        // Region coordinates act as fractions of the atlas. Take an atlas 200x100 padded to
        // 256x128, so uScale is 0.78125. A region at x 0.5, width 0.25, gets uLeft 0.390625, uSize
        // 0.1953125 and a width of 50 drawing units.
        image.width = region.width * uScale * static_cast<float>(textureWidth);
        image.height = region.height * vScale * static_cast<float>(textureHeight);
        image.uLeft = uScale * region.x;
        image.vTop = vScale * region.y;
        image.uSize = uScale * region.width;
        image.vSize = vScale * region.height;
        // Every new region shares this one texture, so releasing any of them through
        // releaseTexture removes them all.
        image.texture = texture;
        images.emplace(region.name, image);
    }
    DEBUG_LOG(L"GLImmediateDrawer: TextureAtlas image " << textureName << L" loaded.");
    return texture;
}

// Releasing an image deletes its whole texture, so for an atlas image every other image on the
// same texture goes too.
void GLImmediateDrawer::releaseImage(const std::wstring& name) {
    DEBUG_LOG(L"GLImmediateDrawer: Releasing image " << name);
    auto it = images.find(name);
    if (it == images.end()) {
        DEBUG_LOG(L"GLImmediateDrawer: Could not find image " << name << L" to release.");
        return;
    }
    // The frame buffer and the fonts go on drawing into these textures.
    if (name == frameBufferImageName) {
        DEBUG_LOG(L"GLImmediateDrawer: Image "
                  << name << L" belongs to the frame buffer and is not released.");
        return;
    }
    // Glyphs are released with their font through releaseFont, which removes the font's own record
    // as well.
    if (DrawerShared::isGlyphTexture(fonts, it->second.texture)) {
        DEBUG_LOG(L"GLImmediateDrawer: Image "
                  << name
                  << L" is a glyph of a font and is not released; release the font "
                     L"instead.");
        return;
    }
    releaseTexture(it->second.texture);
    DEBUG_LOG(L"GLImmediateDrawer: Image " << name << L" released.");
}

// Removes every map entry that uses the texture before deleting it, so no name is left pointing at
// a deleted texture.
void GLImmediateDrawer::releaseTexture(std::uint32_t texture) {
    for (auto it = images.begin(); it != images.end();) {
        if (it->second.texture == texture)
            it = images.erase(it);
        else
            ++it;
    }
    GLuint name = texture;
    glDeleteTextures(1, &name);
    // OpenGL may hand the deleted name out again; clearing the cache stops bindTexture from
    // skipping the bind of a new texture with that name.
    if (boundTexture == texture)
        boundTexture = 0;
}

// Returns nullptr for an unknown name.
const ImageInfo* GLImmediateDrawer::getImageInfo(const std::wstring& name) {
    auto it = images.find(name);
    return it == images.end() ? nullptr : &it->second;
}

// ---------------------------------------------------------------------------
// Shaders

bool GLImmediateDrawer::loadShader(const std::wstring& vertexSource,
                                   const std::wstring& fragmentSource, const std::wstring& name) {
    DEBUG_LOG(L"GLImmediateDrawer: Loading shader " << name);
    // A name already present is kept and reported as success. This includes the empty name, which
    // the constructor enters for the fixed-function pipeline.
    if (shaders.find(name) != shaders.end()) {
        // The name already stands for a usable program, which is kept.
        DEBUG_LOG(L"GLImmediateDrawer: Shader " << name
                                                << L" is already loaded; the first is kept.");
        return true;
    }
    // Checked after the name lookup, so a repeated name succeeds even where shaders are
    // unsupported.
    if (!canSupport(Shaders)) {
        DEBUG_LOG(L"GLImmediateDrawer: System does not support shaders. Shader "
                  << name << L" not loaded.");
        return false;
    }

    // glShaderSource takes narrow text, so the sources are converted; the strings live until the
    // end of the function, which keeps the char pointers valid.
    const std::string vertexText = utf8(vertexSource);
    const std::string fragmentText = utf8(fragmentSource);
    const char* vertexChars = vertexText.c_str();
    const char* fragmentChars = fragmentText.c_str();

    const GLuint vertexShader = glCreateShader(GL_VERTEX_SHADER);
    const GLuint fragmentShader = glCreateShader(GL_FRAGMENT_SHADER);
    // A null length array means each source is read up to its terminating zero.
    glShaderSource(vertexShader, 1, &vertexChars, nullptr);
    glShaderSource(fragmentShader, 1, &fragmentChars, nullptr);
    glCompileShader(vertexShader);
    glCompileShader(fragmentShader);

    // Failures are gathered rather than returned at once, so both compile results and the link
    // result are all logged before the program is dropped.
    bool built = true;
    GLint status = GL_FALSE;
    glGetShaderiv(vertexShader, GL_COMPILE_STATUS, &status);
    if (status == GL_FALSE) {
        DEBUG_LOG(L"GLImmediateDrawer: loadShader(); Could not compile Vertex shader " << name);
        built = false;
    }
    glGetShaderiv(fragmentShader, GL_COMPILE_STATUS, &status);
    if (status == GL_FALSE) {
        DEBUG_LOG(L"GLImmediateDrawer: loadShader(); Could not compile Fragment shader " << name);
        built = false;
    }

    // glCreateProgram returns 0 on failure, and the shaders are deleted before giving up.
    const GLuint program = glCreateProgram();
    if (program == 0) {
        DEBUG_LOG(L"GLImmediateDrawer: Could not create shader program for shader " << name);
        glDeleteShader(vertexShader);
        glDeleteShader(fragmentShader);
        return false;
    }
    glAttachShader(program, vertexShader);
    glAttachShader(program, fragmentShader);
    glLinkProgram(program);
    glGetProgramiv(program, GL_LINK_STATUS, &status);
    if (status == GL_FALSE) {
        DEBUG_LOG(L"GLImmediateDrawer: loadShader(); Could not link shader " << name);
        built = false;
    }

    // The logs are printed whether or not the build succeeded, so warnings from a working program
    // show up too.
    DEBUG_LOG(L"Vertex shader infolog for " << name);
    printInfoLog(vertexShader, false);
    DEBUG_LOG(L"Fragment shader infolog for " << name);
    printInfoLog(fragmentShader, false);
    DEBUG_LOG(L"Shader program infolog for " << name);
    printInfoLog(program, true);

    // The program keeps what it needs of its shaders once linked; they go
    // with it.
    glDeleteShader(vertexShader);
    glDeleteShader(fragmentShader);

    if (!built) {
        // A program that did not build would draw nothing: it is not kept,
        // and the caller hears of it.
        glDeleteProgram(program);
        DEBUG_LOG(L"GLImmediateDrawer: Shader " << name << L" not loaded.");
        return false;
    }

    ImmediateShaderInfo info;
    info.program = program;
    // The location is -1 when the program has no sampler named "base"; prepareImage and drawBand
    // point it at unit 0 only when it is present.
    info.baseLocation = glGetUniformLocation(program, "base");
    shaders.emplace(name, std::move(info));
    DEBUG_LOG(L"GLImmediateDrawer: Shader " << name << L" loaded.");
    return true;
}

void GLImmediateDrawer::printInfoLog(std::uint32_t object, bool isProgram) {
    // Info logs came with OpenGL 2.0.
    if (GLContextInfo::version() < 20)
        return;
    DrawerShared::logInfoLog(object, isProgram);
}

// Works on the shader chosen by setShader, so addUniform must follow it. The stored location can
// be -1 when the program lacks the uniform, and setUniform then skips it.
void GLImmediateDrawer::addUniform(const std::wstring& uniformName) {
    auto it = shaders.find(currentShaderName);
    if (it == shaders.end() || it->second.program == 0)
        return;
    it->second.uniforms[uniformName] =
        glGetUniformLocation(it->second.program, utf8(uniformName).c_str());
}

// Any name is stored. An unknown name, or the empty fixed-function entry, leaves currentShader
// null, and program 0 is then used.
void GLImmediateDrawer::setShader(const std::wstring& name) {
    currentShaderName = name;
    auto it = shaders.find(name);
    currentShader = (it == shaders.end() || it->second.program == 0) ? nullptr : &it->second;
    if (hasShaderEntryPoints)
        glUseProgram(currentShader != nullptr ? currentShader->program : 0);
}

// Only uniforms registered through addUniform for the current shader are set; others are ignored
// without a message.
void GLImmediateDrawer::setUniform(const std::wstring& uniformName, float value) {
    if (currentShader == nullptr)
        return;
    auto it = currentShader->uniforms.find(uniformName);
    if (it == currentShader->uniforms.end() || it->second < 0)
        return;
    glUniform1f(it->second, value);
}

// Releasing the empty name erases the fixed-function entry without deleting a program, since its
// program is 0.
void GLImmediateDrawer::releaseShader(const std::wstring& name) {
    DEBUG_LOG(L"GLImmediateDrawer: Releasing shader " << name);
    auto it = shaders.find(name);
    if (it == shaders.end()) {
        DEBUG_LOG(L"GLImmediateDrawer: Could not find shader " << name << L" to release.");
        return;
    }
    // currentShader is non-null only for a built program, which loadShader makes only after
    // canSupport passed, so glUseProgram exists here.
    if (&it->second == currentShader) {
        // Nothing goes on drawing with a released program.
        currentShader = nullptr;
        glUseProgram(0);
    }
    if (it->second.program != 0)
        glDeleteProgram(it->second.program);
    shaders.erase(it);
    DEBUG_LOG(L"GLImmediateDrawer: Shader " << name << L" released.");
}

// ---------------------------------------------------------------------------
// Fonts

void GLImmediateDrawer::loadFont(const std::wstring& fontFileName, float size,
                                 const std::wstring& fontName) {
    // The lambda uploads the font's atlas through loadAtlasTexture, so glyph images enter the same
    // images map as any other image.
    DrawerShared::loadFont(
        L"GLImmediateDrawer", fonts, fontAtlasCreator, fontFileName, size, fontName,
        [this](unsigned char* pixels, int width, int height, const TextureAtlas* atlas) {
            return loadAtlasTexture(pixels, width, height, atlas);
        });
}

void GLImmediateDrawer::releaseFont(const std::wstring& fontName) {
    // Each texture of the font goes through releaseTexture, which also drops every image name on
    // it.
    DrawerShared::releaseFont(L"GLImmediateDrawer", fonts, fontName,
                              [this](std::uint32_t texture) { releaseTexture(texture); });
}

// Returns the iterator to the glyph just added, or glyphs.end() when the shared loader could not
// supply one.
GlyphMap::iterator GLImmediateDrawer::onMissingGlyph(wchar_t codeUnit, GlyphMap& glyphs,
                                                     const std::wstring& fontName) {
    ImageInfo image;
    const AtlasRegion* region = DrawerShared::loadMissingGlyph(
        L"GLImmediateDrawer", fonts, codeUnit, glyphs, fontName, linearFiltering, &image);
    if (region == nullptr)
        return glyphs.end();
    // The shared loader works with textures outside bindTexture, so the cache is cleared rather
    // than trusted.
    boundTexture = 0;
    images.emplace(region->name, image);
    return glyphs.find(codeUnit);
}

// ---------------------------------------------------------------------------
// Frames, transforms, viewports, blending

void GLImmediateDrawer::beginFrame() {
    // Without clearing, each frame draws over the last one.
    if (clearEachFrame)
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The matrix mode is modelview here, as initialise and setOrtho leave it, so each frame starts
    // with no translate, scale or rotate in force.
    glLoadIdentity();
}

void GLImmediateDrawer::endFrame() {
    // Clearing the cache makes the first bind of the next frame always reach OpenGL, even if other
    // code bound textures between frames.
    boundTexture = 0;
}

void GLImmediateDrawer::setClearEachFrame(bool clear) {
    clearEachFrame = clear;
}

// Reads the whole window, rows from the bottom row upwards as glReadPixels gives them, three bytes
// per pixel.
void GLImmediateDrawer::readScreen(std::vector<unsigned char>& rgb) {
    const int width = static_cast<int>(windowSize.x);
    const int height = static_cast<int>(windowSize.y);
    // Waits for drawing to finish so the read sees the complete frame.
    glFinish();
    rgb.assign(static_cast<std::size_t>(width) * height * 3, 0);
    // Alignment 1 keeps rows tightly packed: with width 1001, each row takes 3003 bytes rather
    // than being padded to 3004.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
}

void GLImmediateDrawer::setBlendMode(int mode) {
    // The premultiplied forms: colours and texels arrive already multiplied
    // by their alpha, so the source factor is one.
    if (mode == 0 || mode == 1) {
        glBlendFunc(GL_ONE, mode == 0 ? GL_ONE_MINUS_SRC_ALPHA : GL_ONE);
        if (hasBlendEquation)
            glBlendEquation(GL_FUNC_ADD);
        return;
    }
    // Custom modes apply whatever state their apply sets. An unknown id is logged and leaves the
    // current blending in place.
    auto it = customBlendModes.find(mode);
    if (it == customBlendModes.end()) {
        DEBUG_LOG(L"GLImmediateDrawer: Could not find custom blend mode: " << mode);
        return;
    }
    it->second->apply();
}

void GLImmediateDrawer::addCustomBlendMode(int id, BlendMode* mode) {
    // The first mode registered under an id is kept. Ids 0 and 1 never reach the lookup in
    // setBlendMode.
    customBlendModes.emplace(id, mode);
}

void GLImmediateDrawer::translate(const TwoFloats& offset) {
    // Acts on the modelview matrix, so it lasts until beginFrame loads the identity again.
    glTranslatef(offset.x, offset.y, 0.0f);
}

void GLImmediateDrawer::scale(const TwoFloats& factors) {
    // z goes to 0 as in the shader drawer; nothing here has depth.
    glScalef(factors.x, factors.y, 0.0f);
}

// Moving the centre to the origin, rotating and moving back makes the turn happen about centre; an
// angle of pi/2 radians becomes 90 degrees.
void GLImmediateDrawer::rotate(float angle, const TwoFloats& centre) {
    glTranslatef(centre.x, centre.y, 0.0f);
    glRotatef(angle * degreesPerRadian, 0.0f, 0.0f, 1.0f);
    glTranslatef(-centre.x, -centre.y, 0.0f);
}

// Replaces only the projection; the modelview and its transforms stay. Matrix mode is left at
// modelview so later transforms land there.
void GLImmediateDrawer::setOrtho(float width, float height, bool yDown) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    if (yDown)
        gluOrtho2D(0.0, width, height, 0.0);
    else
        gluOrtho2D(0.0, width, 0.0, height);
    glMatrixMode(GL_MODELVIEW);
}

// Maps a rectangle given in drawing units onto window pixels within the fitted viewport, flipping
// y because glViewport counts from the bottom.
void GLImmediateDrawer::setSubViewport(const TwoFloats& position, const TwoFloats& size) {
    const float width = drawingAreaSize.x;
    const float height = drawingAreaSize.y;
    const int h = static_cast<int>(size.y / height * viewport.height);
    const int w = static_cast<int>(size.x / width * viewport.width);
    const int x =
        static_cast<int>(position.x / width * viewport.width) + static_cast<int>(viewport.x);
    // Take a 1280x720 area in a 1280x720 viewport at (0, 0). Position (0, 0) with size (640, 360)
    // gives w 640, h 360, x 0 and y 720 - 0 - 360 = 360: the top-left quarter.
    const int y = static_cast<int>(viewport.y) + static_cast<int>(viewport.height) -
                  static_cast<int>(position.y / height * viewport.height) - h;
    glViewport(x, y, w, h);
    // Inside the sub-viewport, drawing coordinates start again at (0, 0) and span size, still with
    // y down.
    setOrtho(size.x, size.y, true);
}

void GLImmediateDrawer::resetViewport() {
    // Restores both the fitted viewport and the full y-down projection that setSubViewport and
    // beginFrameBuffer replace.
    glViewport(static_cast<GLint>(viewport.x), static_cast<GLint>(viewport.y),
               static_cast<GLsizei>(viewport.width), static_cast<GLsizei>(viewport.height));
    setOrtho(drawingAreaSize.x, drawingAreaSize.y, true);
}

void GLImmediateDrawer::beginFrameBuffer() {
    // Without a frame buffer, drawing continues into the window with its viewport unchanged.
    if (frameBuffer == 0)
        return;
    const GLsizei w = static_cast<GLsizei>(drawingAreaSize.x);
    const GLsizei h = static_cast<GLsizei>(drawingAreaSize.y);
    FrameBufferCalls{useExtFrameBuffers}.bind(frameBuffer);
    // The EXT constant has the same value as the core GL_COLOR_ATTACHMENT0, so it serves either
    // family.
    glDrawBuffer(GL_COLOR_ATTACHMENT0_EXT);
    // The viewport covers the whole texture, one texel per drawing unit.
    glViewport(0, 0, w, h);
    // y up inside the picture: what is drawn at (x, y) lands in texture row
    // y from the first, where the image's v = 0 starts, so drawing the image
    // at (0, 0) shows it at (x, y) again. The modelview stays as it is.
    setOrtho(static_cast<float>(w), static_cast<float>(h), false);
}

void GLImmediateDrawer::endFrameBuffer() {
    // resetViewport runs even without a frame buffer, bringing the y-down projection back in
    // either case.
    if (frameBuffer != 0)
        FrameBufferCalls{useExtFrameBuffers}.bind(0);
    resetViewport();
}

std::wstring GLImmediateDrawer::getFrameBufferImageName() {
    return frameBufferImageName;
}

const TwoFloats& GLImmediateDrawer::getDrawingAreaSize() {
    return drawingAreaSize;
}

const TwoFloats& GLImmediateDrawer::getWindowSize() {
    return windowSize;
}

// ---------------------------------------------------------------------------
// Drawing

void GLImmediateDrawer::bindTexture(std::uint32_t texture) {
    // Skipping a repeated bind saves a call per quad for runs of glyphs or sprites on one texture.
    if (texture == boundTexture)
        return;
    // Unit 0 is selected so the binding lands on the unit whose coordinates texCoord supplies.
    if (hasMultitexture)
        glActiveTextureARB(GL_TEXTURE0_ARB);
    glBindTexture(GL_TEXTURE_2D, texture);
    boundTexture = texture;
}

void GLImmediateDrawer::texCoord(float u, float v) const {
    // With multitexture, the coordinates go explicitly to unit 0, the unit bindTexture binds on.
    if (hasMultitexture)
        glMultiTexCoord2fARB(GL_TEXTURE0_ARB, u, v);
    else
        glTexCoord2f(u, v);
}

// The shader's sampler is pointed at unit 0 on every image, because a newly chosen program need
// not have it set.
void GLImmediateDrawer::prepareImage(const ImageInfo& image, const Colour& colour, float alpha) {
    bindTexture(image.texture);
    if (currentShader != nullptr && currentShader->baseLocation >= 0)
        glUniform1i(currentShader->baseLocation, 0);
    premultipliedColour(colour, alpha);
}

// The corners go round the quad starting top-left, then top-right, bottom-right and bottom-left,
// each paired with its edge of the texture rectangle.
void GLImmediateDrawer::emitQuad(const TwoFloats corners[4], float uLeft, float vTop, float uRight,
                                 float vBottom) const {
    glBegin(GL_QUADS);
    texCoord(uLeft, vTop);
    glVertex2f(corners[0].x, corners[0].y);
    texCoord(uRight, vTop);
    glVertex2f(corners[1].x, corners[1].y);
    texCoord(uRight, vBottom);
    glVertex2f(corners[2].x, corners[2].y);
    texCoord(uLeft, vBottom);
    glVertex2f(corners[3].x, corners[3].y);
    glEnd();
}

// The image draws place their corners here instead of moving the modelview
// matrix for each quad: the picture is the same, and without a matrix change
// between them the driver can send a run of quads as one batch, which makes
// text and sprites several times faster.

void GLImmediateDrawer::drawImage(const std::wstring& name, const TwoFloats& position,
                                  const TwoFloats& scale, const Colour& colour, float alpha) {
    auto it = images.find(name);
    // A missing image draws nothing, without a message.
    if (it == images.end())
        return;
    const ImageInfo& image = it->second;
    // A 64x32 image at (10, 20) with scale (2, 1) spans to right 138 and bottom 52.
    const float right = position.x + image.width * scale.x;
    const float bottom = position.y + image.height * scale.y;
    const TwoFloats corners[4] = {position, TwoFloats(right, position.y), TwoFloats(right, bottom),
                                  TwoFloats(position.x, bottom)};
    prepareImage(image, colour, alpha);
    emitQuad(corners, image.uLeft, image.vTop, image.uLeft + image.uSize, image.vTop + image.vSize);
}

void GLImmediateDrawer::drawImageRotated(const std::wstring& name, const TwoFloats& position,
                                         float angle, const TwoFloats& origin,
                                         const TwoFloats& scale, const Colour& colour,
                                         float alpha) {
    auto it = images.find(name);
    if (it == images.end())
        return;
    const ImageInfo& image = it->second;
    // The scaled image turns about its origin point, which stays at
    // position + origin * scale. With y down, turning +x towards +y is
    // clockwise on the screen: (x, y) -> (x cos - y sin, x sin + y cos).
    const float c = std::cos(angle);
    const float n = std::sin(angle);
    // For origin (32, 16) at scale 1 and angle pi/2 (c 0, n 1), the top-left local corner (-32,
    // -16) turns to (16, -32) from the centre.
    const TwoFloats pivot(origin.x * scale.x, origin.y * scale.y);
    const TwoFloats centre = position + pivot;
    const float w = image.width * scale.x;
    const float h = image.height * scale.y;
    const TwoFloats local[4] = {TwoFloats(0.0f, 0.0f) - pivot, TwoFloats(w, 0.0f) - pivot,
                                TwoFloats(w, h) - pivot, TwoFloats(0.0f, h) - pivot};
    TwoFloats corners[4];
    for (int k = 0; k < 4; ++k)
        corners[k] =
            centre + TwoFloats(local[k].x * c - local[k].y * n, local[k].x * n + local[k].y * c);
    prepareImage(image, colour, alpha);
    emitQuad(corners, image.uLeft, image.vTop, image.uLeft + image.uSize, image.vTop + image.vSize);
}

void GLImmediateDrawer::drawSubImage(const std::wstring& name, const TwoFloats& position,
                                     const TwoFloats& subOffset, const TwoFloats& subSize,
                                     const TwoFloats& scale, const Colour& colour, float alpha) {
    auto it = images.find(name);
    if (it == images.end())
        return;
    const ImageInfo& image = it->second;
    // subOffset and subSize are fractions of the image. Offset (0.5, 0) with size (0.5, 1) draws
    // the right half, at half the image's width.
    const float us = image.uLeft + image.uSize * subOffset.x;
    const float vs = image.vTop + image.vSize * subOffset.y;
    const float right = position.x + subSize.x * image.width * scale.x;
    const float bottom = position.y + subSize.y * image.height * scale.y;
    const TwoFloats corners[4] = {position, TwoFloats(right, position.y), TwoFloats(right, bottom),
                                  TwoFloats(position.x, bottom)};
    prepareImage(image, colour, alpha);
    emitQuad(corners, us, vs, us + image.uSize * subSize.x, vs + image.vSize * subSize.y);
}

void GLImmediateDrawer::drawTiledImage(const std::wstring& name, const TwoFloats& position,
                                       const TwoFloats& size, const TwoFloats& texOffset,
                                       const TwoFloats& texRepeat, const Colour& colour,
                                       float alpha) {
    auto it = images.find(name);
    if (it == images.end())
        return;
    const float x0 = position.x;
    const float y0 = position.y;
    const float x1 = position.x + size.x;
    const float y1 = position.y + size.y;
    // The texture coordinates are used as given, over the whole texture rather than within uLeft
    // and uSize; a texRepeat of 3 shows the texture three times across.
    const float u0 = texOffset.x;
    const float v0 = texOffset.y;
    const float u1 = texOffset.x + texRepeat.x;
    const float v1 = texOffset.y + texRepeat.y;
    // The texture is bound first so the wrap settings land on it; the bind inside prepareImage
    // then finds the cache already set.
    bindTexture(it->second.texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    prepareImage(it->second, colour, alpha);
    const TwoFloats corners[4] = {TwoFloats(x0, y0), TwoFloats(x1, y0), TwoFloats(x1, y1),
                                  TwoFloats(x0, y1)};
    emitQuad(corners, u0, v0, u1, v1);
    // Clamping is restored because every other draw relies on clamped edges.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

// Falls back to the default line image, and returns nullptr only when neither name is loaded.
const ImageInfo* GLImmediateDrawer::findLineImage(const std::wstring& lineImage) const {
    auto it = images.find(lineImage);
    if (it == images.end())
        it = images.find(defaultLineName);
    return it == images.end() ? nullptr : &it->second;
}

void GLImmediateDrawer::drawLine(const std::wstring& lineImage, const TwoFloats& from,
                                 const TwoFloats& to, const Colour& colour, float alpha) {
    const float dx = to.x - from.x;
    const float dy = to.y - from.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    // A line from a point to itself has no direction to be drawn across.
    if (!(length > 0.0f))
        return;
    const ImageInfo* image = findLineImage(lineImage);
    if (image == nullptr)
        return;
    // The unit perpendicular scaled to the half width. From (0, 0) to (10, 0), n is (0, 4), so the
    // corners are (0, 4), (10, 4), (10, -4) and (0, -4): a quad 8 units wide.
    const TwoFloats n(-dy / length * lineHalfWidth, dx / length * lineHalfWidth);
    const TwoFloats a = from + n;
    const TwoFloats b = to + n;
    const TwoFloats c = to - n;
    const TwoFloats d = from - n;
    // u runs across the line and v along it, over the whole texture.
    prepareImage(*image, colour, alpha);
    glBegin(GL_QUADS);
    texCoord(0.0f, 0.0f);
    glVertex2f(a.x, a.y);
    texCoord(0.0f, 1.0f);
    glVertex2f(b.x, b.y);
    texCoord(1.0f, 1.0f);
    glVertex2f(c.x, c.y);
    texCoord(1.0f, 0.0f);
    glVertex2f(d.x, d.y);
    glEnd();
}

// Extra entries beyond the point count are ignored; fewer than the point count stops the draw.
bool GLImmediateDrawer::bandInputsValid(const std::vector<TwoFloats>& points,
                                        const std::vector<float>& widths,
                                        const std::vector<Colour>& colours,
                                        const std::vector<float>& alphas,
                                        const wchar_t* operation) const {
    const std::size_t n = points.size();
    if (widths.size() >= n && colours.size() >= n && alphas.size() >= n)
        return true;
    DEBUG_LOG(L"GLImmediateDrawer: "
              << operation << L"(): " << n << L" points but " << widths.size() << L" widths, "
              << colours.size() << L" colours and " << alphas.size() << L" alphas; nothing drawn.");
    return false;
}

void GLImmediateDrawer::drawConnectedLines(const std::wstring& lineImage,
                                           const std::vector<TwoFloats>& points,
                                           const std::vector<float>& widths,
                                           const std::vector<Colour>& colours,
                                           const std::vector<float>& alphas) {
    // Draws at once through drawBand, like its batch twin.
    drawBand(lineImage, points, widths, colours, alphas, L"drawConnectedLines");
}

void GLImmediateDrawer::drawBand(const std::wstring& lineImage,
                                 const std::vector<TwoFloats>& points,
                                 const std::vector<float>& widths,
                                 const std::vector<Colour>& colours,
                                 const std::vector<float>& alphas, const wchar_t* operation) {
    const std::size_t count = points.size();
    // Fewer than two points draw nothing. Drawing needs four, since the loop only reaches segments
    // whose two neighbours exist: four points draw just the segment from points[1] to points[2].
    if (count < 2)
        return;
    if (!bandInputsValid(points, widths, colours, alphas, operation))
        return;
    const ImageInfo* image = findLineImage(lineImage);
    if (image == nullptr)
        return;
    // The texture is bound once for the whole band, and the colours are set per vertex inside the
    // loop.
    bindTexture(image->texture);
    if (currentShader != nullptr && currentShader->baseLocation >= 0)
        glUniform1i(currentShader->baseLocation, 0);

    const float inset = bandInset(*image);
    const float uLeft = image->uLeft;
    const float uEnd = image->uLeft + image->uSize;
    // The inset trims the v range of the line image at both ends before v is stretched along each
    // segment.
    const float vStart = image->vTop + inset;
    const float vEnd = image->vTop + image->vSize - inset;

    // Only the inner segments are drawn: the first and the last point steer
    // the normals at the ends.
    TwoFloats previous = bandNormal(points[0], points[1]);
    for (std::size_t i = 1; i + 2 < count; ++i) {
        const TwoFloats next = bandNormal(points[i + 1], points[i + 2]);
        // Each width scales the normal at its own point, so the band can widen or narrow from
        // point to point.
        const TwoFloats aMinus = points[i] - previous * widths[i];
        const TwoFloats aPlus = points[i] + previous * widths[i];
        const TwoFloats bMinus = points[i + 1] - next * widths[i + 1];
        const TwoFloats bPlus = points[i + 1] + next * widths[i + 1];
        // A segment whose normals point exactly against each other would
        // fold over on itself.
        if (std::fabs(std::atan2(next.x - previous.x, next.y - previous.y)) < 3.141592f) {
            glBegin(GL_QUADS);
            // Each end takes its own point's colour, and smooth shading blends them along the
            // segment; v runs from vStart at point i to vEnd at point i+1, and u runs across the
            // band.
            premultipliedColour(colours[i], alphas[i]);
            texCoord(uLeft, vStart);
            glVertex2f(aMinus.x, aMinus.y);
            premultipliedColour(colours[i + 1], alphas[i + 1]);
            texCoord(uLeft, vEnd);
            glVertex2f(bMinus.x, bMinus.y);
            texCoord(uEnd, vEnd);
            glVertex2f(bPlus.x, bPlus.y);
            premultipliedColour(colours[i], alphas[i]);
            texCoord(uEnd, vStart);
            glVertex2f(aPlus.x, aPlus.y);
            glEnd();
        }
        // The normal found at the far end of this segment is reused at the near end of the next
        // one.
        previous = next;
    }
}

void GLImmediateDrawer::fillRect(const TwoFloats& position, const TwoFloats& size,
                                 const Colour& colour, float alpha) {
    // Texture 0 is incomplete, so texturing is off for the quad: it takes
    // the flat colour.
    if (hasMultitexture)
        glActiveTextureARB(GL_TEXTURE0_ARB);
    glBindTexture(GL_TEXTURE_2D, 0);
    // The cache is reset because this binding bypassed bindTexture.
    boundTexture = 0;
    premultipliedColour(colour, alpha);
    const float x1 = position.x + size.x;
    const float y1 = position.y + size.y;
    glBegin(GL_QUADS);
    texCoord(0.0f, 0.0f);
    glVertex2f(position.x, position.y);
    texCoord(1.0f, 0.0f);
    glVertex2f(x1, position.y);
    texCoord(1.0f, 1.0f);
    glVertex2f(x1, y1);
    texCoord(0.0f, 1.0f);
    glVertex2f(position.x, y1);
    glEnd();
}

void GLImmediateDrawer::fillGradientRect(const TwoFloats& position, const TwoFloats& size,
                                         const Colour& topColour, const Colour& bottomColour,
                                         float topAlpha, float bottomAlpha) {
    if (hasMultitexture)
        glActiveTextureARB(GL_TEXTURE0_ARB);
    // Texture 0 is bound as in fillRect, so the quad takes plain colour.
    glBindTexture(GL_TEXTURE_2D, 0);
    boundTexture = 0;
    const float x1 = position.x + size.x;
    const float y1 = position.y + size.y;
    // Smooth shading blends the two edges' colours down the rectangle.
    glBegin(GL_QUADS);
    // The two top corners take the top colour and the two bottom corners the bottom colour; top
    // alpha 1 with bottom alpha 0 fades the rectangle out downwards.
    premultipliedColour(topColour, topAlpha);
    glVertex2f(position.x, position.y);
    glVertex2f(x1, position.y);
    premultipliedColour(bottomColour, bottomAlpha);
    glVertex2f(x1, y1);
    glVertex2f(position.x, y1);
    glEnd();
}

// ---------------------------------------------------------------------------
// The batch operations draw at once: there is no batch.

void GLImmediateDrawer::batchImage(const std::wstring& name, const TwoFloats& position,
                                   const TwoFloats& scale, const Colour& colour, float alpha) {
    // Draws immediately; there is no batch to add to.
    drawImage(name, position, scale, colour, alpha);
}

void GLImmediateDrawer::batchConnectedLines(const std::wstring& lineImage,
                                            const std::vector<TwoFloats>& points,
                                            const std::vector<float>& widths,
                                            const std::vector<Colour>& colours,
                                            const std::vector<float>& alphas) {
    // The same band drawing as drawConnectedLines, with its own name in any size-mismatch message.
    drawBand(lineImage, points, widths, colours, alphas, L"batchConnectedLines");
}

void GLImmediateDrawer::batchImageQuad(const std::wstring& name, const TwoFloats corners[4],
                                       const Colour& colour, float alpha) {
    auto it = images.find(name);
    if (it == images.end())
        return;
    const ImageInfo& image = it->second;
    // The corners come in strip order (top-left, bottom-left, top-right,
    // bottom-right); a quad goes round them, from the top-left clockwise.
    const TwoFloats round[4] = {corners[0], corners[2], corners[3], corners[1]};
    prepareImage(image, colour, alpha);
    emitQuad(round, image.uLeft, image.vTop, image.uLeft + image.uSize, image.vTop + image.vSize);
}

// There is nothing queued to draw.
void GLImmediateDrawer::drawBatch() {}

// There is nothing queued to clear.
void GLImmediateDrawer::clearBatch() {}

int GLImmediateDrawer::getBatchTriangleCount() {
    // Always 0, since no triangles are ever held back.
    return 0;
}

// ---------------------------------------------------------------------------
// Text

void GLImmediateDrawer::drawPlacements(const TextLayout& layout, const TwoFloats& position,
                                       float scale, const Colour& colour, float alpha) {
    // Each placement's offset is added to position as it stands, and its glyph image is drawn at
    // the call's scale.
    const TwoFloats glyphScale(scale, scale);
    for (const GlyphPlacement& placement : layout.placements)
        drawImage(placement.imageName,
                  TwoFloats(position.x + placement.x, position.y + placement.y), glyphScale, colour,
                  alpha);
}

void GLImmediateDrawer::drawText(const std::wstring& text, const std::wstring& fontName,
                                 const TwoFloats& position, float maxWidth, int alignment,
                                 float scale, const Colour& colour, float alpha) {
    auto fontIt = fonts.find(fontName);
    // An unknown font draws nothing.
    if (fontIt == fonts.end())
        return;
    // The member textLayout is laid out again on every call, and this drawer is passed to it.
    textLayout.layout(text, fontIt->second.glyphs, maxWidth, scale, alignment, fontName, this);
    drawPlacements(textLayout, position, scale, colour, alpha);
}

void GLImmediateDrawer::drawTextCached(const std::wstring& text, const std::wstring& fontName,
                                       TextLayout& layout, const TwoFloats& position,
                                       float maxWidth, int alignment, float scale,
                                       const Colour& colour, float alpha) {
    auto fontIt = fonts.find(fontName);
    if (fontIt == fonts.end())
        return;
    // The placements keep the scale of the call that made them; the glyphs
    // are drawn at the scale of this one.
    if (layout.placements.empty())
        layout.layout(text, fontIt->second.glyphs, maxWidth, scale, alignment, fontName, this);
    drawPlacements(layout, position, scale, colour, alpha);
}
