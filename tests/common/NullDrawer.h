/*
 * Lets tests build a Drawer without any graphics context. Apart from freeing handed-over pixels,
 * each override below has an empty body or returns a constant, so nothing here keeps state. A
 * subclass needs only the overrides it cares about to compile against the Drawer interface. Calls
 * from code under test succeed silently, and any answer a test checks comes from a subclass.
 */
#pragma once

#include "drawing/Drawer.h"

#include <string>
#include <vector>

// A drawer that draws nothing: every call does nothing, every question gets
// an empty answer (no features, no images, no screen pixels), and the
// frame-buffer image has the name the real drawers give it. Like every
// drawer it owns the pixels it is handed, so it frees them. Test drawers
// derive from it, say how large they are, and override only the calls they
// record or answer.
class NullDrawer : public Drawer {
public:
    void initialise(int, int, const AppSettings&) override {}
    void reservedHook(std::uint32_t) override {}
    // The pixel buffer is owned from here on and released with delete[], so tests do not leak it;
    // the name is not remembered.
    void loadSingleImage(unsigned char* pixels, int, int, const std::wstring&) override {
        delete[] pixels;
    }
    // The same ownership rule applies; the atlas pointer is neither stored nor touched.
    void loadTextureAtlas(unsigned char* pixels, int, int, TextureAtlas*) override {
        delete[] pixels;
    }
    void releaseImage(const std::wstring&) override {}
    // Reporting failure tells the caller that no shader was built.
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
    // Clearing the vector rather than leaving it means a reused buffer does not keep pixels from
    // an earlier drawer.
    void readScreen(std::vector<unsigned char>& rgb) override { rgb.clear(); }
    void setShader(const std::wstring&) override {}
    void setUniform(const std::wstring&, float) override {}
    void setBlendMode(int) override {}
    void addCustomBlendMode(int, BlendMode*) override {}

    void drawImage(const std::wstring&, const TwoFloats&, const TwoFloats&, const Colour&,
                   float) override {}
    void drawImageRotated(const std::wstring&, const TwoFloats&, float, const TwoFloats&,
                          const TwoFloats&, const Colour&, float) override {}
    void drawSubImage(const std::wstring&, const TwoFloats&, const TwoFloats&, const TwoFloats&,
                      const TwoFloats&, const Colour&, float) override {}
    void drawTiledImage(const std::wstring&, const TwoFloats&, const TwoFloats&, const TwoFloats&,
                        const TwoFloats&, const Colour&, float) override {}
    void drawTextCached(const std::wstring&, const std::wstring&, TextLayout&, const TwoFloats&,
                        float, int, float, const Colour&, float) override {}
    void drawText(const std::wstring&, const std::wstring&, const TwoFloats&, float, int, float,
                  const Colour&, float) override {}
    void drawLine(const std::wstring&, const TwoFloats&, const TwoFloats&, const Colour&,
                  float) override {}
    void drawConnectedLines(const std::wstring&, const std::vector<TwoFloats>&,
                            const std::vector<float>&, const std::vector<Colour>&,
                            const std::vector<float>&) override {}
    void fillRect(const TwoFloats&, const TwoFloats&, const Colour&, float) override {}
    void fillGradientRect(const TwoFloats&, const TwoFloats&, const Colour&, const Colour&, float,
                          float) override {}

    void batchImage(const std::wstring&, const TwoFloats&, const TwoFloats&, const Colour&,
                    float) override {}
    void batchConnectedLines(const std::wstring&, const std::vector<TwoFloats>&,
                             const std::vector<float>&, const std::vector<Colour>&,
                             const std::vector<float>&) override {}
    // The quad is passed as four corner points; like the other batch calls, it adds nothing to a
    // batch.
    void batchImageQuad(const std::wstring&, const TwoFloats[4], const Colour&, float) override {}
    void drawBatch() override {}
    void clearBatch() override {}
    // Nothing is ever batched, so the count is always 0.
    int getBatchTriangleCount() override { return 0; }

    void translate(const TwoFloats&) override {}
    void scale(const TwoFloats&) override {}
    void rotate(float, const TwoFloats&) override {}

    // Viewport and frame-buffer calls change nothing, so begin and end need no pairing here.
    void setSubViewport(const TwoFloats&, const TwoFloats&) override {}
    void resetViewport() override {}
    void beginFrameBuffer() override {}
    void endFrameBuffer() override {}
    std::wstring getFrameBufferImageName() override { return L"-frame-buffer-image-"; }

    bool canSupport(int) override { return false; }
    // Callers get a null pointer for every name.
    const ImageInfo* getImageInfo(const std::wstring&) override { return nullptr; }
};
