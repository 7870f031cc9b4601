#include <GL/glew.h>

#include "drawing/GLESDrawer.h"

#include "drawing/DrawerShared.h"
#include "drawing/FreetypeFontAtlas.h"
#include "drawing/GLContextInfo.h"
#include "drawing/LineImage.h"
#include "drawing/stb_image/Stb_imageLoader.h"
#include "helper/DebugLog.h"
#include "helper/UTF8File.h"
#include "src/AppSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {

using DrawerShared::bandInset;
using DrawerShared::bandNormal;
using DrawerShared::utf8;
using DrawerShared::wideText;

// Keys the drawer keeps for itself in images and shaders.
const std::wstring frameBufferImageName = L"-frame-buffer-image-";
const std::wstring defaultLineName = L"-default-line-";
const std::wstring defaultShaderName = L"-default-shader-";

// Text batches not drawn for this many frames (30 s at 60 Hz) are dropped.
constexpr int textBatchMaxAge = 1800;

// Shared by every drawer of the process: GLEW's entry points are global.
bool glewInitialised = false;

// GLSL 1.50 came with OpenGL 3.2; a driver may offer the language on an
// older version number, so its own version string counts too.
bool supportsGlsl150() {
    return GLContextInfo::version() >= 32 || GLContextInfo::shadingLanguageVersion() >= 150;
}

// The entry points are checked as well as the version: calling one that did not resolve would call
// through a null pointer.
bool supportsShaders() {
    return GLContextInfo::version() >= 20 && glCreateShader != nullptr &&
           glCreateProgram != nullptr && glUseProgram != nullptr;
}

bool supportsVertexArrayObjects() {
    return (GLContextInfo::version() >= 30 ||
            GLContextInfo::hasExtension("GL_ARB_vertex_array_object")) &&
           glGenVertexArrays != nullptr && glBindVertexArray != nullptr;
}

// The frame-buffer image uses the unsuffixed entry points of OpenGL 3.0,
// which the ARB extension offers as well.
bool supportsFrameBuffers() {
    return (GLContextInfo::version() >= 30 ||
            GLContextInfo::hasExtension("GL_ARB_framebuffer_object")) &&
           glGenFramebuffers != nullptr && glBindFramebuffer != nullptr &&
           glFramebufferTexture2D != nullptr && glGenRenderbuffers != nullptr &&
           glRenderbufferStorage != nullptr && glCheckFramebufferStatus != nullptr;
}

// With an array buffer bound, the pointer argument of glVertexAttribPointer is read as a byte
// offset into that buffer.
const void* byteOffset(int bytes) {
    return reinterpret_cast<const void*>(static_cast<std::intptr_t>(bytes));
}

// Points the attribute at float components of the bound array buffer, one
// vertex every stride bytes from the offset on.
void pointAttribute(GLuint attribute, int components, int stride, int offset) {
    glEnableVertexAttribArray(attribute);
    // The pointer and the buffer bound now are recorded in whichever vertex array is bound, so
    // each call must follow the bind of its own buffer.
    glVertexAttribPointer(attribute, components, GL_FLOAT, GL_FALSE, stride, byteOffset(offset));
}

// A new array buffer holding the bytes, left bound.
GLuint makeArrayBuffer(const void* data, std::size_t bytes, GLenum usage) {
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), data, usage);
    return buffer;
}

// Replaces the contents of a streamed array buffer, left bound. The old
// storage is orphaned first, so the driver need not wait for the draws that
// still read it.
void streamArrayBuffer(GLuint buffer, const void* data, std::size_t bytes) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
}

// The corners of the unit square in strip order, as (x, y) or (u, v).
const float unitSquare[] = {0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f, 1.0f};

// A new vertex array over the unit square's corners, which never change,
// and one more attribute of float components from a streamed buffer that
// the draws refill; returns that buffer. No vertex array is left bound.
GLuint makeUnitSquareArray(GLuint* vertexArray, GLuint positionAttribute, GLuint attribute,
                           int components, const float* initial, std::size_t bytes) {
    glGenVertexArrays(1, vertexArray);
    glBindVertexArray(*vertexArray);
    // Only the vertex array refers to the corners' buffer.
    makeArrayBuffer(unitSquare, sizeof(unitSquare), GL_STATIC_DRAW);
    // Two floats per corner, 8 bytes apart.
    pointAttribute(positionAttribute, 2, 8, 0);
    const GLuint buffer = makeArrayBuffer(initial, bytes, GL_STREAM_DRAW);
    // Tightly packed: 4 colour components give a 16-byte stride, 2 texture coordinates give 8.
    pointAttribute(attribute, components, components * static_cast<int>(sizeof(float)), 0);
    // Unbound so that later buffer and attribute calls cannot change this array.
    glBindVertexArray(0);
    return buffer;
}

// Appends one 8-float vertex (x, y, u, v, r, g, b, a), the layout the batch array reads with a
// 32-byte stride at offsets 0, 8 and 16.
void appendVertex(std::vector<float>& vertices, const TwoFloats& position, float u, float v,
                  const float colour[4]) {
    const std::size_t at = vertices.size();
    vertices.resize(at + 8);
    float* vertex = &vertices[at];
    vertex[0] = position.x;
    vertex[1] = position.y;
    vertex[2] = u;
    vertex[3] = v;
    std::memcpy(vertex + 4, colour, 4 * sizeof(float));
}

} // namespace

// The built-in program's vertex stage: it passes the texture coordinates and the vertex colour on,
// and places the vertex with the projection and model matrices that sendProjection and
// sendModelview load.
const std::wstring GLESDrawer::defaultVertexSource =
    L"\t#version 150\n"
    L"\t\n"
    L"\tin vec4 tbkVertexPosition;\n"
    L"\tin vec4 tbkVertexColour;\n"
    L"\t\n"
    L"\tuniform mat4x4 tbkProjectionMatrix;\n"
    L"\tuniform mat4x4 tbkModelviewMatrix;\n"
    L"\t\n"
    L"\tin vec2 tbkBaseTexCoords;\n"
    L"\t\n"
    L"\tout vec2 tbkFragBaseTexCoords;\n"
    L"\tout vec4 tbkFragVertexColour;\n"
    L"\t\n"
    L"\tvoid main()\n"
    L"\t{\n"
    L"\t\ttbkFragBaseTexCoords = tbkBaseTexCoords;\n"
    L"\t\ttbkFragVertexColour = tbkVertexColour;\n"
    L"\t\tgl_Position = tbkModelviewMatrix * "
    L"tbkVertexPosition * tbkProjectionMatrix;\n"
    L"\t}\n";

// The built-in fragment stage: tbkUseVertexColour picks the uniform colour at 0 or the vertex
// colour at 1, and tbkTextureExists picks that colour at 0 or colour times texel at 1. Both are
// premultiplied, so the product stays so: colour (0.5, 0.25, 0, 0.5) over a glyph texel of
// coverage 0.5 gives (0.25, 0.125, 0, 0.25).
const std::wstring GLESDrawer::defaultFragmentSource =
    L"\t#version 150\n"
    L"\t\n"
    L"\tuniform vec4 tbkColour;\n"
    L"\t\n"
    L"\tuniform sampler2D tbkBaseTexture;\n"
    L"\t\n"
    L"\tuniform float tbkTextureExists;\n"
    L"\tuniform float tbkUseVertexColour;\n"
    L"\t\n"
    L"\tin vec2 tbkFragBaseTexCoords;\n"
    L"\tin vec4 tbkFragVertexColour;\n"
    L"\t\n"
    L"\tout vec4 out_FragColor;\n"
    L"\t\n"
    L"\tvoid main()\n"
    L"\t{\n"
    L"\t\tvec4 b = texture(tbkBaseTexture, tbkFragBaseTexCoords);\n"
    L"\t\tvec4 col = mix(tbkColour, tbkFragVertexColour, tbkUseVertexColour);\n"
    L"\t\t\n"
    L"\t\tout_FragColor = mix(col, col * b, tbkTextureExists);\n"
    L"\t}\n";

// ---------------------------------------------------------------------------
// Construction, support and set-up

GLESDrawer::GLESDrawer()
    : drawingAreaSize(1280.0f, 720.0f), windowSize(1280.0f, 720.0f),
      fontAtlasCreator(&freetypeFontAtlasCreator) {
    // The placeholder without a program, current until the built-in program
    // is loaded.
    shaders.emplace(std::wstring(), ShaderInfo());
    // The only entry so far, so begin() is the placeholder; references into the map stay valid
    // across later inserts.
    currentShader = &shaders.begin()->second;
}

GLESDrawer::~GLESDrawer() = default;

bool GLESDrawer::initialiseGlew() {
    if (glewInitialised)
        return true;
    // Set before glewInit so that it loads entry points whatever the driver's extension list says.
    glewExperimental = GL_TRUE;
    const GLenum result = glewInit();
    // glewInit can leave an error from its own probing behind; it is not
    // ours to report later.
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
    if (result != GLEW_OK) {
        DEBUG_LOG(L"GLESDrawer: Could not initialise GLEW: "
                  << wideText(glewGetErrorString(result)));
        return false;
    }
    DEBUG_LOG(L"GLESDrawer: GLEW initalised. Using version: "
              << wideText(glewGetString(GLEW_VERSION)));
    // Set only on success, so a failed start is tried again on the next call.
    glewInitialised = true;
    return true;
}

bool GLESDrawer::isSupported() {
    if (!initialiseGlew())
        return false;
    // All three are needed: the built-in program is GLSL 1.50, and every draw goes through a
    // vertex array.
    return supportsShaders() && supportsVertexArrayObjects() && supportsGlsl150();
}

