#pragma once

#include "drawing/BatchPrograms.h"
#include "drawing/Drawer.h"
#include "drawing/DrawerShared.h"
#include "drawing/FontAtlas.h"
#include "drawing/FontRecord.h"
#include "drawing/MatrixStack.h"
#include "drawing/QuadQueue.h"
#include "drawing/TextLayout.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// A shader program with the locations of its interface uniforms (-1 where
// the program lacks one) and the float uniforms added by name.
struct ShaderInfo {
    std::uint32_t program = 0;
    int projectionLocation = -1;
    int modelviewLocation = -1;
    int colourLocation = -1;
    int baseTextureLocation = -1;
    int textureExistsLocation = -1;
    int useVertexColourLocation = -1;
    std::map<std::wstring, int> uniforms;
};

// The glyphs of one atlas picture in a text batch, drawn as one strip.
struct TextRun {
    std::uint32_t texture = 0;
    int firstVertex = 0;
    int vertexCount = 0;
};

// The cached drawing of one laid-out text: every glyph quad in one buffer.
struct TextBatch {
    std::uint32_t vertexArray = 0;
    std::uint32_t vertexBuffer = 0;
    // Frames since it was last drawn.
    int age = 0;
    // One run per texture, in ascending order of the texture names.
    std::vector<TextRun> runs;
};

// The drawer on GLSL 1.50 shader programs, vertex buffers and vertex array
// objects. Every image has its own quad uploaded once; a draw changes the
// modelview and colour uniforms and binds only what differs from what it
// bound last. With the built-in program current, image draws of one texture
// are gathered and issued as one draw, and the sprite batch is drawn by a
// program of its own; both give the built-in program's pixels exactly.
// Makes no OpenGL call before initialise or in its destructor: the OpenGL
// objects go with the context.
class GLESDrawer : public Drawer, public TextLayout::MissingGlyphCallback {
public:
    GLESDrawer();
    ~GLESDrawer() override;
    GLESDrawer(const GLESDrawer&) = delete;
    GLESDrawer& operator=(const GLESDrawer&) = delete;

    // Whether the current context offers OpenGL 2.0, vertex array objects
    // and GLSL 1.50, which the built-in program is written in.
    static bool isSupported();

    void initialise(int windowWidth, int windowHeight, const AppSettings& settings) override;
    void reservedHook(std::uint32_t value) override;

    void loadSingleImage(unsigned char* pixels, int width, int height,
                         const std::wstring& name) override;
    void loadTextureAtlas(unsigned char* pixels, int width, int height,
                          TextureAtlas* atlas) override;
    void releaseImage(const std::wstring& name) override;
    bool loadShader(const std::wstring& vertexSource, const std::wstring& fragmentSource,
                    const std::wstring& name) override;
    void addUniform(const std::wstring& uniformName) override;
    void releaseShader(const std::wstring& name) override;
    void loadFont(const std::wstring& fontFileName, float size,
                  const std::wstring& fontName) override;
    void releaseFont(const std::wstring& fontName) override;

    void beginFrame() override;
    void endFrame() override;
    void setClearEachFrame(bool clear) override;
    void readScreen(std::vector<unsigned char>& rgb) override;

    void setShader(const std::wstring& name) override;
    void setUniform(const std::wstring& uniformName, float value) override;
    void setBlendMode(int mode) override;
    void addCustomBlendMode(int id, BlendMode* mode) override;

    void drawImage(const std::wstring& name, const TwoFloats& position, const TwoFloats& scale,
                   const Colour& colour, float alpha) override;
    void drawImageRotated(const std::wstring& name, const TwoFloats& position, float angle,
                          const TwoFloats& origin, const TwoFloats& scale, const Colour& colour,
                          float alpha) override;
    void drawSubImage(const std::wstring& name, const TwoFloats& position,
                      const TwoFloats& subOffset, const TwoFloats& subSize, const TwoFloats& scale,
                      const Colour& colour, float alpha) override;
    void drawTiledImage(const std::wstring& name, const TwoFloats& position, const TwoFloats& size,
                        const TwoFloats& texOffset, const TwoFloats& texRepeat,
                        const Colour& colour, float alpha) override;
    void drawTextCached(const std::wstring& text, const std::wstring& fontName, TextLayout& layout,
                        const TwoFloats& position, float maxWidth, int alignment, float scale,
                        const Colour& colour, float alpha) override;
    void drawText(const std::wstring& text, const std::wstring& fontName, const TwoFloats& position,
                  float maxWidth, int alignment, float scale, const Colour& colour,
                  float alpha) override;
    void drawLine(const std::wstring& lineImage, const TwoFloats& from, const TwoFloats& to,
                  const Colour& colour, float alpha) override;
    void drawConnectedLines(const std::wstring& lineImage, const std::vector<TwoFloats>& points,
                            const std::vector<float>& widths, const std::vector<Colour>& colours,
                            const std::vector<float>& alphas) override;
    void fillRect(const TwoFloats& position, const TwoFloats& size, const Colour& colour,
                  float alpha) override;
    void fillGradientRect(const TwoFloats& position, const TwoFloats& size, const Colour& topColour,
                          const Colour& bottomColour, float topAlpha, float bottomAlpha) override;

