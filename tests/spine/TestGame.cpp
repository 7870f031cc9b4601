/*
 * Provides the test game's shared state and the game's hooks that the framework calls.
 * AppSettings::init registers the two test states and the configured bindings, createDrawer and
 * createSounder hand out the recording drawer and the silent sounder, and
 * LoadList::registerResources runs the configured callback. Every test state, the drawer and the
 * sounder append one line per call to the global events list, with mouse motion kept in motions,
 * so a test reads back the order of calls once an application has run. Since init reads
 * config.bindings and the states read config.behaviour, config must be set before the application
 * is made.
 */
#include "tests/spine/TestGame.h"

#include "application/Application.h"
#include "application/GlobalData.h"
#include "application/KeyManager.h"
#include "application/LoadList.h"
#include "helper/UTF8File.h"
#include "src/AppSettings.h"
#include "tests/common/TestFiles.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace TestGame {

// Read by the hooks during start-up and by every state on each update and action press.
Config config;
std::vector<std::string> events;
std::vector<std::string> motions;
// Set by the TestSounder destructor; process checks it to detect a buffer written after the
// sounder was released.
std::atomic<bool> sounderGone{false};
std::atomic<float> sounderSample{0.0f};
std::atomic<bool> bufferAfterSounderGone{false};
GameStateCreator<StartState> startStateCreator;
GameStateCreator<OtherState> otherStateCreator;

namespace {

// %.9g keeps up to nine significant digits and drops trailing zeros, so 0.5 prints "0.5" and
// 1280.0 prints "1280", giving short, stable event text for float values.
std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

} // namespace

std::string narrow(const std::wstring& text) {
    std::string out;
    UTF8File::wstringToChar(text, out, true);
    return out;
}