bool GLESDrawer::canSupport(int feature) {
    initialiseGlew();
    switch (feature) {
    case Shaders: {
        const bool answer = supportsShaders();
        DEBUG_LOG(L"GLESDrawer: canSupport(Shaders): " << answer);
        return answer;
    }
    case FrameBuffer: {
        const bool answer = supportsFrameBuffers();
        DEBUG_LOG(L"GLESDrawer: canSupport(FrameBuffer): " << answer);
        return answer;
    }
    case VertexArrayObjects: {
        const bool answer = supportsVertexArrayObjects();
        DEBUG_LOG(L"GLESDrawer: canSupport(VertexArrayObjects): " << answer);
        return answer;
    }
    // Features without a case are reported as unsupported.
    default:
        return false;
    }
}

void GLESDrawer::initialise(int windowWidth, int windowHeight, const AppSettings& settings) {
    windowSize = TwoFloats(static_cast<float>(windowWidth), static_cast<float>(windowHeight));
    drawingAreaSize = TwoFloats(static_cast<float>(settings.drawingWidth),
                                static_cast<float>(settings.drawingHeight));
    const float windowAspect = windowSize.y / windowSize.x;
    const float drawingAspect = drawingAreaSize.y / drawingAreaSize.x;
    // With a 1280x1024 window (aspect 0.8) and a 1280x720 drawing area, the area becomes
    // 1280x1024: its width is kept and its shape becomes the window's.
    if (settings.ratioMode == AppSettings::KeepWidth && windowAspect != drawingAspect)
        drawingAreaSize.y = drawingAreaSize.x * windowAspect;

    DEBUG_LOG(L"GLESDrawer: Window dimensions: " << windowSize.x << L"x" << windowSize.y);
    DEBUG_LOG(L"GLESDrawer: Drawing area dimensions: " << drawingAreaSize.x << L"x"
                                                       << drawingAreaSize.y);

    initialiseGlew();

    DEBUG_LOG(L"GLESDrawer: OpenGL implementation = "
              << wideText(glGetString(GL_VENDOR)) << L" : " << wideText(glGetString(GL_RENDERER))
              << L" : " << wideText(glGetString(GL_VERSION)));
    GLint maxTextureSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
    DEBUG_LOG(L"GLESDrawer: GL_MAX_TEXTURE_SIZE = " << maxTextureSize);
    // The context's largest texture side goes to FontAtlas, so no atlas picture is made larger
    // than a texture can be.
    FontAtlas::setMaxPictureSide(maxTextureSize);

    // glClear ignores the viewport, so this paints the whole window black, the bars outside the
    // fitted viewport included.
    glViewport(0, 0, windowWidth, windowHeight);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);

    viewport =
        DrawerShared::fitViewport(L"GLESDrawer", windowSize, drawingAreaSize, settings.ratioMode);
    glViewport(static_cast<GLint>(viewport.x), static_cast<GLint>(viewport.y),
               static_cast<GLsizei>(viewport.width), static_cast<GLsizei>(viewport.height));

    DEBUG_LOG(L"GLESDrawer: Loading default shader.");
    // On failure the placeholder without a program stays current, and every matrix and uniform
    // send skips it.
    if (loadShader(defaultVertexSource, defaultFragmentSource, defaultShaderName)) {
        DEBUG_LOG(L"GLESDrawer: Default shader loaded.");
        setShader(defaultShaderName);
    } else {
        DEBUG_LOG(L"GLESDrawer: Could not load default shader. Will not be able to draw anything "
                  L":(");
    }

    canSupport(VertexArrayObjects);

    // Built after loadShader, whose attribute indices these vertex arrays record.
    buildRectVertexArray();
    DEBUG_LOG(L"GLESDrawer: fillRect() VAO initialised.");
    buildSubImageVertexArray();
    DEBUG_LOG(L"GLESDrawer: drawSubImage()/drawTiledImage() VAO initialised.");
    buildLineVertexArray();
    DEBUG_LOG(L"GLESDrawer: Connected line VAO initialised.");
    buildBatchVertexArray();
    if (defaultShader != nullptr) {
        // Without them every draw goes the built-in program's own way.
        quadQueue.create();
        batchPrograms.create(utf8(defaultVertexSource));
        // Their set-up may have bound other vertex arrays, so the cache is cleared to force the
        // next bind.
        boundVertexArray = 0;
    }

    if (canSupport(FrameBuffer))
        buildFrameBufferImage();

    // Bottom at the area's height and top at 0: y runs downward from the top-left corner, the
    // reverse of the frame buffer's projection.
    projection.setOrthographic(0.0f, drawingAreaSize.x, drawingAreaSize.y, 0.0f);
    sendProjection();

    glDisable(GL_DEPTH_TEST);
    // Colours and textures are premultiplied by their alpha.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);

    // Kept when already there, so a later initialise does not load it twice.
    if (images.find(defaultLineName) == images.end()) {
        const ImageData line = Stb_imageLoader().loadFromMemory(LineImage::png, LineImage::pngSize);
        loadSingleImage(line.pixels, line.width, line.height, defaultLineName);
    }
}

void GLESDrawer::reservedHook(std::uint32_t) {}

void GLESDrawer::buildRectVertexArray() {
    // Every corner starts opaque black; fillGradientRect refills this buffer with its own colours
    // before each of its draws.
    static const float black[] = {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f,
                                  0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    rectColourBuffer = makeUnitSquareArray(&rectVertexArray, positionAttribute, colourAttribute, 4,
                                           black, sizeof(black));
    boundVertexArray = 0;
}

void GLESDrawer::buildSubImageVertexArray() {
    // The texture coordinates start out as the whole picture.
    subImageTexCoordBuffer =
        makeUnitSquareArray(&subImageVertexArray, positionAttribute, texCoordAttribute, 2,
                            unitSquare, sizeof(unitSquare));
    boundVertexArray = 0;
}

// Scratch for drawConnectedLines, sized for 64 points: 12 floats per point (two vertices of x, y,
// r, g, b, a), and 4 texture coordinates per point, given as 32 repeats of 8.
void GLESDrawer::buildLineVertexArray() {
    // Room for 64 points to begin with; both arrays only grow.
    lineVertices.clear();
    for (int point = 0; point < 64; ++point) {
        const float pair[12] = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.5f,
                                1.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.5f};
        lineVertices.insert(lineVertices.end(), pair, pair + 12);
    }
    lineTexCoords.clear();
    for (int repeat = 0; repeat < 32; ++repeat) {
        const float corners[8] = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f};
        lineTexCoords.insert(lineTexCoords.end(), corners, corners + 8);
    }
    glGenVertexArrays(1, &lineVertexArray);
    glBindVertexArray(lineVertexArray);
    lineTexCoordBuffer =
        makeArrayBuffer(lineTexCoords.data(), lineTexCoords.size() * sizeof(float), GL_STREAM_DRAW);
    pointAttribute(texCoordAttribute, 2, 8, 0);
    // The texture coordinates were pointed at while their buffer was bound; the positions and
    // colours now read this second buffer.
    lineVertexBuffer =
        makeArrayBuffer(lineVertices.data(), lineVertices.size() * sizeof(float), GL_STREAM_DRAW);
    pointAttribute(positionAttribute, 2, 24, 0);
    // Six interleaved floats (24 bytes) per vertex, the colour starting after the two position
    // floats at byte 8.
    pointAttribute(colourAttribute, 4, 24, 8);
    glBindVertexArray(0);
    boundVertexArray = 0;
}

void GLESDrawer::buildBatchVertexArray() {
    // 48 floats, six 8-float vertices, give the buffer some storage before the first upload; the
    // data is cleared again at the end.
    batchVertices.assign(48, 0.0f);
    // Created before the vertex array is bound, but still bound when the attributes are pointed,
    // so the array records it.
    batchVertexBuffer =
        makeArrayBuffer(batchVertices.data(), batchVertices.size() * sizeof(float), GL_STREAM_DRAW);
    glGenVertexArrays(1, &batchVertexArray);
    glBindVertexArray(batchVertexArray);
    pointAttribute(positionAttribute, 2, 32, 0);
    pointAttribute(texCoordAttribute, 2, 32, 8);
    pointAttribute(colourAttribute, 4, 32, 16);
    glGenBuffers(1, &batchIndexBuffer);
    // Bound while the batch array is bound, so the array keeps this index buffer; uploadBatch
    // relies on that.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, batchIndexBuffer);
    glBindVertexArray(0);
    boundVertexArray = 0;
    batchVertices.clear();
    // Forces the first drawBatch to upload.
    batchDirty = true;
}

void GLESDrawer::buildFrameBufferImage() {
    // The picture has the drawing area's size, not the window's, so drawing inside it uses the
    // same coordinates as on screen.
    const float width = drawingAreaSize.x;
    const float height = drawingAreaSize.y;
    const GLsizei w = static_cast<GLsizei>(width);
    const GLsizei h = static_cast<GLsizei>(height);

    glGenFramebuffers(1, &frameBuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);

    GLuint depthBuffer = 0;
    glGenRenderbuffers(1, &depthBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer);

    const GLuint texture = DrawerShared::makeFrameBufferTexture(w, h);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);

    // Four corners (x, y, u, v) in pixels, in the strip order of appendImageQuad, covering the
    // whole texture.
    const std::vector<float> vertices = {0.0f,  0.0f, 0.0f, 0.0f, 0.0f,  height, 0.0f, 1.0f,
                                         width, 0.0f, 1.0f, 0.0f, width, height, 1.0f, 1.0f};
    ImageInfo image;
    image.width = width;
    image.height = height;
    image.uLeft = 0.0f;
    image.vTop = 0.0f;
    image.uSize = 1.0f;
    image.vSize = 1.0f;
    image.texture = texture;
    image.firstVertex = 0;
    makeQuadArray(vertices, GL_STATIC_DRAW, &image.vertexArray, &image.vertexBuffer);
    // Registered under the reserved name, so the picture can be drawn by name like any other
    // image.
    images.emplace(frameBufferImageName, image);

    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE)
        DEBUG_LOG(L"GLESDrawer: Frame buffer initialised.");
    else
        DEBUG_LOG(L"GLESDrawer: Could not create frame buffer.");

    // Unbound so that later texture calls and draws reach the window, not the frame buffer;
    // boundTexture is reset to match.
    glBindTexture(GL_TEXTURE_2D, 0);
    boundTexture = 0;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// ---------------------------------------------------------------------------