    void batchImage(const std::wstring& name, const TwoFloats& position, const TwoFloats& scale,
                    const Colour& colour, float alpha) override;
    void batchConnectedLines(const std::wstring& lineImage, const std::vector<TwoFloats>& points,
                             const std::vector<float>& widths, const std::vector<Colour>& colours,
                             const std::vector<float>& alphas) override;
    void batchImageQuad(const std::wstring& name, const TwoFloats corners[4], const Colour& colour,
                        float alpha) override;
    void drawBatch() override;
    void clearBatch() override;
    int getBatchTriangleCount() override;

    void translate(const TwoFloats& offset) override;
    void scale(const TwoFloats& factors) override;
    void rotate(float angle, const TwoFloats& centre) override;

    void setSubViewport(const TwoFloats& position, const TwoFloats& size) override;
    void resetViewport() override;
    void beginFrameBuffer() override;
    void endFrameBuffer() override;
    std::wstring getFrameBufferImageName() override;

    bool canSupport(int feature) override;
    const TwoFloats& getDrawingAreaSize() override;
    const TwoFloats& getWindowSize() override;
    const ImageInfo* getImageInfo(const std::wstring& name) override;

    GlyphMap::iterator onMissingGlyph(wchar_t codeUnit, GlyphMap& glyphs,
                                      const std::wstring& fontName) override;

    // Writes an object's info log to the debug log.
    void printInfoLog(std::uint32_t object, bool isProgram);

    // Whether draws with the built-in program may take its shortcuts: a run
    // of image draws of one texture issued as one draw, and the batch drawn
    // by a program that computes only what the built-in one computes for it.
    // On by default; the picture is the same either way, which is what
    // switching them off is for.
    void setShortcuts(bool on);

    // The built-in program's sources, loaded as "-default-shader-".
    static const std::wstring defaultVertexSource;
    static const std::wstring defaultFragmentSource;

private:
    static bool initialiseGlew();

    void buildRectVertexArray();
    void buildSubImageVertexArray();
    void buildLineVertexArray();
    void buildBatchVertexArray();
    void buildFrameBufferImage();

    // The texture of an atlas picture with one image per region whose name
    // is still free; 0 when nothing was made. Takes the pixels.
    std::uint32_t loadAtlasTexture(unsigned char* pixels, int width, int height,
                                   const TextureAtlas* atlas);
    // Makes a texture of a width x height RGBA buffer and frees the buffer.
    std::uint32_t makeTexture(unsigned char* pixels, int width, int height);
    // A static vertex buffer of (x, y, u, v) quads and a vertex array over it.
    void makeQuadArray(const std::vector<float>& vertices, unsigned usage,
                       std::uint32_t* vertexArray, std::uint32_t* vertexBuffer);
    // Deletes a texture with every image on it and whatever still draws it.
    void releaseTexture(std::uint32_t texture);
    void deleteTextBatch(TextBatch& batch);

    void buildTextBatch(TextLayout& layout);
    void drawTextBatch(TextBatch& batch, const TwoFloats& position, float scale,
                       const Colour& colour, float alpha);

    // The image draw of drawImage and drawImageRotated, the modelview
    // already pushed and transformed: queued when it can be, else drawn
    // (true), with the transform sent.
    bool drawImageQuad(const ImageInfo& image, const Colour& colour, float alpha);
    // Queues the quad when the built-in program is current and would draw
    // it textured in one colour; false when it must be drawn at once.
    bool queueImageQuad(const ImageInfo& image, const Colour& colour, float alpha);
    // Draws what the queue holds; every operation that draws otherwise, or
    // changes what a queued quad would look like, calls it first.
    void flushQueue();
    // Whether the batch may be drawn by its own program: the built-in
    // program is current and would draw it textured.
    bool batchShortcutApplies() const;
    // Fills the batch's buffers with the vertices and batchIndices.
    void uploadBatch(const std::vector<float>& vertices);
    void useProgram(std::uint32_t program);
    // Clears the window's depth when this frame's beginFrame left it out.
    void clearSkippedDepth();
    void appendBatchQuad(const ImageInfo& image, const TwoFloats corners[4], const Colour& colour,
                         float alpha);
    const ImageInfo* findLineImage(const std::wstring& lineImage) const;
    bool bandInputsValid(const std::vector<TwoFloats>& points, const std::vector<float>& widths,
                         const std::vector<Colour>& colours, const std::vector<float>& alphas,
                         const wchar_t* operation) const;

