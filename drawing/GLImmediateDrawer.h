#pragma once

#include "drawing/Drawer.h"
#include "drawing/DrawerShared.h"
#include "drawing/FontAtlas.h"
#include "drawing/FontRecord.h"
#include "drawing/TextLayout.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// One optional shader program of the fixed-function drawer. The empty name
// stands for no program at all: the fixed-function pipeline.
struct ImmediateShaderInfo {
    std::uint32_t program = 0;
    // Location of the sampler uniform "base", -1 when the program lacks it.
    int baseLocation = -1;
    std::map<std::wstring, int> uniforms;
};

// The drawer for machines without what the shader drawer needs: OpenGL 1.1
// immediate mode with the OpenGL matrix stack, a gluOrtho2D projection, ARB
// multitexture, EXT frame-buffer objects for the frame-buffer image and
// optional OpenGL 2.0 shader programs. Every image, glyph, line and band
// segment is one quad; the only saving is that consecutive draws from one
// texture bind it once. It has no sprite batch: the batch operations draw
// at once. Makes no OpenGL call before initialise or in its destructor: the
// OpenGL objects go with the context.
class GLImmediateDrawer : public Drawer, public TextLayout::MissingGlyphCallback {
public:
    GLImmediateDrawer();
    ~GLImmediateDrawer() override;
    GLImmediateDrawer(const GLImmediateDrawer&) = delete;
    GLImmediateDrawer& operator=(const GLImmediateDrawer&) = delete;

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

    // Writes a shader's or a program's info log to the debug log.
    void printInfoLog(std::uint32_t object, bool isProgram);

private:
    // Which entry points beyond OpenGL 1.1 GLEW resolved on this context.
    void readCapabilities();
    void buildFrameBufferImage();

    // The texture of an atlas picture, with one image per region whose name
    // is still free; 0 when nothing was made. Takes the pixels.
    std::uint32_t loadAtlasTexture(unsigned char* pixels, int width, int height,
                                   const TextureAtlas* atlas);
    // A texture of a width x height RGBA buffer; frees the buffer.
    std::uint32_t makeTexture(unsigned char* pixels, int width, int height);
    // Deletes a texture with every image on it.
    void releaseTexture(std::uint32_t texture);

    // Binds on texture unit 0 unless the texture is bound already.
    void bindTexture(std::uint32_t texture);
    // The common steps of a textured quad: bind, the shader's sampler, and
    // the colour premultiplied by alpha.
    void prepareImage(const ImageInfo& image, const Colour& colour, float alpha);
    void texCoord(float u, float v) const;
    // One textured quad, corners from the top-left round clockwise (on the
    // screen), in the current modelview.
    void emitQuad(const TwoFloats corners[4], float uLeft, float vTop, float uRight,
                  float vBottom) const;
    const ImageInfo* findLineImage(const std::wstring& lineImage) const;
    bool bandInputsValid(const std::vector<TwoFloats>& points, const std::vector<float>& widths,
                         const std::vector<Colour>& colours, const std::vector<float>& alphas,
                         const wchar_t* operation) const;
    // The band of drawConnectedLines; operation names the caller in the log.
    void drawBand(const std::wstring& lineImage, const std::vector<TwoFloats>& points,
                  const std::vector<float>& widths, const std::vector<Colour>& colours,
                  const std::vector<float>& alphas, const wchar_t* operation);
    void drawPlacements(const TextLayout& layout, const TwoFloats& position, float scale,
                        const Colour& colour, float alpha);
    void setOrtho(float width, float height, bool yDown);

    TwoFloats drawingAreaSize;
    TwoFloats windowSize;
    DrawerShared::Viewport viewport;
    std::map<std::wstring, ImageInfo> images;
    std::map<std::wstring, ImmediateShaderInfo> shaders;
    std::map<std::wstring, FontRecord> fonts;
    TextLayout textLayout;
    std::uint32_t frameBuffer = 0;
    std::uint32_t boundTexture = 0;
    std::wstring currentShaderName;
    // The loaded program in use, named currentShaderName; null for the
    // fixed-function pipeline. Map nodes stay put, so draws need no lookup.
    ImmediateShaderInfo* currentShader = nullptr;
    FontAtlas::Creator* fontAtlasCreator = nullptr;
    std::map<int, BlendMode*> customBlendModes;
    bool linearFiltering = true;
    bool clearEachFrame = true;

    // What this context offers beyond OpenGL 1.1; nothing calls an entry
    // point that is not there.
    bool hasMultitexture = false;
    bool hasFrameBuffers = false;
    // Whether those are the EXT extension's rather than OpenGL 3.0's.
    bool useExtFrameBuffers = false;
    bool hasShaderEntryPoints = false;
    bool hasBlendEquation = false;
};