// Frames, transforms, viewports, blending

void GLESDrawer::beginFrame() {
    // Queued quads were issued before the clear, so they are drawn now, ahead of it.
    flushQueue();
    if (clearEachFrame) {
        // With the depth test off nothing writes depth, so once cleared the
        // window's depth stays cleared: clearing it again would change no
        // value. It is cleared whenever something else may have been at
        // work: the depth test on, a custom blend mode (which may set any
        // state), or a frame begun inside the frame buffer.
        const bool depthUntouched = windowDepthCleared && !customBlendApplied &&
                                    !insideFrameBuffer && glIsEnabled(GL_DEPTH_TEST) == GL_FALSE;
        glClear(depthUntouched ? GL_COLOR_BUFFER_BIT : GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // Only a clear of the window counts: inside the frame buffer the window's depth was left
        // alone.
        windowDepthCleared = !insideFrameBuffer;
        // Remembered so that clearSkippedDepth can still clear the window's depth if something in
        // this frame needs it.
        depthClearSkipped = depthUntouched;
    } else {
        depthClearSkipped = false;
    }
    // Every frame starts from the identity transform.
    modelview.loadIdentity();
    sendModelview();
}

void GLESDrawer::clearSkippedDepth() {
    if (!depthClearSkipped)
        return;
    // Nothing has written depth since the frame began, so clearing the
    // window's depth now gives what clearing it then would have.
    if (insideFrameBuffer)
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glClear(GL_DEPTH_BUFFER_BIT);
    if (insideFrameBuffer)
        glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
    depthClearSkipped = false;
}

void GLESDrawer::endFrame() {
    flushQueue();
    depthClearSkipped = false;
    boundTexture = 0;
    modelview.clear();
    // Each frame a cached text goes undrawn, its age grows by one, and drawTextBatch sets it back
    // to 0. Once past 1800 its arrays are deleted and the entry dropped; the next drawTextCached
    // for that layout builds it again.
    for (auto it = textBatches.begin(); it != textBatches.end();) {
        if (++it->second.age > textBatchMaxAge) {
            deleteTextBatch(it->second);
            it = textBatches.erase(it);
        } else {
            ++it;
        }
    }
}

void GLESDrawer::setClearEachFrame(bool clear) {
    clearEachFrame = clear;
}

void GLESDrawer::readScreen(std::vector<unsigned char>& rgb) {
    flushQueue();
    const int width = static_cast<int>(windowSize.x);
    const int height = static_cast<int>(windowSize.y);
    // Waits for every queued GL command, so the pixels read are those of the finished frame.
    glFinish();
    rgb.assign(static_cast<std::size_t>(width) * height * 3, 0);
    // Rows of width times 3 bytes need not be a multiple of 4: a width of 1279 gives 3837 bytes
    // per row. The rows arrive bottom row first, as glReadPixels returns them.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
}

void GLESDrawer::setBlendMode(int mode) {
    flushQueue();
    // The premultiplied forms: colours arrive already multiplied by alpha.
    if (mode == 0) {
        // Mode 0: source over destination, the source already multiplied by its alpha.
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glBlendEquation(GL_FUNC_ADD);
        return;
    }
    if (mode == 1) {
        // Mode 1: additive, both colours summed.
        glBlendFunc(GL_ONE, GL_ONE);
        glBlendEquation(GL_FUNC_ADD);
        return;
    }
    auto it = customBlendModes.find(mode);
    if (it == customBlendModes.end()) {
        DEBUG_LOG(L"GLESDrawer: Could not find custom blend mode: " << mode);
        return;
    }
    // A custom mode may turn on the depth test, so the depth clear that beginFrame skipped is done
    // first; customBlendApplied makes later beginFrame calls clear depth.
    clearSkippedDepth();
    customBlendApplied = true;
    it->second->apply();
}

void GLESDrawer::addCustomBlendMode(int id, BlendMode* mode) {
    // A second mode with the same id is ignored, since emplace keeps the first.
    customBlendModes.emplace(id, mode);
}

void GLESDrawer::translate(const TwoFloats& offset) {
    // The queue is not flushed: each queued quad has already taken its own copy of the transform.
    modelview.translate(offset.x, offset.y, 0.0f);
    sendModelview();
}

void GLESDrawer::scale(const TwoFloats& factors) {
    modelview.scale(factors.x, factors.y, 0.0f);
    sendModelview();
}

void GLESDrawer::rotate(float angle, const TwoFloats& centre) {
    // Moving the centre to the origin, turning and moving back turns about centre: for centre
    // (100, 50), that point stays where it was.
    modelview.translate(centre.x, centre.y, 0.0f);
    modelview.rotate(-angle, 0.0f, 0.0f, 1.0f);
    modelview.translate(-centre.x, -centre.y, 0.0f);
    sendModelview();
}

void GLESDrawer::setSubViewport(const TwoFloats& position, const TwoFloats& size) {
    flushQueue();
    const float width = drawingAreaSize.x;
    const float height = drawingAreaSize.y;
    // Converts a top-left rectangle in drawing units to GL's bottom-left window pixels. For
    // viewport (0, 60, 1280, 720) over a 1280x720 area, position (320, 180) and size (640, 360)
    // give w 640, h 360, x 320 and y 60 + 720 - 180 - 360 = 240.
    const int h = static_cast<int>(size.y / height * viewport.height);
    const int w = static_cast<int>(size.x / width * viewport.width);
    const int y = static_cast<int>(viewport.y) + static_cast<int>(viewport.height) -
                  static_cast<int>(position.y / height * viewport.height) - h;
    const int x =
        static_cast<int>(position.x / width * viewport.width) + static_cast<int>(viewport.x);
    glViewport(x, y, w, h);
    // Draws then use coordinates local to the sub-rectangle, from (0, 0) to size.
    projection.setOrthographic(0.0f, size.x, size.y, 0.0f);
    sendProjection();
}

void GLESDrawer::resetViewport() {
    flushQueue();
    glViewport(static_cast<GLint>(viewport.x), static_cast<GLint>(viewport.y),
               static_cast<GLsizei>(viewport.width), static_cast<GLsizei>(viewport.height));
    projection.setOrthographic(0.0f, drawingAreaSize.x, drawingAreaSize.y, 0.0f);
    sendProjection();
}

void GLESDrawer::beginFrameBuffer() {
    flushQueue();
    if (frameBuffer == 0)
        return;
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
    insideFrameBuffer = true;
    modelview.loadIdentity();
    sendModelview();
    // The whole picture, which has the drawing area's size whatever the window's size.
    glViewport(0, 0, static_cast<GLsizei>(drawingAreaSize.x),
               static_cast<GLsizei>(drawingAreaSize.y));
    // y up inside the picture: what is drawn at (x, y) lands in texture row
    // y from the top, where the image's v = 0 starts.
    projection.setOrthographic(0.0f, drawingAreaSize.x, 0.0f, drawingAreaSize.y);
    sendProjection();
}

void GLESDrawer::endFrameBuffer() {
    flushQueue();
    if (frameBuffer != 0)
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    insideFrameBuffer = false;
    // Brings back the fitted viewport and the y-down projection; the model transform set inside
    // the frame buffer stays.
    resetViewport();
}

std::wstring GLESDrawer::getFrameBufferImageName() {
    return frameBufferImageName;
}

const TwoFloats& GLESDrawer::getDrawingAreaSize() {
    return drawingAreaSize;
}

const TwoFloats& GLESDrawer::getWindowSize() {
    return windowSize;
}

// ---------------------------------------------------------------------------
// Shaders

bool GLESDrawer::loadShader(const std::wstring& vertexSource, const std::wstring& fragmentSource,
                            const std::wstring& name) {
    // The queued quads belong to the program and matrices that were in place before this call.
    flushQueue();
    DEBUG_LOG(L"GLESDrawer: Loading shader " << name);
    if (shaders.find(name) != shaders.end()) {
        // The name already stands for a usable program, which is kept.
        DEBUG_LOG(L"GLESDrawer: Shader " << name << L" is already loaded; the first is kept.");
        return true;
    }
    if (!canSupport(Shaders)) {
        DEBUG_LOG(L"GLESDrawer: System does not support shaders. Shader " << name
                                                                          << L" not loaded.");
        return false;
    }

    // No program is in use while building, and programInUse follows so that the cache stays true.
    glUseProgram(0);
    programInUse = 0;
    // Rebinds the current program afterwards; an empty name means no program was ever set, and
    // nothing is restored.
    auto restoreProgram = [this]() {
        if (!currentShaderName.empty())
            useProgram(currentShader != nullptr ? currentShader->program : 0);
    };
    const char* const attributes[] = {"tbkVertexPosition", "tbkBaseTexCoords", "tbkVertexColour"};
    const DrawerShared::ProgramBuild build =
        DrawerShared::buildProgram(L"GLESDrawer", utf8(vertexSource).c_str(),
                                   utf8(fragmentSource).c_str(), name, attributes, 3);
    // 0 means no program object was made at all, so there is nothing to delete.
    if (build.program == 0) {
        restoreProgram();
        return false;
    }
    // The indices follow the order of the names handed to buildProgram: position 0, texture
    // coordinates 1, colour 2.
    positionAttribute = 0;
    texCoordAttribute = 1;
    colourAttribute = 2;
    const GLuint program = build.program;
    if (!build.built) {
        // A program that did not build would draw nothing: it is not kept,
        // and the caller hears of it.
        glDeleteProgram(program);
        restoreProgram();
        DEBUG_LOG(L"GLESDrawer: Shader " << name << L" not loaded.");
        return false;
    }

    // Uniform locations are read and uniforms set on the program in use, so the new one is made
    // current first.
    useProgram(program);
    ShaderInfo info;
    info.program = program;
    info.projectionLocation = glGetUniformLocation(program, "tbkProjectionMatrix");
    info.modelviewLocation = glGetUniformLocation(program, "tbkModelviewMatrix");
    info.colourLocation = glGetUniformLocation(program, "tbkColour");
    info.baseTextureLocation = glGetUniformLocation(program, "tbkBaseTexture");
    info.textureExistsLocation = glGetUniformLocation(program, "tbkTextureExists");
    info.useVertexColourLocation = glGetUniformLocation(program, "tbkUseVertexColour");
    // The name was checked absent above, so emplace inserts.
    ShaderInfo& stored = shaders.emplace(name, std::move(info)).first->second;
    if (name == defaultShaderName) {
        // A newly linked program's uniforms are all 0.
        defaultShader = &stored;
        defaultTextureExists = 0.0f;
        defaultUseVertexColour = 0.0f;
    }
    DEBUG_LOG(L"GLESDrawer: Shader " << name << L" loaded.");

    // The new program gets the main viewport's projection and the model
    // transform at its own locations, while it is the program in use.
    glViewport(static_cast<GLint>(viewport.x), static_cast<GLint>(viewport.y),
               static_cast<GLsizei>(viewport.width), static_cast<GLsizei>(viewport.height));
    projection.setOrthographic(0.0f, drawingAreaSize.x, drawingAreaSize.y, 0.0f);
    sendMatrix(stored.projectionLocation, projection);
    sendMatrix(stored.modelviewLocation, modelview);

    // Back to the current program with the main projection, so a loadShader between setSubViewport
    // and resetViewport returns drawing to the main viewport.
    if (!currentShaderName.empty()) {
        restoreProgram();
        sendProjection();
    }
    // A new program's tbkTextureExists is 0: the next textured draw must
    // bind (and so set it) whichever program it runs with.
    boundTexture = 0;
    return true;
}

void GLESDrawer::printInfoLog(std::uint32_t object, bool isProgram) {
    DrawerShared::logInfoLog(object, isProgram);
}

void GLESDrawer::addUniform(const std::wstring& uniformName) {
    flushQueue();
    if (currentShader == nullptr || currentShader->program == 0)
        return;
    // A name the program lacks gives -1, which is stored and later skipped by setUniform.
    const GLint location = glGetUniformLocation(currentShader->program, utf8(uniformName).c_str());
    currentShader->uniforms[uniformName] = location;
    // Also resets the current program's projection to the main drawing area and its model
    // transform to identity.
    projection.setOrthographic(0.0f, drawingAreaSize.x, drawingAreaSize.y, 0.0f);
    sendProjection();
    modelview.loadIdentity();
    sendModelview();
}

void GLESDrawer::setShader(const std::wstring& name) {
    // An empty name selects the built-in program.
    const std::wstring& wanted = name.empty() ? defaultShaderName : name;
    if (shaders.find(wanted) == shaders.end()) {
        // Program 0 would hand the draws to the fixed-function pipeline,
        // which knows nothing of the drawer's matrices.
        DEBUG_LOG(L"GLESDrawer: Could not find shader " << wanted << L"; the current one stays.");
        return;
    }
    // Flushed only once the switch will happen, so a failed lookup leaves the queue as it was.
    flushQueue();
    currentShaderName = wanted;
    selectCurrentShader();
    useProgram(currentShader != nullptr ? currentShader->program : 0);
    // The program gets the drawer's matrices at its own locations, and the
    // next textured draw binds afresh so its tbkTextureExists is set.
    sendProjection();
    sendModelview();
    boundTexture = 0;
}

void GLESDrawer::selectCurrentShader() {
    auto it = shaders.find(currentShaderName);
    currentShader = it == shaders.end() ? nullptr : &it->second;
}

void GLESDrawer::setUniform(const std::wstring& uniformName, float value) {
    flushQueue();
    if (currentShader == nullptr || currentShader->program == 0)
        return;
    auto it = currentShader->uniforms.find(uniformName);
    // Only names registered with addUniform while this shader was current, and found in its
    // program.
    if (it == currentShader->uniforms.end() || it->second < 0)
        return;
    glUniform1f(it->second, value);
}

void GLESDrawer::releaseShader(const std::wstring& name) {
    flushQueue();
    DEBUG_LOG(L"GLESDrawer: Releasing shader " << name);
    auto it = shaders.find(name);
    if (it == shaders.end()) {
        DEBUG_LOG(L"GLESDrawer: Could not find shader " << name << L" to release.");
        return;
    }
    if (it->second.program != 0) {
        glDeleteProgram(it->second.program);
        // The name may come back for another program.
        if (it->second.program == programInUse)
            programInUse = ~0u;
    }
    // Cleared so that no pointer is left into the erased entry; with the current shader released,
    // matrix and uniform sends do nothing until the next setShader.
    if (&it->second == currentShader)
        currentShader = nullptr;
    if (&it->second == defaultShader)
        defaultShader = nullptr;
    shaders.erase(it);
    DEBUG_LOG(L"GLESDrawer: Shader " << name << L" released.");
}

void GLESDrawer::sendMatrix(int location, const MatrixStack& matrix) const {
    // -1 means the program has no such uniform, and the send is skipped.
    if (location >= 0)
        glUniformMatrix4fv(location, 1, GL_FALSE, matrix.data());
}

void GLESDrawer::sendProjection() const {
    // Skipped while no program is current, as after the current shader is released.
    if (currentShader != nullptr && currentShader->program != 0)
        sendMatrix(currentShader->projectionLocation, projection);
}

void GLESDrawer::sendModelview() const {
    if (currentShader != nullptr && currentShader->program != 0)
        sendMatrix(currentShader->modelviewLocation, modelview);
}

void GLESDrawer::setColourUniform(const Colour& colour, float alpha) {
    // Premultiplied: colour (1, 0.5, 0) at alpha 0.5 sends (0.5, 0.25, 0, 0.5).
    const float c[4] = {colour.r * alpha, colour.g * alpha, colour.b * alpha, alpha};
    if (currentShader != nullptr && currentShader->program != 0 &&
        currentShader->colourLocation >= 0)
        glUniform4f(currentShader->colourLocation, c[0], c[1], c[2], c[3]);
    // The built-in program's values are mirrored so that the quad queue and the batch can match
    // them without asking GL.
    if (currentShader != nullptr && currentShader == defaultShader)
        std::memcpy(defaultColour, c, sizeof(defaultColour));
}

void GLESDrawer::setTextureExists(float value) {
    if (currentShader != nullptr && currentShader->program != 0 &&
        currentShader->textureExistsLocation >= 0)
        glUniform1f(currentShader->textureExistsLocation, value);
    if (currentShader != nullptr && currentShader == defaultShader)
        defaultTextureExists = value;
}

void GLESDrawer::setUseVertexColour(float value) {
    if (currentShader != nullptr && currentShader->program != 0 &&
        currentShader->useVertexColourLocation >= 0)
        glUniform1f(currentShader->useVertexColourLocation, value);
    if (currentShader != nullptr && currentShader == defaultShader)
        defaultUseVertexColour = value;
}

void GLESDrawer::useProgram(std::uint32_t program) {
    if (program == programInUse)
        return;
    glUseProgram(program);
    programInUse = program;
}

void GLESDrawer::bindTexture(std::uint32_t texture) {
    // The bind, and with it tbkTextureExists = 1, happens only when the texture changes; code that
    // sets tbkTextureExists to 0 or switches program resets boundTexture to 0 to force both again.
    if (texture == boundTexture)
        return;
    glBindTexture(GL_TEXTURE_2D, texture);
    setTextureExists(1.0f);
    boundTexture = texture;
}

void GLESDrawer::bindVertexArray(std::uint32_t vertexArray) {
    // Cached like the texture, so any direct glBindVertexArray elsewhere must update or clear
    // boundVertexArray.
    if (vertexArray == boundVertexArray)
        return;
    glBindVertexArray(vertexArray);
    boundVertexArray = vertexArray;
}

// ---------------------------------------------------------------------------
// Images and atlases

std::uint32_t GLESDrawer::makeTexture(unsigned char* pixels, int width, int height) {
    // Cleared first: uploading the new texture changes the binding, so the cache would no longer
    // match.
    boundTexture = 0;
    return DrawerShared::makeTexture(pixels, width, height, linearFiltering);
}

void GLESDrawer::makeQuadArray(const std::vector<float>& vertices, unsigned usage,
                               std::uint32_t* vertexArray, std::uint32_t* vertexBuffer) {
    glGenVertexArrays(1, vertexArray);
    glBindVertexArray(*vertexArray);
    *vertexBuffer = makeArrayBuffer(vertices.data(), vertices.size() * sizeof(float), usage);
    // 16 bytes per vertex: x and y at byte 0, u and v at byte 8, the layout appendImageQuad
    // writes.
    pointAttribute(positionAttribute, 2, 16, 0);
    pointAttribute(texCoordAttribute, 2, 16, 8);
    glBindVertexArray(0);
    boundVertexArray = 0;
}

namespace {

// The four corners (x, y, u, v) of an image's quad in strip order.
void appendImageQuad(std::vector<float>& vertices, float width, float height, float uLeft,
                     float vTop, float uSize, float vSize) {
    // Top-left, bottom-left, top-right, bottom-right, in pixels of the image's size: a region at
    // uLeft 0.5 with uSize 0.25 spans u from 0.5 to 0.75.
    const float quad[16] = {0.0f,  0.0f,         uLeft,         vTop,        0.0f,          height,
                            uLeft, vTop + vSize, width,         0.0f,        uLeft + uSize, vTop,
                            width, height,       uLeft + uSize, vTop + vSize};
    vertices.insert(vertices.end(), quad, quad + 16);
}

} // namespace

void GLESDrawer::loadSingleImage(unsigned char* pixels, int width, int height,
                                 const std::wstring& name) {
    flushQueue();
    DEBUG_LOG(L"GLESDrawer: Loading single image: " << name);
    if (pixels == nullptr) {
        DEBUG_LOG(L"GLESDrawer: Could not load image " << name << L" No data passed in!");
        return;
    }
    ImageInfo image;
    int textureWidth = 0;
    int textureHeight = 0;
    if (!DrawerShared::prepareSingleImage(L"GLESDrawer", L"Could not load image ", images, pixels,
                                          width, height, name, &image, &textureWidth,
                                          &textureHeight))
        return;
    image.texture = makeTexture(pixels, textureWidth, textureHeight);
    std::vector<float> vertices;
    // The texture coordinates start at the texture's corner and run uSize and vSize across, as
    // prepareSingleImage set them.
    appendImageQuad(vertices, image.width, image.height, 0.0f, 0.0f, image.uSize, image.vSize);
    makeQuadArray(vertices, GL_STATIC_DRAW, &image.vertexArray, &image.vertexBuffer);
    images.emplace(name, image);
    DEBUG_LOG(L"GLESDrawer: Single image " << name << L" loaded.");
}

void GLESDrawer::loadTextureAtlas(unsigned char* pixels, int width, int height,
                                  TextureAtlas* atlas) {
    loadAtlasTexture(pixels, width, height, atlas);
}

// Every region of the atlas shares one texture, one vertex array and one buffer, and each image's
// firstVertex picks its four vertices. Returns the texture, or 0 when the picture was refused.
std::uint32_t GLESDrawer::loadAtlasTexture(unsigned char* pixels, int width, int height,
                                           const TextureAtlas* atlas) {
    flushQueue();
    DrawerShared::AtlasPicture picture;
    if (!DrawerShared::prepareAtlas(L"GLESDrawer", L"Could not load image ",
                                    L"Could not load texture atlas ", images, pixels, width, height,
                                    atlas, &picture))
        return 0;
    const GLuint texture = makeTexture(pixels, picture.textureWidth, picture.textureHeight);

    GLuint vertexArray = 0;
    GLuint vertexBuffer = 0;
    glGenVertexArrays(1, &vertexArray);
    glGenBuffers(1, &vertexBuffer);

    std::vector<float> vertices;
    vertices.reserve(static_cast<std::size_t>(atlas->regionCount) * 16);
    for (int i = 0; i < atlas->regionCount; ++i) {
        const AtlasRegion& region = atlas->regions[i];
        // Every region keeps its place in the buffer, kept or not, so region
        // i always starts at vertex 4 i.
        ImageInfo image = DrawerShared::regionImage(region, picture, texture);
        image.vertexArray = vertexArray;
        image.vertexBuffer = vertexBuffer;
        // Four floats per vertex, so vertices.size() / 4 counts vertices: the region at i 2 starts
        // at vertex 8.
        image.firstVertex = static_cast<int>(vertices.size() / 4);
        appendImageQuad(vertices, image.width, image.height, image.uLeft, image.vTop, image.uSize,
                        image.vSize);
        if (!images.emplace(region.name, image).second)
            DEBUG_LOG(L"GLESDrawer: Image " << region.name
                                            << L" is already loaded; the first is kept.");
    }

    // Filled once every quad is known; the array records the buffer and the attribute layout.
    glBindVertexArray(vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, vertices.size() * sizeof(float), vertices.data(), GL_STATIC_DRAW);
    pointAttribute(positionAttribute, 2, 16, 0);
    pointAttribute(texCoordAttribute, 2, 16, 8);
    glBindVertexArray(0);
    boundVertexArray = 0;
    DEBUG_LOG(L"GLESDrawer: TextureAtlas image " << atlas->regions[0].textureName << L" loaded.");
    return texture;
}

void GLESDrawer::releaseImage(const std::wstring& name) {
    flushQueue();
    const std::uint32_t texture =
        DrawerShared::textureToRelease(L"GLESDrawer", images, fonts, name, frameBufferImageName);
    if (texture == 0)
        return;
    // Releases the whole texture: for an atlas region, every region of that atlas goes with it.
    releaseTexture(texture);
    DEBUG_LOG(L"GLESDrawer: Image " << name << L" released.");
}

void GLESDrawer::releaseTexture(std::uint32_t texture) {
    std::vector<GLuint> vertexArrays;
    std::vector<GLuint> vertexBuffers;
    for (auto it = images.begin(); it != images.end();) {
        if (it->second.texture != texture) {
            ++it;
            continue;
        }
        const ImageInfo& image = it->second;
        // The regions of one atlas share one array and one buffer, so each name is collected once.
        if (std::find(vertexArrays.begin(), vertexArrays.end(), image.vertexArray) ==
            vertexArrays.end())
            vertexArrays.push_back(image.vertexArray);
        if (std::find(vertexBuffers.begin(), vertexBuffers.end(), image.vertexBuffer) ==
            vertexBuffers.end())
            vertexBuffers.push_back(image.vertexBuffer);
        it = images.erase(it);
    }
    GLuint name = texture;
    glDeleteTextures(1, &name);
    if (!vertexArrays.empty())
        glDeleteVertexArrays(static_cast<GLsizei>(vertexArrays.size()), vertexArrays.data());
    if (!vertexBuffers.empty())
        glDeleteBuffers(static_cast<GLsizei>(vertexBuffers.size()), vertexBuffers.data());
    // GL may hand a deleted name out again, so caches that still hold it are cleared.
    if (boundTexture == texture)
        boundTexture = 0;
    if (std::find(vertexArrays.begin(), vertexArrays.end(), boundVertexArray) != vertexArrays.end())
        boundVertexArray = 0;
    // Nothing may go on drawing with the deleted texture: the sprite batch
    // and the cached texts that use it are dropped.
    if (batchTexture == texture)
        clearBatch();
    for (auto it = textBatches.begin(); it != textBatches.end();) {
        const std::vector<TextRun>& runs = it->second.runs;
        const bool usesTexture =
            std::any_of(runs.begin(), runs.end(),
                        [texture](const TextRun& run) { return run.texture == texture; });
        if (usesTexture) {
            deleteTextBatch(it->second);
            it = textBatches.erase(it);
        } else {
            ++it;
        }
    }
}

const ImageInfo* GLESDrawer::getImageInfo(const std::wstring& name) {
    auto it = images.find(name);
    // The pointer stays valid until that image is released.
    return it == images.end() ? nullptr : &it->second;
}

// ---------------------------------------------------------------------------
// Drawing

bool GLESDrawer::drawImageQuad(const ImageInfo& image, const Colour& colour, float alpha) {
    // Returns false when queued, leaving the model uniform untouched, and true when drawn now with
    // the uniform set to the caller's transform.
    if (queueImageQuad(image, colour, alpha))
        return false;
    flushQueue();
    sendModelview();
    bindTexture(image.texture);
    bindVertexArray(image.vertexArray);
    setColourUniform(colour, alpha);
    glDrawArrays(GL_TRIANGLE_STRIP, image.firstVertex, 4);
    return true;
}

bool GLESDrawer::queueImageQuad(const ImageInfo& image, const Colour& colour, float alpha) {
    if (!shortcuts || !quadQueue.usable() || defaultShader == nullptr ||
        currentShader != defaultShader || defaultShader->program == 0)
        return false;
    // The queue holds one texture, so a quad with another one draws what is queued first.
    if (!quadQueue.empty() && quadQueue.texture() != image.texture)
        flushQueue();
    // The built-in program multiplies by the texel when tbkTextureExists is
    // 1, which binding a texture sets; the queue's program always does.
    const bool textured = defaultTextureExists == 1.0f || image.texture != boundTexture ||
                          (!quadQueue.empty() && quadQueue.texture() == image.texture);
    // Vertex colour turned on is also left to the direct draw.
    if (!textured || defaultUseVertexColour != 0.0f)
        return false;
    const float c[4] = {colour.r * alpha, colour.g * alpha, colour.b * alpha, alpha};
    quadQueue.add(image, modelview.data(), c);
    return true;
}

void GLESDrawer::flushQueue() {
    if (quadQueue.empty())
        return;
    // Bound while the built-in program is in use, so that it records the
    // texture (and its tbkTextureExists) just as a draw of its own would.
    bindTexture(quadQueue.texture());
    // The queue's draw binds its own vertex array and program; the caches are set to what it left
    // bound, so the useProgram below switches back.
    boundVertexArray = quadQueue.draw(projection.data());
    programInUse = quadQueue.programName();
    useProgram(currentShader != nullptr ? currentShader->program : 0);
}

void GLESDrawer::setShortcuts(bool on) {
    // Flushed first, so the quads queued under the old setting are drawn.
    flushQueue();
    shortcuts = on;
}

void GLESDrawer::drawImage(const std::wstring& name, const TwoFloats& position,
                           const TwoFloats& scale, const Colour& colour, float alpha) {
    auto it = images.find(name);
    if (it == images.end())
        return;
    modelview.push();
    modelview.translate(position.x, position.y, 0.0f);
    // Skipped at scale 1, leaving the matrix as translated.
    if (scale.x != 1.0f || scale.y != 1.0f)
        modelview.scale(scale.x, scale.y, 1.0f);
    // A queued quad has taken the transform along: the uniform still holds
    // the matrix the stack returns to.
    const bool sent = drawImageQuad(it->second, colour, alpha);
    modelview.pop();
    if (sent)
        sendModelview();
}

void GLESDrawer::drawImageRotated(const std::wstring& name, const TwoFloats& position, float angle,
                                  const TwoFloats& origin, const TwoFloats& scale,
                                  const Colour& colour, float alpha) {
    auto it = images.find(name);
    if (it == images.end())
        return;
    // The origin is in unscaled image pixels: origin (16, 16) at scale 2 turns the image about the
    // point (32, 32) from position.
    const float pivotX = origin.x * scale.x;
    const float pivotY = origin.y * scale.y;
    modelview.push();
    modelview.translate(position.x, position.y, 0.0f);
    modelview.translate(pivotX, pivotY, 0.0f);
    modelview.rotate(-angle, 0.0f, 0.0f, 1.0f);
    modelview.translate(-pivotX, -pivotY, 0.0f);
    if (scale.x != 1.0f || scale.y != 1.0f)
        modelview.scale(scale.x, scale.y, 1.0f);
    // A queued quad has taken the transform along: the uniform still holds
    // the matrix the stack returns to.
    const bool sent = drawImageQuad(it->second, colour, alpha);
    modelview.pop();
    if (sent)
        sendModelview();
}

void GLESDrawer::drawSubImage(const std::wstring& name, const TwoFloats& position,
                              const TwoFloats& subOffset, const TwoFloats& subSize,
                              const TwoFloats& scale, const Colour& colour, float alpha) {
    // Flushed first: this draw never queues, and must land after what was queued.
    flushQueue();
    auto it = images.find(name);
    if (it == images.end())
        return;
    const ImageInfo& image = it->second;
    // subOffset and subSize are fractions of the image: uLeft 0.5, uSize 0.25, offset 0.5 and size
    // 0.5 give u from 0.625 to 0.75.
    const float us = image.uLeft + image.uSize * subOffset.x;
    const float ue = image.uLeft + image.uSize * (subOffset.x + subSize.x);
    const float vs = image.vTop + image.vSize * subOffset.y;
    const float ve = image.vTop + image.vSize * (subOffset.y + subSize.y);
    const float texCoords[8] = {us, vs, us, ve, ue, vs, ue, ve};

    modelview.push();
    modelview.translate(position.x, position.y, 0.0f);
    // The unit square is stretched to the sub-rectangle's size in pixels, times scale.
    modelview.scale(subSize.x * image.width * scale.x, subSize.y * image.height * scale.y, 1.0f);
    sendModelview();
    bindTexture(image.texture);
    bindVertexArray(subImageVertexArray);
    // Only the texture coordinates change; the unit square's corners stay in their static buffer.
    streamArrayBuffer(subImageTexCoordBuffer, texCoords, sizeof(texCoords));
    setColourUniform(colour, alpha);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    modelview.pop();
    sendModelview();
}

void GLESDrawer::drawTiledImage(const std::wstring& name, const TwoFloats& position,
                                const TwoFloats& size, const TwoFloats& texOffset,
                                const TwoFloats& texRepeat, const Colour& colour, float alpha) {
    flushQueue();
    auto it = images.find(name);
    if (it == images.end())
        return;
    const ImageInfo& image = it->second;
    const float u0 = texOffset.x;
    const float v0 = texOffset.y;
    const float u1 = texOffset.x + texRepeat.x;
    const float v1 = texOffset.y + texRepeat.y;
    // Used as given, in whole-texture units with GL_REPEAT: texRepeat (3, 2) tiles the texture
    // three times across and twice down the rectangle.
    const float texCoords[8] = {u0, v0, u0, v1, u1, v0, u1, v1};

    modelview.push();
    modelview.translate(position.x, position.y, 0.0f);
    modelview.scale(size.x, size.y, 1.0f);
    sendModelview();
    bindTexture(image.texture);
    bindVertexArray(subImageVertexArray);
    // Wrap modes belong to the bound texture, so they are set for this draw and set back to
    // clamping after it.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    streamArrayBuffer(subImageTexCoordBuffer, texCoords, sizeof(texCoords));
    setColourUniform(colour, alpha);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    modelview.pop();
    sendModelview();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

const ImageInfo* GLESDrawer::findLineImage(const std::wstring& lineImage) const {
    auto it = images.find(lineImage);
    // An unknown name falls back to the built-in line image.
    if (it == images.end())
        it = images.find(defaultLineName);
    return it == images.end() ? nullptr : &it->second;
}

void GLESDrawer::drawLine(const std::wstring& lineImage, const TwoFloats& from, const TwoFloats& to,
                          const Colour& colour, float alpha) {
    flushQueue();
    const ImageInfo* image = findLineImage(lineImage);
    // A zero height would divide by zero in the stretch below.
    if (image == nullptr || !(image->height > 0.0f))
        return;
    const float dx = to.x - from.x;
    const float dy = to.y - from.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    // Measured from +y towards +x: the image's height runs along the line.
    const float angle = std::atan2(dx, dy);
    const float halfWidth = image->width / 2.0f;

    bindTexture(image->texture);
    bindVertexArray(image->vertexArray);
    modelview.push();
    // The net move is to from, but the turn happens about the image's horizontal centre, so the
    // middle of the image runs from from to to.
    modelview.translate(from.x - halfWidth, from.y, 0.0f);
    modelview.translate(halfWidth, 0.0f, 0.0f);
    modelview.rotate(angle, 0.0f, 0.0f, 1.0f);
    modelview.translate(-halfWidth, 0.0f, 0.0f);
    // The image's height is stretched to the line's length: from (0, 0) to (30, 40) is 50 long, so
    // an image 10 high is scaled by 5.
    modelview.scale(1.0f, length / image->height, 1.0f);
    sendModelview();
    setColourUniform(colour, alpha);
    glDrawArrays(GL_TRIANGLE_STRIP, image->firstVertex, 4);
    modelview.pop();
    sendModelview();
}

bool GLESDrawer::bandInputsValid(const std::vector<TwoFloats>& points,
                                 const std::vector<float>& widths,
                                 const std::vector<Colour>& colours,
                                 const std::vector<float>& alphas, const wchar_t* operation) const {
    const std::size_t n = points.size();
    // Extra widths, colours or alphas are ignored; too few of any means nothing is drawn.
    if (widths.size() >= n && colours.size() >= n && alphas.size() >= n)
        return true;
    DEBUG_LOG(L"GLESDrawer: " << operation << L"(): " << n << L" points but " << widths.size()
                              << L" widths, " << colours.size() << L" colours and " << alphas.size()
                              << L" alphas; nothing drawn.");
    return false;
}

void GLESDrawer::drawConnectedLines(const std::wstring& lineImage,
                                    const std::vector<TwoFloats>& points,
                                    const std::vector<float>& widths,
                                    const std::vector<Colour>& colours,
                                    const std::vector<float>& alphas) {
    flushQueue();
    const std::size_t n = points.size();
    // A band needs at least one segment.
    if (n < 2)
        return;
    if (!bandInputsValid(points, widths, colours, alphas, L"drawConnectedLines"))
        return;
    const ImageInfo* image = findLineImage(lineImage);
    if (image == nullptr)
        return;
    bindTexture(image->texture);
    bindVertexArray(lineVertexArray);

    // The scratch only grows: after a 100-point band it keeps room for 100 points.
    if (lineVertices.size() < 12 * n)
        lineVertices.resize(12 * n, 0.0f);
    if (lineTexCoords.size() < 4 * n)
        lineTexCoords.resize(4 * n, 0.0f);

    const float inset = bandInset(*image);
    const float uLeft = image->uLeft;
    const float uRight = image->uLeft + image->uSize;
    for (std::size_t k = 0; k < n; ++k) {
        // v alternates between the inset top and the inset bottom from point to point, so the line
        // image runs top to bottom along one segment and back along the next.
        const float v = (k % 2 == 0) ? image->vTop + inset : image->vTop + image->vSize - inset;
        float* coords = &lineTexCoords[4 * k];
        coords[0] = uLeft;
        coords[1] = v;
        coords[2] = uRight;
        coords[3] = v;
    }
    // Only the band's own 2n vertices are sent, however far the scratch has grown.
    streamArrayBuffer(lineTexCoordBuffer, lineTexCoords.data(), 4 * n * sizeof(float));

    TwoFloats normal;
    for (std::size_t k = 0; k < n; ++k) {
        // Each point's pair leaves along the segment that starts there; the
        // last point's along the segment that reaches it.
        if (k + 1 < n)
            normal = bandNormal(points[k], points[k + 1]);
        // The pair sits at widths[k] times the normal on either side of the point.
        const TwoFloats offset = normal * widths[k];
        const TwoFloats a = points[k] - offset;
        const TwoFloats b = points[k] + offset;
        const float alphaK = alphas[k];
        const float c[4] = {colours[k].r * alphaK, colours[k].g * alphaK, colours[k].b * alphaK,
                            alphaK};
        // 12 floats per point: A (x, y, r, g, b, a) and then B, so the strip runs A0 B0 A1 B1 and
        // so on.
        float* vertex = &lineVertices[12 * k];
        vertex[0] = a.x;
        vertex[1] = a.y;
        std::copy(c, c + 4, vertex + 2);
        vertex[6] = b.x;
        vertex[7] = b.y;
        std::copy(c, c + 4, vertex + 8);
    }
    streamArrayBuffer(lineVertexBuffer, lineVertices.data(), 12 * n * sizeof(float));

    // Vertex colours are used only for this draw, then set back to the uniform colour that other
    // draws expect.
    setUseVertexColour(1.0f);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, static_cast<GLsizei>(2 * n));
    setUseVertexColour(0.0f);
}

void GLESDrawer::fillRect(const TwoFloats& position, const TwoFloats& size, const Colour& colour,
                          float alpha) {
    flushQueue();
    // Bound to 0 directly and the cache cleared with it, so the next textured draw binds again and
    // sets tbkTextureExists.
    glBindTexture(GL_TEXTURE_2D, 0);
    boundTexture = 0;
    modelview.push();
    modelview.translate(position.x, position.y, 0.0f);
    modelview.scale(size.x, size.y, 1.0f);
    sendModelview();
    setTextureExists(0.0f);
    setUseVertexColour(0.0f);
    setColourUniform(colour, alpha);
    bindVertexArray(rectVertexArray);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    // Back to 1, the value the quad queue and the batch check for in defaultTextureExists.
    setTextureExists(1.0f);
    modelview.pop();
    sendModelview();
}

void GLESDrawer::fillGradientRect(const TwoFloats& position, const TwoFloats& size,
                                  const Colour& topColour, const Colour& bottomColour,
                                  float topAlpha, float bottomAlpha) {
    flushQueue();
    const float top[4] = {topColour.r * topAlpha, topColour.g * topAlpha, topColour.b * topAlpha,
                          topAlpha};
    const float bottom[4] = {bottomColour.r * bottomAlpha, bottomColour.g * bottomAlpha,
                             bottomColour.b * bottomAlpha, bottomAlpha};
    float colours[16];
    // Corners 0 and 2 are the top edge, and corners 1 and 3 the bottom, in the unit square's strip
    // order.
    for (int corner = 0; corner < 4; ++corner)
        std::copy(corner % 2 == 0 ? top : bottom, (corner % 2 == 0 ? top : bottom) + 4,
                  colours + corner * 4);

    modelview.push();
    modelview.translate(position.x, position.y, 0.0f);
    modelview.scale(size.x, size.y, 1.0f);
    sendModelview();
    setTextureExists(0.0f);
    setUseVertexColour(1.0f);
    // The rectangle array reads its colours from this buffer, which stays filled with the gradient
    // after the draw.
    streamArrayBuffer(rectColourBuffer, colours, sizeof(colours));
    bindVertexArray(rectVertexArray);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    setUseVertexColour(0.0f);
    setTextureExists(1.0f);
    modelview.pop();
    sendModelview();
}

// ---------------------------------------------------------------------------
// Sprite batch

void GLESDrawer::appendBatchQuad(const ImageInfo& image, const TwoFloats corners[4],
                                 const Colour& colour, float alpha) {
    // The batch draws with one texture, the first item's.
    if (batchVertices.empty())
        batchTexture = image.texture;
    const float c[4] = {colour.r * alpha, colour.g * alpha, colour.b * alpha, alpha};
    const float uL = image.uLeft;
    const float uR = image.uLeft + image.uSize;
    const float vT = image.vTop;
    const float vB = image.vTop + image.vSize;
    // In the one strip, the item's corners a, b, c, d (each end repeated)
    // make the triangles (b, a, c) and (b, c, d), the vertices in that order.
    const std::uint32_t a = static_cast<std::uint32_t>(batchVertices.size() / 8);
    appendVertex(batchVertices, corners[0], uL, vT, c);
    appendVertex(batchVertices, corners[1], uL, vB, c);
    appendVertex(batchVertices, corners[2], uR, vT, c);
    appendVertex(batchVertices, corners[3], uR, vB, c);
    const std::uint32_t triangles[6] = {a + 1, a, a + 2, a + 1, a + 2, a + 3};
    batchIndices.insert(batchIndices.end(), triangles, triangles + 6);
    // Counted for getBatchTriangleCount.
    batchTriangleCount += 2;
    batchDirty = true;
}

void GLESDrawer::batchImage(const std::wstring& name, const TwoFloats& position,
                            const TwoFloats& scale, const Colour& colour, float alpha) {
    auto it = images.find(name);
    if (it == images.end())
        return;
    const ImageInfo& image = it->second;
    // An image 32x16 at (100, 50) with scale 2 covers x from 100 to 164 and y from 50 to 82.
    const float right = position.x + image.width * scale.x;
    const float bottom = position.y + image.height * scale.y;
    const TwoFloats corners[4] = {position, TwoFloats(position.x, bottom),
                                  TwoFloats(right, position.y), TwoFloats(right, bottom)};
    appendBatchQuad(image, corners, colour, alpha);
}

void GLESDrawer::batchImageQuad(const std::wstring& name, const TwoFloats corners[4],
                                const Colour& colour, float alpha) {
    auto it = images.find(name);
    if (it == images.end())
        return;
    // The corners go in strip order: top-left, bottom-left, top-right, bottom-right.
    appendBatchQuad(it->second, corners, colour, alpha);
}

void GLESDrawer::batchConnectedLines(const std::wstring& lineImage,
                                     const std::vector<TwoFloats>& points,
                                     const std::vector<float>& widths,
                                     const std::vector<Colour>& colours,
                                     const std::vector<float>& alphas) {
    const std::size_t n = points.size();
    if (n < 2)
        return;
    // Unlike drawConnectedLines, there is no fallback to the built-in line image.
    auto it = images.find(lineImage);
    if (it == images.end())
        return;
    if (!bandInputsValid(points, widths, colours, alphas, L"batchConnectedLines"))
        return;
    const ImageInfo& image = it->second;
    if (batchVertices.empty())
        batchTexture = image.texture;
    const float inset = bandInset(image);
    const float uL = image.uLeft;
    const float uR = image.uLeft + image.uSize;
    // Set so that drawBatch does not take the flat path for this batch.
    batchHasBands = true;
    // In the one strip (A0 A0 B0 A1 B1 ... B(n-1) B(n-1)) segment k makes
    // the triangles (Bk, Ak, Ak+1) and (Bk, Ak+1, Bk+1).
    const std::uint32_t first = static_cast<std::uint32_t>(batchVertices.size() / 8);
    TwoFloats normal;
    for (std::size_t k = 0; k < n; ++k) {
        if (k + 1 < n)
            normal = bandNormal(points[k], points[k + 1]);
        const TwoFloats offset = normal * widths[k];
        const TwoFloats a = points[k] - offset;
        const TwoFloats b = points[k] + offset;
        const float t = (k % 2 == 0) ? image.vTop + inset : image.vTop + image.vSize - inset;
        const float c[4] = {colours[k].r * alphas[k], colours[k].g * alphas[k],
                            colours[k].b * alphas[k], alphas[k]};
        appendVertex(batchVertices, a, uL, t, c);
        appendVertex(batchVertices, b, uR, t, c);
        if (k + 1 < n) {
            const std::uint32_t ak = first + 2 * static_cast<std::uint32_t>(k);
            const std::uint32_t triangles[6] = {ak + 1, ak, ak + 2, ak + 1, ak + 2, ak + 3};
            batchIndices.insert(batchIndices.end(), triangles, triangles + 6);
        }
        batchTriangleCount += 2;
    }
    batchDirty = true;
}

void GLESDrawer::drawBatch() {
    flushQueue();
    if (batchVertices.empty())
        return;
    bindVertexArray(batchVertexArray);
    bindTexture(batchTexture);
    // Checked after bindTexture, which may just have set tbkTextureExists to 1.
    const bool shortcut = batchShortcutApplies();
    bool flat = false;
    if (shortcut && !batchHasBands && batchPrograms.flatUsable()) {
        // The baked upload is reused only if nothing was added since and the colour is the one
        // baked in; otherwise the vertices are baked again with the current colour.
        flat = !batchDirty && batchUpload == BatchUpload::Baked &&
               std::memcmp(bakedColour, defaultColour, sizeof(bakedColour)) == 0;
        if (!flat && BatchPrograms::bake(batchVertices, defaultColour, bakedVertices)) {
            uploadBatch(bakedVertices);
            batchUpload = BatchUpload::Baked;
            std::memcpy(bakedColour, defaultColour, sizeof(bakedColour));
            flat = true;
        }
    }
    // The plain vertices are uploaded when they have changed, or when the buffer still holds a
    // baked copy.
    if (!flat && (batchDirty || batchUpload != BatchUpload::Plain)) {
        uploadBatch(batchVertices);
        batchUpload = BatchUpload::Plain;
    }
    const GLsizei indexCount = static_cast<GLsizei>(batchIndices.size());
    if (shortcut) {
        batchPrograms.draw(flat, projection.data(), modelview.data(), defaultColour, indexCount);
        // The batch programs left their own program in use; ~0u stands for an unknown program, so
        // useProgram calls glUseProgram.
        programInUse = ~0u;
        useProgram(currentShader != nullptr ? currentShader->program : 0);
        return;
    }
    setUseVertexColour(1.0f);
    // The batch stays after drawing, so it can be drawn again each frame until clearBatch.
    glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT, nullptr);
    setUseVertexColour(0.0f);
}

