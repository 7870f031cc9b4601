#pragma once

#include "tests/common/NullDrawer.h"

#include <map>
#include <string>
#include <vector>

// A drawer that draws nothing and records the calls the game makes, in
// order. It knows the images it is told about (by default every region of
// the game's sprite sheet, at its pixel size) and the frame-buffer image.
class RecordingDrawer : public NullDrawer {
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

    void drawImage(const std::wstring& name, const TwoFloats& position, const TwoFloats& scale,
                   const Colour& colour, float alpha) override;
    void drawImageRotated(const std::wstring& name, const TwoFloats& position, float angle,
                          const TwoFloats& origin, const TwoFloats& scale, const Colour& colour,
                          float alpha) override;
    void drawTextCached(const std::wstring& text, const std::wstring& fontName, TextLayout&,
                        const TwoFloats& position, float maxWidth, int alignment, float scale,
                        const Colour& colour, float alpha) override;
    void drawText(const std::wstring& text, const std::wstring& fontName, const TwoFloats& position,
                  float maxWidth, int alignment, float scale, const Colour& colour,
                  float alpha) override;
    void fillRect(const TwoFloats& position, const TwoFloats& size, const Colour& colour,
                  float alpha) override;
    void beginFrameBuffer() override;
    void endFrameBuffer() override;
    bool canSupport(int feature) override { return feature >= 0 && feature <= 2; }
    const TwoFloats& getDrawingAreaSize() override { return drawingArea; }
    const TwoFloats& getWindowSize() override { return drawingArea; }
    const ImageInfo* getImageInfo(const std::wstring& name) override;

private:
    void record(Call call);
    void recordText(const wchar_t* op, const std::wstring& text, const std::wstring& fontName,
                    const TwoFloats& position, float maxWidth, int alignment, float scale,
                    const Colour& colour, float alpha);

    TwoFloats drawingArea{1280.0f, 720.0f};
    std::map<std::wstring, ImageInfo> images;
};
