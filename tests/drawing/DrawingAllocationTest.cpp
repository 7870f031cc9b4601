// The drawing paths allocate nothing once their resources are loaded: the
// global operator new counts what the main thread allocates while a frame
// is drawn.
#include "drawing/GLESDrawer.h"
#include "tests/drawing/GLTestSupport.h"

#include <cstdlib>
#include <new>

namespace {

thread_local bool counting = false;
thread_local long allocations = 0;

} // namespace

namespace {

// Counts only while this thread's flag is set; other threads keep their own flag false, so their
// allocations never reach the count. A request of zero bytes still asks malloc for one, so each
// new returns a distinct non-null pointer.
void* allocate(std::size_t size) {
    if (counting)
        ++allocations;
    return std::malloc(size == 0 ? 1 : size);
}

void* allocateAligned(std::size_t size, std::align_val_t alignment) {
    if (counting)
        ++allocations;
    const std::size_t align = static_cast<std::size_t>(alignment);
    // aligned_alloc wants a size that is a whole multiple of the alignment, so the size is rounded
    // up: 10 bytes at alignment 16 gives (10 + 15) / 16 * 16 = 16.
    return std::aligned_alloc(align, (size + align - 1) / align * align);
}

} // namespace

// Every form of new and delete is replaced, so libraries that use the
// nothrow or aligned forms pair them with the same free.
void* operator new(std::size_t size) {
    if (void* memory = allocate(size))
        return memory;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    if (void* memory = allocateAligned(size, alignment))
        return memory;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return operator new(size, alignment);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return allocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return allocateAligned(size, alignment);
}
void operator delete(void* memory) noexcept {
    // Both malloc and aligned_alloc memory is released by free, so every delete form below does
    // the same.
    std::free(memory);
}
void operator delete[](void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::align_val_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::align_val_t) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(memory);
}

namespace {

// A one-region atlas whose region spans the whole picture, as widths and heights are fractions of
// the picture side. regions points at this object's own member, so the atlas must stay where it
// was made while it is in use.
struct Atlas : TextureAtlas {
    Atlas() {
        part.name = L"sprite-from-the-atlas";
        part.textureName = L"sheet";
        part.width = 1.0f;
        part.height = 1.0f;
        regions = &part;
        regionCount = 1;
    }
    AtlasRegion part;
};

TEST(DrawingAllocation, DrawingAFrameAllocatesNothing) {
    DrawerFixture fixture;
    ASSERT_TRUE(fixture.open(
        DrawerFactory{"GLESDrawer", [] { return std::make_shared<GLESDrawer>(); }}, 1280, 720));
    Drawer& d = *fixture.drawer;
    Atlas atlas;
    // A 32 by 32 solid picture, which the atlas's single region covers.
    d.loadTextureAtlas(solidPixels(32, 32, 200, 100, 50, 255), 32, 32, &atlas);
    d.loadFont(testFontFile, 72.0f, L"BigFont");

    // Names made before counting: a literal turned into a string at the call
    // would be the caller's allocation, not the drawer's.
    const std::wstring sprite = L"sprite-from-the-atlas";
    const std::wstring font = L"BigFont";
    const std::wstring text = L"A calm line of text, drawn from its cache";
    // The frame buffer's name is fetched once here, since the call returns a new string each time.
    const std::wstring frameBuffer = d.getFrameBufferImageName();
    const Colour tint(0.5f, 0.8f, 1.0f);
    // One layout object, reused by every cached text draw.
    TextLayout layout;

    auto drawFrame = [&]() {
        d.beginFrame();
        d.beginFrameBuffer();
        for (int i = 0; i < 50; ++i)
            d.drawImage(sprite, TwoFloats(i * 10.0f, 20.0f), TwoFloats(1, 1), tint, 0.5f);
        d.endFrameBuffer();
        d.drawImage(frameBuffer, TwoFloats(0, 0), TwoFloats(1, 1), tint, 1.0f);
        for (int i = 0; i < 200; ++i) {
            d.drawImage(sprite, TwoFloats(i * 5.0f, 100.0f), TwoFloats(1.5f, 2.0f), tint, 0.7f);
            d.drawImageRotated(sprite, TwoFloats(i * 5.0f, 300.0f), i * 0.1f, TwoFloats(16, 16),
                               TwoFloats(1, 1), tint, 0.9f);
        }
        d.drawSubImage(sprite, TwoFloats(10, 500), TwoFloats(0.25f, 0), TwoFloats(0.5f, 1),
                       TwoFloats(2, 2), tint, 1.0f);
        d.fillRect(TwoFloats(0, 600), TwoFloats(100, 20), tint, 0.5f);
        d.fillGradientRect(TwoFloats(0, 620), TwoFloats(100, 20), tint, Colour(), 1.0f, 0.0f);
        d.translate(TwoFloats(5, 5));
        for (int i = 0; i < 20; ++i)
            d.drawTextCached(text, font, layout, TwoFloats(20.0f, 100.0f + i * 30.0f), 1200.0f, 0,
                             0.5f, tint, 1.0f);
        // Draws the batch of 100 images built once before the first frame, so each frame replays
        // it without building it again.
        d.drawBatch();
        d.endFrame();
    };

    // The first frame builds the text's batch and lets the driver compile
    // what it needs.
    d.clearBatch();
    for (int i = 0; i < 100; ++i)
        d.batchImage(sprite, TwoFloats(i * 12.0f, 650.0f), TwoFloats(1, 1), tint, 1.0f);
    drawFrame();
    // The second uncounted frame draws with everything already in place, the same state as the
    // frames that are counted.
    drawFrame();

    // Counting starts only after the reset, so allocations from setup and warm-up are left out.
    allocations = 0;
    counting = true;
    drawFrame();
    drawFrame();
    // Counting stops before the assertion, since gtest may allocate while it checks or reports.
    counting = false;
    EXPECT_EQ(allocations, 0);
    fixture.close();
}

} // namespace