void GLESDrawer::uploadBatch(const std::vector<float>& vertices) {
    // The array-buffer binding is not part of a vertex array, but the element binding is:
    // drawBatch binds the batch array before calling this.
    streamArrayBuffer(batchVertexBuffer, vertices.data(), vertices.size() * sizeof(float));
    // The index buffer belongs to the bound vertex array.
    const GLsizeiptr indexBytes =
        static_cast<GLsizeiptr>(batchIndices.size() * sizeof(std::uint32_t));
    // Orphaned, then filled, as streamArrayBuffer does for the vertices.
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, indexBytes, nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, indexBytes, batchIndices.data());
    batchDirty = false;
}

bool GLESDrawer::batchShortcutApplies() const {
    // The built-in program would draw the batch with tbkUseVertexColour 1;
    // with tbkTextureExists 1 as well its colours are the batch programs'.
    return shortcuts && batchPrograms.usable() && defaultShader != nullptr &&
           currentShader == defaultShader && defaultShader->program != 0 &&
           defaultTextureExists == 1.0f;
}

void GLESDrawer::clearBatch() {
    batchVertices.clear();
    batchHasBands = false;
    batchIndices.clear();
    batchTriangleCount = 0;
    batchDirty = true;
    batchTexture = 0;
}

int GLESDrawer::getBatchTriangleCount() {
    return batchTriangleCount;
}

