#pragma once

// A small test game for the framework: test versions of the game's hooks
// (AppSettings::init, createGlobalData, createDrawer, createSounder and
// LoadList::registerResources), a drawer that records its calls, a silent
// sounder that counts its buffers, and states that record what reaches them.
// What they do is set through TestGame::config before an application is made.

#include "application/GameState.h"
#include "helper/TwoFloats.h"
#include "sound/Sounder.h"
#include "tests/common/NullDrawer.h"
#include "tests/common/TestLog.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class LoadList;
class SoundFileLoader;

namespace TestGame {

// What a test state does besides recording.
struct StateBehaviour {
    // Quit after this many updates of the state; never when negative.
    int quitAfterUpdates = -1;
    // On a press of the action, switch to the named state.
    std::map<std::wstring, std::wstring> switchOnAction;
    // Switch to this state from inside the first update, when not empty.
    std::wstring switchInUpdate;
};

struct Config {
    std::function<void(LoadList&)> resources;
    bool noDrawer = false;
    // Drawing-area size the recording drawer reports; the settings' drawing
    // size when zero.
    TwoFloats drawingArea;
    std::vector<std::pair<std::wstring, std::wstring>> bindings;
    // Registered as "TestStart" (the start state) and "Other".
    std::map<std::wstring, StateBehaviour> behaviour;
};

extern Config config;

// Every call that reached a test state, the drawer or the sounder, in order,
// one line each ("pressed TestStart P1Blue z 0").
extern std::vector<std::string> events;
// Mouse motion apart: the pointer of the shared test display may cross a
// window whenever another test's window appears under it.
extern std::vector<std::string> motions;

// The configuration back to its defaults (the game's seventeen bindings, no
// resources) and the event list emptied.
void reset();

// Removes the application's folder of saved options and key bindings in the
// test's home, so that every application starts as on a first run.
void clearUserFolder();

// The text the debug log receives from now on, its line ends LF alone.
class LogCapture {
public:
    std::string text() const;
    bool contains(const std::string& message) const;
    // Positions of the messages in the log, in the order given; false when
    // one is missing or out of order.
    bool inOrder(const std::vector<std::string>& messages) const;

private:
    LogWatch watch;
};

struct FillRect {
    TwoFloats position;
    TwoFloats size;
    Colour colour;
    float alpha = 0.0f;
};

// Records what reaches it; frees the pixel buffers it is handed.
class RecordingDrawer : public NullDrawer {
public:
    RecordingDrawer();
    ~RecordingDrawer() override;

    void initialise(int windowWidth, int windowHeight, const AppSettings& settings) override;
    void loadSingleImage(unsigned char* pixels, int width, int height,
                         const std::wstring& name) override;
    void loadTextureAtlas(unsigned char* pixels, int width, int height,
                          TextureAtlas* atlas) override;
    bool loadShader(const std::wstring& vertexSource, const std::wstring& fragmentSource,
                    const std::wstring& name) override;
    void loadFont(const std::wstring& fontFileName, float size,
                  const std::wstring& fontName) override;
    void beginFrame() override;
    void endFrame() override;
    void fillRect(const TwoFloats& position, const TwoFloats& size, const Colour& colour,
                  float alpha) override;
    const TwoFloats& getDrawingAreaSize() override { return area; }
    const TwoFloats& getWindowSize() override { return window; }

    void setSizes(const TwoFloats& windowSize, const TwoFloats& areaSize) {
        window = windowSize;
        area = areaSize;
    }

    // The rectangles of the current frame (since the last beginFrame, or all
    // when no frame began).
    std::vector<FillRect> rects;
    int frames = 0;

private:
    TwoFloats window;
    TwoFloats area;
};

// Writes silence; counts its buffers and the sound files it was handed.
class TestSounder : public Sounder {
public:
    ~TestSounder() override;
    void process(const float* input, float* output, int frames) override;
    void addSoundFile(std::shared_ptr<SoundFileLoader> loader) override;

    std::atomic<int> buffers{0};
    std::vector<std::shared_ptr<SoundFileLoader>> soundFiles;
};

// Set once a TestSounder was destroyed; a buffer after that is a fault.
extern std::atomic<bool> sounderGone;
// What a TestSounder writes into every sample (0 by default).
extern std::atomic<float> sounderSample;
extern std::atomic<bool> bufferAfterSounderGone;

// Records every call; behaves as config.behaviour says for its name.
class TestState : public GameState {
public:
    TestState(Application* application, const std::shared_ptr<Sounder>& sounder,
              const std::wstring& name);
    ~TestState() override;

    void update() override;
    void draw(const std::shared_ptr<Drawer>& drawer, float stepFraction) override;
    void actionPressed(const std::wstring& action, const std::wstring& inputName,
                       int modifierCode) override;
    void actionReleased(const std::wstring& action, const std::wstring& inputName,
                        int modifierCode) override;
    void mousePressed(std::uint8_t button, const TwoFloats& position) override;
    void mouseReleased(std::uint8_t button, const TwoFloats& position) override;
    void mouseMoved(const TwoFloats& position) override;
    void mouseWheel(bool up) override;
    void axisMoved(const std::wstring& action, float value, int controller, int axis) override;
    std::wstring getName() override { return name; }

    int updates = 0;

private:
    std::wstring name;
};

class StartState : public TestState {
public:
    StartState(Application* application, const std::shared_ptr<Sounder>& sounder)
        : TestState(application, sounder, L"TestStart") {}
};

class OtherState : public TestState {
public:
    OtherState(Application* application, const std::shared_ptr<Sounder>& sounder)
        : TestState(application, sounder, L"Other") {}
};

extern GameStateCreator<StartState> startStateCreator;
extern GameStateCreator<OtherState> otherStateCreator;

std::string narrow(const std::wstring& text);

} // namespace TestGame
