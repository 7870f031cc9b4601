#pragma once

#include "helper/Colour.h"
#include "helper/TwoFloats.h"

#include <cstdint>
#include <string>
#include <vector>

class AppSettings;
class TextLayout;

// What a drawer keeps for one image.
struct ImageInfo {
    float width = 0.0f;  // pixels
    float height = 0.0f; // pixels
    float uLeft = 0.0f;
    float vTop = 0.0f; // v = 0 is the picture's top row
    float uSize = 0.0f;
    float vSize = 0.0f;
    std::uint32_t texture = 0;
    // Shader drawer only: the vertex array and buffer that draw the image.
    std::uint32_t vertexArray = 0;
    std::uint32_t vertexBuffer = 0;
    int firstVertex = 0;
};

// One named part of an atlas picture, as fractions 0..1 of the picture
// measured from its top-left corner.
struct AtlasRegion {
    std::wstring name;
    std::wstring textureName;
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

// A picture with named regions. The destructor frees nothing: the class
// that derives from it decides who owns the picture and the regions.
class TextureAtlas {
public:
    virtual ~TextureAtlas();

    unsigned char* data = nullptr;
    int dataSize = 0;
    int regionCount = 0;
    AtlasRegion* regions = nullptr;
};

// A custom blend mode: sets the OpenGL blend state when selected.
class BlendMode {
public:
    virtual ~BlendMode();
    virtual void apply() = 0;
};

// The drawing interface. Positions and sizes are drawing units with the
// origin at the top-left and y down; angles are radians, positive turning
// +x towards +y (clockwise on screen); colours are handed to OpenGL
// premultiplied by their alpha. Images, shaders and fonts are kept by name;
// inserting a name again keeps the earlier entry.
class Drawer {
public:
    enum Feature { Shaders = 0, FrameBuffer = 1, VertexArrayObjects = 2 };

    virtual ~Drawer();

    virtual void initialise(int windowWidth, int windowHeight, const AppSettings& settings) = 0;
    virtual void reservedHook(std::uint32_t value) = 0;

    // The drawer owns pixels (allocated with new[]) from the call on.
    virtual void loadSingleImage(unsigned char* pixels, int width, int height,
                                 const std::wstring& name) = 0;
    virtual void loadTextureAtlas(unsigned char* pixels, int width, int height,
                                  TextureAtlas* atlas) = 0;
    virtual void releaseImage(const std::wstring& name) = 0;
    virtual bool loadShader(const std::wstring& vertexSource, const std::wstring& fragmentSource,
                            const std::wstring& name) = 0;
    virtual void addUniform(const std::wstring& uniformName) = 0;
    virtual void releaseShader(const std::wstring& name) = 0;
    virtual void loadFont(const std::wstring& fontFileName, float size,
                          const std::wstring& fontName) = 0;
    virtual void releaseFont(const std::wstring& fontName) = 0;

    virtual void beginFrame() = 0;
    virtual void endFrame() = 0;
    virtual void setClearEachFrame(bool clear) = 0;
    // Window width x height x 3 bytes of RGB, bottom row first.
    virtual void readScreen(std::vector<unsigned char>& rgb) = 0;

    virtual void setShader(const std::wstring& name) = 0;
    virtual void setUniform(const std::wstring& uniformName, float value) = 0;
    virtual void setBlendMode(int mode) = 0;
    virtual void addCustomBlendMode(int id, BlendMode* mode) = 0;

    virtual void drawImage(const std::wstring& name, const TwoFloats& position,
                           const TwoFloats& scale, const Colour& colour, float alpha) = 0;
    // Turned by angle about position + origin * scale; origin in image pixels.
    virtual void drawImageRotated(const std::wstring& name, const TwoFloats& position,
                                  float angle, const TwoFloats& origin, const TwoFloats& scale,
                                  const Colour& colour, float alpha) = 0;
    virtual void drawSubImage(const std::wstring& name, const TwoFloats& position,
                              const TwoFloats& subOffset, const TwoFloats& subSize,
                              const TwoFloats& scale, const Colour& colour, float alpha) = 0;
    virtual void drawTiledImage(const std::wstring& name, const TwoFloats& position,
                                const TwoFloats& size, const TwoFloats& texOffset,
                                const TwoFloats& texRepeat, const Colour& colour,
                                float alpha) = 0;
    // Lays the text out into layout only while layout is empty.
    virtual void drawTextCached(const std::wstring& text, const std::wstring& fontName,
                                TextLayout& layout, const TwoFloats& position, float maxWidth,
                                int alignment, float scale, const Colour& colour,
                                float alpha) = 0;
    virtual void drawText(const std::wstring& text, const std::wstring& fontName,
                          const TwoFloats& position, float maxWidth, int alignment, float scale,
                          const Colour& colour, float alpha) = 0;
    virtual void drawLine(const std::wstring& lineImage, const TwoFloats& from,
                          const TwoFloats& to, const Colour& colour, float alpha) = 0;
    virtual void drawConnectedLines(const std::wstring& lineImage,
                                    const std::vector<TwoFloats>& points,
                                    const std::vector<float>& widths,
                                    const std::vector<Colour>& colours,
                                    const std::vector<float>& alphas) = 0;
    virtual void fillRect(const TwoFloats& position, const TwoFloats& size, const Colour& colour,
                          float alpha) = 0;
    virtual void fillGradientRect(const TwoFloats& position, const TwoFloats& size,
                                  const Colour& topColour, const Colour& bottomColour,
                                  float topAlpha, float bottomAlpha) = 0;

    virtual void batchImage(const std::wstring& name, const TwoFloats& position,
                            const TwoFloats& scale, const Colour& colour, float alpha) = 0;
    virtual void batchConnectedLines(const std::wstring& lineImage,
                                     const std::vector<TwoFloats>& points,
                                     const std::vector<float>& widths,
                                     const std::vector<Colour>& colours,
                                     const std::vector<float>& alphas) = 0;
    // Corners in the order top-left, bottom-left, top-right, bottom-right.
    virtual void batchImageQuad(const std::wstring& name, const TwoFloats corners[4],
                                const Colour& colour, float alpha) = 0;
    virtual void drawBatch() = 0;
    virtual void clearBatch() = 0;
    virtual int getBatchTriangleCount() = 0;

    virtual void translate(const TwoFloats& offset) = 0;
    virtual void scale(const TwoFloats& factors) = 0;
    virtual void rotate(float angle, const TwoFloats& centre) = 0;

    virtual void setSubViewport(const TwoFloats& position, const TwoFloats& size) = 0;
    virtual void resetViewport() = 0;
    virtual void beginFrameBuffer() = 0;
    virtual void endFrameBuffer() = 0;
    virtual std::wstring getFrameBufferImageName() = 0;

    virtual bool canSupport(int feature) = 0;
    virtual const TwoFloats& getDrawingAreaSize() = 0;
    virtual const TwoFloats& getWindowSize() = 0;
    // Null when no image of that name is loaded.
    virtual const ImageInfo* getImageInfo(const std::wstring& name) = 0;
};