// ---------------------------------------------------------------------------
// Fonts and text

void GLESDrawer::loadFont(const std::wstring& fontFileName, float size,
                          const std::wstring& fontName) {
    // The callback uploads each atlas picture, with its regions as images, and returns the
    // texture, or 0 on failure.
    DrawerShared::loadFont(
        L"GLESDrawer", fonts, fontAtlasCreator, fontFileName, size, fontName,
        [this](unsigned char* pixels, int width, int height, const TextureAtlas* atlas) {
            return loadAtlasTexture(pixels, width, height, atlas);
        });
}

void GLESDrawer::releaseFont(const std::wstring& fontName) {
    flushQueue();
    // Each of the font's textures is released together with every image and cached text that uses
    // it.
    DrawerShared::releaseFont(L"GLESDrawer", fonts, fontName,
                              [this](std::uint32_t texture) { releaseTexture(texture); });
}

GlyphMap::iterator GLESDrawer::onMissingGlyph(wchar_t codeUnit, GlyphMap& glyphs,
                                              const std::wstring& fontName) {
    // Flushed first: adding a glyph may start a new atlas picture and changes texture bindings
    // behind the queued quads.
    flushQueue();
    ImageInfo image;
    const AtlasRegion* region = DrawerShared::loadMissingGlyph(
        L"GLESDrawer", fonts, codeUnit, glyphs, fontName, linearFiltering, &image);
    if (region == nullptr)
        return glyphs.end();
    // The glyph's upload changed the texture binding behind the cache.
    boundTexture = 0;
    // Each new glyph gets a vertex array and buffer of its own, since the atlas's shared buffer
    // was sized when the atlas was loaded.
    if (images.find(region->name) == images.end()) {
        std::vector<float> vertices;
        appendImageQuad(vertices, image.width, image.height, image.uLeft, image.vTop, image.uSize,
                        image.vSize);
        makeQuadArray(vertices, GL_DYNAMIC_DRAW, &image.vertexArray, &image.vertexBuffer);
        images.emplace(region->name, image);
    }
    // Points to the glyph just added.
    return glyphs.find(codeUnit);
}

