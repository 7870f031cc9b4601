#pragma once

#include "drawing/Drawer.h"

#include <map>
#include <string>
#include <vector>

// A drawer that draws nothing and records the calls the game makes, in
// order. It knows the images it is told about (by default every region of
// the game's sprite sheet, at its pixel size) and the frame-buffer image.
class RecordingDrawer : public Drawer {
public:
    struct Call {
        std::wstring op;   // "drawImage", "drawImageRotated", "fillRect", "drawText", ...
        std::wstring name; // image name, or the text for the text calls
        std::wstring font;
        TwoFloats position;
        TwoFloats scale;  // also the size of fillRect
        TwoFloats origin; // drawImageRotated
        float angle = 0.0f;
        Colour colour;
        float alpha = 0.0f;
        float maxWidth = 0.0f;
        int alignment = 0;
        bool intoFrameBuffer = false;
    };

    explicit RecordingDrawer(bool knowSpriteSheet = true);

    void addImage(const std::wstring& name, float width, float height);
    void setDrawingAreaSize(const TwoFloats& size) { drawingArea = size; }

    std::vector<Call> calls;
    int imageInfoRequests = 0;
    int frameBufferDepth = 0;

    // The calls of one kind, in order.
    std::vector<Call> callsOf(const std::wstring& op) const;

    void initialise(int, int, const AppSettings&) override {}
    void reservedHook(std::uint32_t) override {}
    void loadSingleImage(unsigned char* pixels, int, int, const std::wstring&) override {
        delete[] pixels;
    }
    void loadTextureAtlas(unsigned char* pixels, int, int, TextureAtlas*) override {
        delete[] pixels;
    }
    void releaseImage(const std::wstring&) override {}
    bool loadShader(const std::wstring&, const std::wstring&, const std::wstring&) override {
        return false;
    }
    void addUniform(const std::wstring&) override {}
    void releaseShader(const std::wstring&) override {}
    void loadFont(const std::wstring&, float, const std::wstring&) override {}
    void releaseFont(const std::wstring&) override {}
    void beginFrame() override {}
    void endFrame() override {}
    void setClearEachFrame(bool) override {}
    void readScreen(std::vector<unsigned char>& rgb) override { rgb.clear(); }
    void setShader(const std::wstring&) override {}
    void setUniform(const std::wstring&, float) override {}
    void setBlendMode(int) override {}
    void addCustomBlendMode(int, BlendMode*) override {}

    void drawImage(const std::wstring& name, const TwoFloats& position, const TwoFloats& scale,
                   const Colour& colour, float alpha) override;
    void drawImageRotated(const std::wstring& name, const TwoFloats& position, float angle,
                          const TwoFloats& origin, const TwoFloats& scale, const Colour& colour,
                          float alpha) override;
    void drawSubImage(const std::wstring&, const TwoFloats&, const TwoFloats&, const TwoFloats&,
                      const TwoFloats&, const Colour&, float) override {}
    void drawTiledImage(const std::wstring&, const TwoFloats&, const TwoFloats&, const TwoFloats&,
                        const TwoFloats&, const Colour&, float) override {}
    void drawTextCached(const std::wstring& text, const std::wstring& fontName, TextLayout&,
                        const TwoFloats& position, float maxWidth, int alignment, float scale,
                        const Colour& colour, float alpha) override;
    void drawText(const std::wstring& text, const std::wstring& fontName, const TwoFloats& position,
                  float maxWidth, int alignment, float scale, const Colour& colour,
                  float alpha) override;
    void drawLine(const std::wstring&, const TwoFloats&, const TwoFloats&, const Colour&,
                  float) override {}
    void drawConnectedLines(const std::wstring&, const std::vector<TwoFloats>&,
                            const std::vector<float>&, const std::vector<Colour>&,
                            const std::vector<float>&) override {}
    void fillRect(const TwoFloats& position, const TwoFloats& size, const Colour& colour,
                  float alpha) override;
    void fillGradientRect(const TwoFloats&, const TwoFloats&, const Colour&, const Colour&, float,
                          float) override {}
    void batchImage(const std::wstring&, const TwoFloats&, const TwoFloats&, const Colour&,
                    float) override {}
    void batchConnectedLines(const std::wstring&, const std::vector<TwoFloats>&,
                             const std::vector<float>&, const std::vector<Colour>&,
                             const std::vector<float>&) override {}
    void batchImageQuad(const std::wstring&, const TwoFloats[4], const Colour&, float) override {}
    void drawBatch() override {}
    void clearBatch() override {}
    int getBatchTriangleCount() override { return 0; }
    void translate(const TwoFloats&) override {}
    void scale(const TwoFloats&) override {}
    void rotate(float, const TwoFloats&) override {}
    void setSubViewport(const TwoFloats&, const TwoFloats&) override {}
    void resetViewport() override {}
    void beginFrameBuffer() override;
    void endFrameBuffer() override;
    std::wstring getFrameBufferImageName() override { return L"-frame-buffer-image-"; }
    bool canSupport(int feature) override { return feature >= 0 && feature <= 2; }
    const TwoFloats& getDrawingAreaSize() override { return drawingArea; }
    const TwoFloats& getWindowSize() override { return drawingArea; }
    const ImageInfo* getImageInfo(const std::wstring& name) override;

private:
    void record(Call call);

    TwoFloats drawingArea{1280.0f, 720.0f};
    std::map<std::wstring, ImageInfo> images;
};