// sounderSample is not reset here and keeps whatever a test last stored in it.
void reset() {
    config = Config();
    // An action may have several inputs (P1Red has c and joy0buttonb), and an input may serve two
    // actions (z for P1Blue and Action).
    config.bindings = {{L"P1Up", L"CursorUp"},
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
    events.clear();
    motions.clear();
    sounderGone = false;
    bufferAfterSounderGone = false;
}

void clearUserFolder() {
    // Removes nothing when XDG_CONFIG_HOME is unset or empty.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && *config != '\0')
        TestFiles::removeTree(std::string(config) + "/Selvar");
}

std::string LogCapture::text() const {
    // Holds only what the log received since this capture's watch was made.
    std::string added = watch.text();
    // Lines end CR LF on disk; the messages are compared with LF alone.
    added.erase(std::remove(added.begin(), added.end(), '\r'), added.end());
    return added;
}

bool LogCapture::contains(const std::string& message) const {
    return text().find(message) != std::string::npos;
}

bool LogCapture::inOrder(const std::vector<std::string>& messages) const {
    std::string all = text();
    std::size_t at = 0;
    for (const std::string& message : messages) {
        std::size_t found = all.find(message, at);
        if (found == std::string::npos)
            return false;
        // The next search starts after the end of this match, so a message listed twice must
        // appear twice; {"a", "a"} fails on a log holding "a" once.
        at = found + message.size();
    }
    return true;
}

RecordingDrawer::RecordingDrawer() {
    events.push_back("drawer made");
}

// A test reads this line to check that the context and SDL video were already gone when the
// application released its drawer.
RecordingDrawer::~RecordingDrawer() {
    // The application must have deleted the OpenGL context and shut SDL
    // down before it lets the drawer go.
    events.push_back(std::string("drawer released; context ") +
                     (SDL_GL_GetCurrentContext() != nullptr ? "current" : "gone") + "; SDL " +
                     (SDL_WasInit(SDL_INIT_VIDEO) != 0 ? "running" : "down"));
}

void RecordingDrawer::initialise(int windowWidth, int windowHeight, const AppSettings& settings) {
    window = TwoFloats(static_cast<float>(windowWidth), static_cast<float>(windowHeight));
    // A positive config.drawingArea.x overrides the settings; otherwise the size comes from the
    // settings, 1280x720 as init sets it.
    area = config.drawingArea.x > 0.0f ? config.drawingArea
                                       : TwoFloats(static_cast<float>(settings.drawingWidth),
                                                   static_cast<float>(settings.drawingHeight));
    events.push_back("initialise " + std::to_string(windowWidth) + " " +
                     std::to_string(windowHeight));
}

void RecordingDrawer::loadSingleImage(unsigned char* pixels, int width, int height,
                                      const std::wstring& name) {
    events.push_back("image " + narrow(name) + " " + std::to_string(width) + "x" +
                     std::to_string(height) + (pixels ? "" : " empty"));
    // The drawer takes ownership of the pixel buffer, so it is freed here with delete[] even
    // though nothing is drawn.
    delete[] pixels;
}

void RecordingDrawer::loadTextureAtlas(unsigned char* pixels, int width, int height,
                                       TextureAtlas* atlas) {
    events.push_back("atlas " + std::to_string(width) + "x" + std::to_string(height) +
                     (atlas ? "" : " none") + (pixels ? "" : " empty"));
    delete[] pixels;
}

bool RecordingDrawer::loadShader(const std::wstring& vertexSource,
                                 const std::wstring& fragmentSource, const std::wstring& name) {
    events.push_back("shader " + narrow(name) + " " + narrow(vertexSource) + " " +
                     narrow(fragmentSource));
    return true;
}

void RecordingDrawer::loadFont(const std::wstring& fontFileName, float size,
                               const std::wstring& fontName) {
    events.push_back("font " + narrow(fontFileName) + " " + number(size) + " " + narrow(fontName));
}

void RecordingDrawer::beginFrame() {
    // Clearing at each frame start leaves rects holding only the current frame's rectangles.
    rects.clear();
}

void RecordingDrawer::endFrame() {
    ++frames;
}

void RecordingDrawer::fillRect(const TwoFloats& position, const TwoFloats& size,
                               const Colour& colour, float alpha) {
    rects.push_back(FillRect{position, size, colour, alpha});
}

TestSounder::~TestSounder() {
    sounderGone = true;
    events.push_back("sounder released");
}

// Writes no event line and touches only the atomics and its own counter.
void TestSounder::process(const float*, float* output, int frames) {
    if (sounderGone)
        bufferAfterSounderGone = true;
    // Fills frames*2 floats, two per frame, so 512 frames write 1024 samples, each set to
    // sounderSample.
    std::fill(output, output + static_cast<std::size_t>(frames) * 2, sounderSample.load());
    ++buffers;
}

void TestSounder::addSoundFile(std::shared_ptr<SoundFileLoader> loader) {
    events.push_back(std::string("sound ") + (loader ? narrow(loader->getName()) : "empty"));
    // The loader is kept even when empty, so soundFiles counts every call.
    soundFiles.push_back(loader);
}

TestState::TestState(Application* application, const std::shared_ptr<Sounder>& sounder,
                     const std::wstring& stateName)
    : GameState(application, sounder), name(stateName) {
    events.push_back("created " + narrow(name));
}

TestState::~TestState() {
    events.push_back("destroyed " + narrow(name));
}

void TestState::update() {
    // The count goes up before the checks, so the first update sees 1; with quitAfterUpdates 3 the
    // state quits on its third update and every update after that.
    ++updates;
    events.push_back("update " + narrow(name));
    // operator[] inserts a default behaviour for a name with no entry, and that default neither
    // switches nor quits.
    const StateBehaviour& behaviour = config.behaviour[name];
    if (!behaviour.switchInUpdate.empty() && updates == 1) {
        changeState(behaviour.switchInUpdate, L"");
        // Returns at once after the switch, so the quit check never runs for this update.
        return;
    }
    // A quitAfterUpdates of 0 also quits on the first update, since 1 >= 0.
    if (behaviour.quitAfterUpdates >= 0 && updates >= behaviour.quitAfterUpdates)
        quit();
}

void TestState::draw(const std::shared_ptr<Drawer>& drawer, float stepFraction) {
    events.push_back("draw " + narrow(name) + " " + number(stepFraction));
    // Each draw fills the whole drawing area the drawer reports with one colour, so a
    // RecordingDrawer sees exactly one rectangle per state draw.
    drawer->fillRect(TwoFloats(0.0f, 0.0f), drawer->getDrawingAreaSize(), Colour(0.0f, 0.5f, 1.0f),
                     1.0f);
}

void TestState::actionPressed(const std::wstring& action, const std::wstring& inputName,
                              int modifierCode) {
    events.push_back("pressed " + narrow(name) + " " + narrow(action) + " " + narrow(inputName) +
                     " " + std::to_string(modifierCode));
    const StateBehaviour& behaviour = config.behaviour[name];
    auto target = behaviour.switchOnAction.find(action);
    if (target != behaviour.switchOnAction.end()) {
        // This state is gone once the call returns.
        changeState(target->second, L"");
        return;
    }
}

void TestState::actionReleased(const std::wstring& action, const std::wstring& inputName,
                               int modifierCode) {
    events.push_back("released " + narrow(name) + " " + narrow(action) + " " + narrow(inputName) +
                     " " + std::to_string(modifierCode));
}

void TestState::mousePressed(std::uint8_t button, const TwoFloats& position) {
    events.push_back("mousedown " + std::to_string(button) + " " + number(position.x) + " " +
                     number(position.y));
}

void TestState::mouseReleased(std::uint8_t button, const TwoFloats& position) {
    events.push_back("mouseup " + std::to_string(button) + " " + number(position.x) + " " +
                     number(position.y));
}

void TestState::mouseMoved(const TwoFloats& position) {
    // Motion goes to its own list, so stray pointer crossings never disturb the order checked in
    // events.
    motions.push_back("mousemove " + number(position.x) + " " + number(position.y));
}

void TestState::mouseWheel(bool up) {
    events.push_back(std::string("wheel ") + (up ? "up" : "down"));
}

void TestState::axisMoved(const std::wstring& action, float value, int controller, int axis) {
    events.push_back("axis " + narrow(action) + " " + number(value) + " " +
                     std::to_string(controller) + " " + std::to_string(axis));
}

} // namespace TestGame