void GLESDrawer::drawText(const std::wstring& text, const std::wstring& fontName,
                          const TwoFloats& position, float maxWidth, int alignment, float scale,
                          const Colour& colour, float alpha) {
    auto fontIt = fonts.find(fontName);
    if (fontIt == fonts.end())
        return;
    // Laid out again on every call into the shared textLayout, and each glyph is drawn through
    // drawImage, so glyphs may go through the quad queue.
    textLayout.layout(text, fontIt->second.glyphs, maxWidth, scale, alignment, fontName, this);
    const TwoFloats glyphScale(scale, scale);
    for (const GlyphPlacement& placement : textLayout.placements)
        drawImage(placement.imageName,
                  TwoFloats(position.x + placement.x, position.y + placement.y), glyphScale, colour,
                  alpha);
}

void GLESDrawer::drawTextCached(const std::wstring& text, const std::wstring& fontName,
                                TextLayout& layout, const TwoFloats& position, float maxWidth,
                                int alignment, float scale, const Colour& colour, float alpha) {
    flushQueue();
    auto fontIt = fonts.find(fontName);
    if (fontIt == fonts.end())
        return;
    // Batches are keyed by the layout's address, so one TextLayout object keeps one cached batch.
    auto batchIt = textBatches.find(&layout);
    // Empty placements mean the layout has not been laid out, so it is laid out and its batch
    // rebuilt; a laid-out layout whose batch was dropped only gets the batch rebuilt.
    if (layout.placements.empty()) {
        // Laid out at scale 1 and scaled about the position when drawn: the
        // wrap width and the line spacing are taken back by the scale, so
        // the glyphs land where drawText puts them.
        const float lineSpacing = layout.lineSpacing;
        float layoutWidth = maxWidth;
        // maxWidth 400 at scale 2 lays out at width 200, and drawing at scale 2 wraps at 400 on
        // screen; the line spacing is halved the same way.
        if (scale > 0.0f && scale != 1.0f) {
            layoutWidth = maxWidth / scale;
            layout.lineSpacing = lineSpacing / scale;
        }
        layout.layout(text, fontIt->second.glyphs, layoutWidth, 1.0f, alignment, fontName, this);
        // The caller's spacing is put back.
        layout.lineSpacing = lineSpacing;
        buildTextBatch(layout);
        batchIt = textBatches.find(&layout);
    } else if (batchIt == textBatches.end()) {
        buildTextBatch(layout);
        batchIt = textBatches.find(&layout);
    }
    if (batchIt != textBatches.end())
        drawTextBatch(batchIt->second, position, scale, colour, alpha);
}

