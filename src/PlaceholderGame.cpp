// The smallest game the framework can run until the real one arrives: the
// settings hooks, an empty resource list, a start state that clears the
// screen and quits on "Escape", the game's sounder (silent so far), and a
// stand-in drawer that fills rectangles with plain OpenGL. The real game
// replaces this whole file.

#include "application/Application.h"
#include "application/GameState.h"
#include "application/GlobalData.h"
#include "application/KeyManager.h"
#include "application/LoadList.h"
#include "drawing/Drawer.h"
#include "helper/Colour.h"
#include "helper/Random.h"
#include "src/AppSettings.h"
#include "src/SelvarSounder.h"

#include <GL/gl.h>

namespace {

// Fills rectangles and clears the screen; every other operation does nothing.
class StandInDrawer : public Drawer {
public:
    // Sets up a 2D projection in drawing-area units over the whole window. With KeepWidth the area
    // keeps its width and takes the window's shape. A 1280 x 720 area becomes 1280 x 1024 in a
    // 1280 x 1024 window and stays 1280 x 720 in a 1920 x 1080 one. The width test keeps a
    // zero-width window from dividing by zero.
    void initialise(int windowWidth, int windowHeight, const AppSettings& settings) override {
        window = TwoFloats(static_cast<float>(windowWidth), static_cast<float>(windowHeight));
        area = TwoFloats(static_cast<float>(settings.drawingWidth),
                         static_cast<float>(settings.drawingHeight));
        if (settings.ratioMode == AppSettings::KeepWidth && windowWidth > 0)
            area.y = area.x * window.y / window.x;
        glViewport(0, 0, windowWidth, windowHeight);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // Top and bottom are swapped so that 0, 0 is the top-left corner and y grows downward.
        glOrtho(0.0, area.x, area.y, 0.0, -1.0, 1.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // With the depth test off, later draws always cover earlier ones, in call order.
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        // Factor one on the source with one minus source alpha blends premultiplied colours, which
        // is why fillRect multiplies its colour by alpha.
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }
    void reservedHook(std::uint32_t) override {}

    // The pixels are freed here, so the caller must hand over a buffer made with new[] and not use
    // it afterwards. Nothing is uploaded, so no image name ever resolves.
    void loadSingleImage(unsigned char* pixels, int, int, const std::wstring&) override {
        delete[] pixels;
    }
    // Frees the atlas's pixels the same way; the atlas's regions are not recorded.
    void loadTextureAtlas(unsigned char* pixels, int, int, TextureAtlas*) override {
        delete[] pixels;
    }
    void releaseImage(const std::wstring&) override {}
    // Every shader is reported as failing to load.
    bool loadShader(const std::wstring&, const std::wstring&, const std::wstring&) override {
        return false;
    }
    void addUniform(const std::wstring&) override {}
    void releaseShader(const std::wstring&) override {}
    void loadFont(const std::wstring&, float, const std::wstring&) override {}
    void releaseFont(const std::wstring&) override {}

    void beginFrame() override {
        // After setClearEachFrame(false) the previous pixels stay, and new drawing lands on top.
        if (clearEachFrame) {
            glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
        }
    }
    // glFlush only submits the commands; showing the frame is left to whatever swaps the window's
    // buffers.
    void endFrame() override { glFlush(); }
    void setClearEachFrame(bool clear) override { clearEachFrame = clear; }
    // Reads the whole window, not the drawing area, as packed RGB bytes, with rows bottom-up as
    // OpenGL returns them. The window size is truncated to whole pixels.
    void readScreen(std::vector<unsigned char>& rgb) override {
        int width = static_cast<int>(window.x);
        int height = static_cast<int>(window.y);
        rgb.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3, 0);
        // Alignment 1 keeps rows unpadded: a 1281-pixel row is 3843 bytes, which 4-byte alignment
        // would pad to 3844 and so overrun the vector.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    }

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
    // Example of the premultiplied colour: 1, 0.5, 0 at alpha 0.5 is sent as 0.5, 0.25, 0, 0.5.
    void fillRect(const TwoFloats& position, const TwoFloats& size, const Colour& colour,
                  float alpha) override {
        // Premultiplied colour, as the blend function expects.
        glColor4f(colour.r * alpha, colour.g * alpha, colour.b * alpha, alpha);
        glBegin(GL_QUADS);
        // The corners go top-left, bottom-left, bottom-right, top-right, one winding around the
        // rectangle.
        glVertex2f(position.x, position.y);
        glVertex2f(position.x, position.y + size.y);
        glVertex2f(position.x + size.x, position.y + size.y);
        glVertex2f(position.x + size.x, position.y);
        glEnd();
    }
    // The bottom colour and alpha are ignored: the rectangle is filled flat with the top colour at
    // the top alpha.
    void fillGradientRect(const TwoFloats& position, const TwoFloats& size, const Colour& top,
                          const Colour&, float topAlpha, float) override {
        fillRect(position, size, top, topAlpha);
    }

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

    // Viewports and frame buffers do nothing, so drawing meant for the frame buffer lands straight
    // on the screen, and the frame-buffer name below matches no loaded image.
    void setSubViewport(const TwoFloats&, const TwoFloats&) override {}
    void resetViewport() override {}
    void beginFrameBuffer() override {}
    void endFrameBuffer() override {}
    std::wstring getFrameBufferImageName() override { return L"-frame-buffer-image-"; }

    // Every feature is reported unsupported.
    bool canSupport(int) override { return false; }
    const TwoFloats& getDrawingAreaSize() override { return area; }
    const TwoFloats& getWindowSize() override { return window; }
    // Every lookup gives null, since no image is ever loaded, so callers must handle null.
    const ImageInfo* getImageInfo(const std::wstring&) override { return nullptr; }

private:
    TwoFloats window;
    TwoFloats area;
    // Starts true, so each frame is cleared unless a state switches clearing off.
    bool clearEachFrame = true;
};

// Clears the screen to a calm grey and ends the run on "Escape".
class PlaceholderState : public GameState {
public:
    PlaceholderState(Application* application, const std::shared_ptr<Sounder>& sounder)
        : GameState(application, sounder) {}

