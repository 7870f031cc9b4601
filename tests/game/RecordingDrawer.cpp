/*
 * A drawer double that records each drawing request as a Call instead of rendering it, so tests
 * can inspect what a state drew and in what order. Known images come from a table of names and
 * sizes. Image draws for names missing from it record nothing. Calls made between beginFrameBuffer
 * and endFrameBuffer are flagged as drawn into the frame buffer through a depth counter that
 * record() reads.
 */
#include "tests/game/RecordingDrawer.h"

#include "src/MainAtlas.h"

RecordingDrawer::RecordingDrawer(bool knowSpriteSheet) {
    // With knowSpriteSheet, each atlas region is registered at its pixel size, its fraction times
    // 512 by 2048. Without it only the frame-buffer image exists, so sprite draws record nothing.
    if (knowSpriteSheet) {
        for (const AtlasRegion& region : mainAtlasRegions)
            addImage(region.name, region.width * 512.0f, region.height * 2048.0f);
    }
    // The frame-buffer image takes the drawingArea size as it is at construction.
    addImage(L"-frame-buffer-image-", drawingArea.x, drawingArea.y);
}

void RecordingDrawer::addImage(const std::wstring& name, float width, float height) {
    ImageInfo info;
    info.width = width;
    info.height = height;
    // A second entry with the same name replaces the first.
    images[name] = info;
}

std::vector<RecordingDrawer::Call> RecordingDrawer::callsOf(const std::wstring& op) const {
    std::vector<Call> found;
    // The calls found keep the order in which they were recorded.
    for (const Call& call : calls) {
        if (call.op == op)
            found.push_back(call);
    }
    return found;
}

void RecordingDrawer::record(Call call) {
    // Any depth above zero means the call lies inside at least one begin. Nested begins raise the
    // depth further.
    call.intoFrameBuffer = frameBufferDepth > 0;
    calls.push_back(call);
}

void RecordingDrawer::drawImage(const std::wstring& name, const TwoFloats& position,
                                const TwoFloats& scale, const Colour& colour, float alpha) {
    // A draw of an unknown name records nothing at all.
    if (images.count(name) == 0)
        return;
    Call call;
    call.op = L"drawImage";
    call.name = name;
    call.position = position;
    call.scale = scale;
    call.colour = colour;
    call.alpha = alpha;
    record(call);
}

void RecordingDrawer::drawImageRotated(const std::wstring& name, const TwoFloats& position,
                                       float angle, const TwoFloats& origin, const TwoFloats& scale,
                                       const Colour& colour, float alpha) {
    if (images.count(name) == 0)
        return;
    Call call;
    call.op = L"drawImageRotated";
    call.name = name;
    call.position = position;
    call.angle = angle;
    call.origin = origin;
    call.scale = scale;
    call.colour = colour;
    call.alpha = alpha;
    record(call);
}

void RecordingDrawer::recordText(const wchar_t* op, const std::wstring& text,
                                 const std::wstring& fontName, const TwoFloats& position,
                                 float maxWidth, int alignment, float scale, const Colour& colour,
                                 float alpha) {
    Call call;
    call.op = op;
    call.name = text;
    call.font = fontName;
    call.position = position;
    call.maxWidth = maxWidth;
    call.alignment = alignment;
    // Text scale is one number, stored in both components of the call's scale.
    call.scale = TwoFloats(scale, scale);
    call.colour = colour;
    call.alpha = alpha;
    record(call);
}

void RecordingDrawer::drawTextCached(const std::wstring& text, const std::wstring& fontName,
                                     TextLayout&, const TwoFloats& position, float maxWidth,
                                     int alignment, float scale, const Colour& colour,
                                     float alpha) {
    recordText(L"drawTextCached", text, fontName, position, maxWidth, alignment, scale, colour,
               alpha);
}

void RecordingDrawer::drawText(const std::wstring& text, const std::wstring& fontName,
                               const TwoFloats& position, float maxWidth, int alignment,
                               float scale, const Colour& colour, float alpha) {
    recordText(L"drawText", text, fontName, position, maxWidth, alignment, scale, colour, alpha);
}

void RecordingDrawer::fillRect(const TwoFloats& position, const TwoFloats& size,
                               const Colour& colour, float alpha) {
    Call call;
    call.op = L"fillRect";
    call.position = position;
    call.scale = size;
    call.colour = colour;
    call.alpha = alpha;
    record(call);
}

void RecordingDrawer::beginFrameBuffer() {
    // The depth is raised before recording, so the begin call itself is marked as inside the frame
    // buffer. endFrameBuffer lowers the depth first, so the outermost end call is not marked.
    ++frameBufferDepth;
    Call call;
    call.op = L"beginFrameBuffer";
    record(call);
}

void RecordingDrawer::endFrameBuffer() {
    --frameBufferDepth;
    Call call;
    call.op = L"endFrameBuffer";
    record(call);
}

const ImageInfo* RecordingDrawer::getImageInfo(const std::wstring& name) {
    // Every lookup is counted, hit or miss, so tests can see how often a state asks for image
    // sizes.
    ++imageInfoRequests;
    auto found = images.find(name);
    return found == images.end() ? nullptr : &found->second;
}