    void bindTexture(std::uint32_t texture);
    void bindVertexArray(std::uint32_t vertexArray);
    void sendMatrix(int location, const MatrixStack& matrix) const;
    void sendProjection() const;
    void sendModelview() const;
    void setColourUniform(const Colour& colour, float alpha);
    void setTextureExists(float value);
    void setUseVertexColour(float value);
    void selectCurrentShader();

    TwoFloats drawingAreaSize;
    TwoFloats windowSize;
    DrawerShared::Viewport viewport;
    std::map<std::wstring, ImageInfo> images;
    std::map<std::wstring, ShaderInfo> shaders;
    std::map<std::wstring, FontRecord> fonts;
    MatrixStack projection;
    MatrixStack modelview;
    int positionAttribute = 0;
    int colourAttribute = 2;
    int texCoordAttribute = 1;

    std::uint32_t subImageVertexArray = 0;
    std::uint32_t subImageTexCoordBuffer = 0;
    std::uint32_t lineVertexArray = 0;
    std::uint32_t lineVertexBuffer = 0;
    std::uint32_t lineTexCoordBuffer = 0;
    std::vector<float> lineTexCoords;
    std::vector<float> lineVertices;
    std::uint32_t rectVertexArray = 0;
    std::uint32_t rectColourBuffer = 0;

    TextLayout textLayout;
    std::map<const TextLayout*, TextBatch> textBatches;

    // Four vertices an image or quad and two a band point; the triangles
    // are those the one strip of the items (each begun and ended with a
    // repeated vertex) would make, listed in batchIndices without the
    // degenerate ones.
    std::vector<float> batchVertices;
    std::vector<std::uint32_t> batchIndices;
    std::uint32_t batchVertexArray = 0;
    std::uint32_t batchVertexBuffer = 0;
    std::uint32_t batchIndexBuffer = 0;
    bool batchDirty = true;
    int batchTriangleCount = 0;
    // The texture of the batch's first item, which the batch is drawn with.
    std::uint32_t batchTexture = 0;

    std::uint32_t frameBuffer = 0;
    std::uint32_t boundTexture = 0;
    std::uint32_t boundVertexArray = 0;
    std::wstring currentShaderName;
    // The record named currentShaderName, or null: map nodes stay put, so
    // the draws need no lookup by name.
    ShaderInfo* currentShader = nullptr;
    FontAtlas::Creator* fontAtlasCreator = nullptr;
    std::map<int, BlendMode*> customBlendModes;
    bool linearFiltering = true;
    bool clearEachFrame = true;
    // Scratch of the text batch builder, kept for its storage.
    std::vector<float> textVertices;

    // The built-in program's record, and the values its tbkTextureExists,
    // tbkUseVertexColour and tbkColour hold, which decide what the
    // shortcuts may do and what they must compute.
    ShaderInfo* defaultShader = nullptr;
    float defaultTextureExists = 0.0f;
    float defaultUseVertexColour = 0.0f;
    float defaultColour[4] = {};
    bool shortcuts = true;
    QuadQueue quadQueue;
    BatchPrograms batchPrograms;
    // What the batch's buffer holds: nothing yet, the vertices as they are,
    // or with the colours worked out for tbkColour bakedColour.
    enum class BatchUpload { None, Plain, Baked };
    BatchUpload batchUpload = BatchUpload::None;
    float bakedColour[4] = {};
    std::vector<float> bakedVertices;
    bool batchHasBands = false;
    // The program in use, as far as the drawer knows; outside the
    // shortcuts' own draws it is the current shader's.
    std::uint32_t programInUse = 0;
    // Whether the window's depth buffer has been cleared, whether this
    // frame left that clear out, whether a custom blend mode has ever been
    // applied, and whether draws go into the frame buffer.
    bool windowDepthCleared = false;
    bool depthClearSkipped = false;
    bool customBlendApplied = false;
    bool insideFrameBuffer = false;
};