    // The step fraction is ignored. Each frame the whole drawing area is filled opaque grey over
    // beginFrame's black clear.
    void draw(const std::shared_ptr<Drawer>& drawer, float) override {
        drawer->fillRect(TwoFloats(0.0f, 0.0f), drawer->getDrawingAreaSize(),
                         Colour(0.25f, 0.25f, 0.25f), 1.0f);
    }
    // Only "Escape" is handled; every other action and input is ignored.
    void actionPressed(const std::wstring& action, const std::wstring&, int) override {
        if (action == L"Escape")
            quit();
    }
    std::wstring getName() override { return L"PlaceholderState"; }
};

// Registered below under "PlaceholderState", the same name getName returns.
GameStateCreator<PlaceholderState> placeholderStateCreator;

} // namespace

// Fixes a 1280 x 720 drawing area that keeps its width, registers the one state, binds the inputs
// and picks random loading colours. The command-line and string arguments are not used.
void AppSettings::init(CmdLineParams*, Application* app, KeyManager* keyManager, std::wstring&) {
    drawingWidth = 1280;
    drawingHeight = 720;
    ratioMode = KeepWidth;
    app->registerState(L"PlaceholderState", &placeholderStateCreator, true);

    // Each row maps an action to one input. An action may have several inputs across keys and
    // joystick 0, and "z" feeds both "P1Blue" and "Action".
    static const wchar_t* const bindings[][2] = {{L"P1Up", L"CursorUp"},
                                                 {L"P1Left", L"CursorLeft"},
                                                 {L"P1Right", L"CursorRight"},
                                                 {L"P1Down", L"CursorDown"},
                                                 {L"P1Up", L"joy0up"},
                                                 {L"P1Left", L"joy0left"},
                                                 {L"P1Right", L"joy0right"},
                                                 {L"P1Down", L"joy0down"},
                                                 {L"P1Red", L"c"},
                                                 {L"P1Green", L"x"},
                                                 {L"P1Blue", L"z"},
                                                 {L"P1Red", L"joy0buttonb"},
                                                 {L"P1Green", L"joy0buttona"},
                                                 {L"P1Blue", L"joy0buttonx"},
                                                 {L"Escape", L"Escape"},
                                                 {L"Action", L"Space"},
                                                 {L"Action", L"z"}};
    // The mappings are added in table order.
    for (const auto& binding : bindings)
        keyManager->addMapping(binding[0], binding[1], true);

    // Two independent hues in 0..1, each made fully saturated at lightness 0.5; the outer two
    // loading colours are white.
    float unlitHue = Random::getInstance()->getFloat(1.0f);
    float litHue = Random::getInstance()->getFloat(1.0f);
    setLoadingColours(Colour(1.0f, 1.0f, 1.0f), Colour::hslToRgb(Colour(litHue, 1.0f, 0.5f)),
                      Colour::hslToRgb(Colour(unlitHue, 1.0f, 0.5f)), Colour(1.0f, 1.0f, 1.0f));
}

std::shared_ptr<GlobalData> AppSettings::createGlobalData() {
    // A plain GlobalData: TitleScreen's cast to SelvarGlobalData gives null for it, so no mode is
    // stored.
    return std::make_shared<GlobalData>();
}

std::shared_ptr<Drawer> AppSettings::createDrawer(const std::wstring&) {
    // The name is ignored; every call gives a new StandInDrawer.
    return std::make_shared<StandInDrawer>();
}

std::shared_ptr<Sounder> AppSettings::createSounder() {
    // Made on the heap through make_shared, as SelvarSounder's size requires.
    return std::make_shared<SelvarSounder>();
}

// Registers nothing, so there are no fonts, images or atlases to load.
void LoadList::registerResources() {}