void GLESDrawer::deleteTextBatch(TextBatch& batch) {
    if (batch.vertexArray != 0) {
        if (boundVertexArray == batch.vertexArray)
            boundVertexArray = 0;
        glDeleteVertexArrays(1, &batch.vertexArray);
    }
    if (batch.vertexBuffer != 0)
        glDeleteBuffers(1, &batch.vertexBuffer);
    // Zeroed so that a second call deletes nothing.
    batch.vertexArray = 0;
    batch.vertexBuffer = 0;
}

void GLESDrawer::buildTextBatch(TextLayout& layout) {
    struct Glyph {
        std::uint32_t texture;
        const ImageInfo* image;
        const GlyphPlacement* placement;
    };
    // Placements whose image is missing are left out.
    std::vector<Glyph> glyphs;
    glyphs.reserve(layout.placements.size());
    for (const GlyphPlacement& placement : layout.placements) {
        auto it = images.find(placement.imageName);
        if (it != images.end())
            glyphs.push_back(Glyph{it->second.texture, &it->second, &placement});
    }
    // One run per texture, ascending, the placement order kept within.
    std::stable_sort(glyphs.begin(), glyphs.end(),
                     [](const Glyph& a, const Glyph& b) { return a.texture < b.texture; });

    // The old entry is removed first, because emplace would keep it.
    auto old = textBatches.find(&layout);
    if (old != textBatches.end()) {
        deleteTextBatch(old->second);
        textBatches.erase(old);
    }
    TextBatch& batch = textBatches.emplace(&layout, TextBatch()).first->second;

    textVertices.clear();
    auto vertex = [this](float x, float y, float u, float v) {
        textVertices.push_back(x);
        textVertices.push_back(y);
        textVertices.push_back(u);
        textVertices.push_back(v);
    };
    for (const Glyph& glyph : glyphs) {
        if (batch.runs.empty() || batch.runs.back().texture != glyph.texture) {
            TextRun run;
            run.texture = glyph.texture;
            // Four floats per vertex, so this counts vertices.
            run.firstVertex = static_cast<int>(textVertices.size() / 4);
            batch.runs.push_back(run);
        }
        const ImageInfo& image = *glyph.image;
        const float left = glyph.placement->x;
        const float top = glyph.placement->y;
        const float right = left + image.width;
        const float bottom = top + image.height;
        const float uL = image.uLeft;
        const float uR = image.uLeft + image.uSize;
        const float vT = image.vTop;
        const float vB = image.vTop + image.vSize;
        // First and last corner twice: the glyphs of a run share one strip.
        vertex(left, top, uL, vT);
        vertex(left, top, uL, vT);
        vertex(left, bottom, uL, vB);
        vertex(right, top, uR, vT);
        vertex(right, bottom, uR, vB);
        vertex(right, bottom, uR, vB);
        // Six vertices per glyph: a run of two glyphs draws 12, and the repeated corners make
        // empty triangles between the quads.
        batch.runs.back().vertexCount += 6;
    }
    // With no glyph found, the batch keeps no runs and no arrays; drawTextBatch returns at once
    // for it, and it ages out like any other.
    if (textVertices.empty())
        return;

    // Positions are in pixels from the layout's origin; drawTextBatch moves and scales them.
    makeQuadArray(textVertices, GL_STATIC_DRAW, &batch.vertexArray, &batch.vertexBuffer);
}

void GLESDrawer::drawTextBatch(TextBatch& batch, const TwoFloats& position, float scale,
                               const Colour& colour, float alpha) {
    // Reset even when the batch is empty, which keeps the entry from ageing out while it is in
    // use.
    batch.age = 0;
    if (batch.runs.empty())
        return;
    modelview.push();
    modelview.translate(position.x, position.y, 0.0f);
    if (scale != 1.0f)
        modelview.scale(scale, scale, 1.0f);
    sendModelview();
    bindVertexArray(batch.vertexArray);
    // One colour for the whole text; each run binds its texture, which sets tbkTextureExists when
    // the texture changes.
    setColourUniform(colour, alpha);
    for (const TextRun& run : batch.runs) {
        bindTexture(run.texture);
        glDrawArrays(GL_TRIANGLE_STRIP, run.firstVertex, run.vertexCount);
    }
    modelview.pop();
    sendModelview();
}