// The game's hooks, as this test game defines them.

void AppSettings::init(CmdLineParams*, Application* app, KeyManager* keyManager, std::wstring&) {
    // Drawing size 1280x720 becomes the recording drawer's area unless config.drawingArea
    // overrides it.
    drawingWidth = 1280;
    drawingHeight = 720;
    ratioMode = KeepWidth;
    // TestStart is registered with true, as the header notes it is the start state; Other with
    // false.
    app->registerState(L"TestStart", &TestGame::startStateCreator, true);
    app->registerState(L"Other", &TestGame::otherStateCreator, false);
    // Bindings are added in config order, so the order of the pairs in reset decides the order
    // they are added to the key manager.
    for (const auto& binding : TestGame::config.bindings)
        keyManager->addMapping(binding.first, binding.second, true);
    setLoadingColours(Colour(1.0f, 1.0f, 1.0f), Colour(1.0f, 0.0f, 0.0f), Colour(0.0f, 0.0f, 1.0f),
                      Colour(1.0f, 1.0f, 1.0f));
}

std::shared_ptr<GlobalData> AppSettings::createGlobalData() {
    return std::make_shared<GlobalData>();
}

std::shared_ptr<Drawer> AppSettings::createDrawer(const std::wstring&) {
    // An empty pointer is returned when config.noDrawer is set, so the application gets no drawer
    // at all.
    if (TestGame::config.noDrawer)
        return std::shared_ptr<Drawer>();
    return std::make_shared<TestGame::RecordingDrawer>();
}

std::shared_ptr<Sounder> AppSettings::createSounder() {
    return std::make_shared<TestGame::TestSounder>();
}

void LoadList::registerResources() {
    // With no callback set, no resources are registered.
    if (TestGame::config.resources)
        TestGame::config.resources(*this);
}
