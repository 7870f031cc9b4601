/*
 * Runs the game on SDL2. init reads the command line, settles the window size, then brings up SDL,
 * the OpenGL window and context, the drawer, the controllers with their haptics and the audio
 * device, and installs the loading screen as the current state. run repeats runFrame until
 * quitRequested is set. Each frame drains SDL events into handlers that look up bound actions
 * through the key manager and pass them to the current state, advances a fixed-step accumulator
 * fed by a smoothed frame time, and draws. The audio device's thread calls process, which renders
 * through the sounder and may overwrite the output with silence.
 */
#include "SDL2.0Backend/SDL2.0Application.h"

#include "SDL2.0Backend/SDL2.0AudioDevice.h"
#include "application/GameState.h"
#include "application/GlobalData.h"
#include "application/LoadingScreen.h"
#include "drawing/Drawer.h"
#include "helper/DebugLog.h"
#include "helper/UTF8File.h"
#include "sound/PortAudioDevice.h"
#include "sound/Sounder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>

namespace {

// SDL's flags for everything but audio (0x3221); audio is started on its own
// so that a machine whose audio driver fails still runs the game.
constexpr Uint32 sdlSubsystems =
    SDL_INIT_TIMER | SDL_INIT_VIDEO | SDL_INIT_JOYSTICK | SDL_INIT_HAPTIC | SDL_INIT_GAMECONTROLLER;

// The longest rumble SDL takes as finite: the largest float below 2^32 ms.
// SDL reads 2^32 - 1 as "for ever".
constexpr float longestRumble = 4294967040.0f;

// The desktop size of the first display. Start-up needs it before SDL is
// initialised, so the video part is brought up just for the query.
bool readDesktopSize(int& width, int& height) {
    // Records whether this call brought video up, so that only what it started is shut down again
    // and a video subsystem that was already running is left alone.
    bool started = false;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            return false;
        started = true;
    }
    SDL_DisplayMode mode;
    // A zero or negative mode size counts as a failure, so the caller falls back instead of making
    // a window of that size.
    bool ok = SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0;
    if (ok) {
        width = mode.w;
        height = mode.h;
    }
    if (started)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return ok;
}

// SDL's last error text arrives as UTF-8; it is widened here for the debug log and the start
// failure report.
std::wstring sdlError() {
    std::wstring text;
    UTF8File::charToWstring(SDL_GetError(), text);
    return text;
}

// These thin wrappers let ControllerBackend hold plain function pointers that tests can replace
// with their own.
int sdlNumJoysticks() {
    return SDL_NumJoysticks();
}

bool sdlIsGameController(int index) {
    return SDL_IsGameController(index) == SDL_TRUE;
}

SDL_GameController* sdlOpenController(int index) {
    return SDL_GameControllerOpen(index);
}

} // namespace

const SDL2_0Application::ControllerBackend SDL2_0Application::sdlControllers = {
    sdlNumJoysticks, sdlIsGameController, sdlOpenController};

SDL2_0Application::SDL2_0Application() = default;

// Teardown runs in dependency order: audio, haptics, controllers, context, window, and SDL_Quit
// last, since every handle released before it belongs to SDL.
SDL2_0Application::~SDL2_0Application() {
    // The audio thread must not call in while anything goes.
    if (audioDevice)
        audioDevice->stop();
    // Entries stay null for joysticks whose haptics never opened, so only real handles are closed.
    for (SDL_Haptic* haptic : haptics) {
        if (haptic != nullptr)
            SDL_HapticClose(haptic);
    }
    for (SDL_GameController* controller : controllers)
        SDL_GameControllerClose(controller);
    haptics.clear();
    controllers.clear();
    // The drawer's OpenGL objects go with the context; the drawer itself is
    // released afterwards with the members and makes no OpenGL call then.
    if (glContext != nullptr)
        SDL_GL_DeleteContext(glContext);
    glContext = nullptr;
    if (window != nullptr)
        SDL_DestroyWindow(window);
    window = nullptr;
    SDL_Quit();
}

// Registers the options before parsing, so that values given on the command line override what
// appSettings and the key bindings loaded from the settings.
void SDL2_0Application::init(CmdLineParams* params) {
    cmdLineParams = params;
    // The default "-1" is the marker that later means "take the desktop size"; the fourth argument
    // is true exactly for the options whose handling reads a value.
    params->addOption(L"width", L"--width", L"-w", true, L"-1", this);
    params->addOption(L"height", L"--height", L"-h", true, L"-1", this);
    params->addOption(L"window", L"--window", L"-win", false, L"", this);
    params->addOption(L"mute", L"--mute", L"-m", false, L"", this);
    params->addOption(L"drawer", L"--drawer", L"-d", true, L"", this);
    params->addOption(L"audioAPI", L"--audio-api", L"-a", true, L"SDL", this);
    params->addOption(L"debug", L"--debug", L"-debug", false, L"", this);
    params->addOption(L"help", L"--help", L"-help", false, L"", this);

    appSettings.init(params, this, &keyManager, settingsText);
    DEBUG_LOG(L"SDL2.0Application: Initialised AppSettings.");
    keyManager.load();

    // Options reach handleOption through this object as their callback. --help sets helpRequested
    // and quits, so init stops here before touching SDL.
    params->parse();
    if (helpRequested)
        return;
    DEBUG_LOG(L"SDL2.0Application: Handled all command line params.");

    globalData = appSettings.createGlobalData();

    // Drawing and mouse scaling divide by the window size: a size below 1
    // would reach them as a zero or a negative divisor.
    if (windowWidth < 1 && windowWidth != -1) {
        DEBUG_LOG(L"SDL2.0Application: Window width "
                  << windowWidth << L" is too small; using the desktop width.");
        windowWidth = -1;
    }
    if (windowHeight < 1 && windowHeight != -1) {
        DEBUG_LOG(L"SDL2.0Application: Window height "
                  << windowHeight << L" is too small; using the desktop height.");
        windowHeight = -1;
    }
    // Each axis is settled on its own. With -w 800 and no height, the window is 800 wide and as
    // tall as the desktop.
    if (windowWidth == -1 || windowHeight == -1) {
        int desktopWidth = 0;
        int desktopHeight = 0;
        if (!readDesktopSize(desktopWidth, desktopHeight)) {
            DEBUG_LOG(L"SDL2.0Application: Could not read the desktop size: "
                      << sdlError() << L"; using the drawing size.");
            // When the desktop cannot be read, a positive drawing size from the settings is used,
            // otherwise 1280 by 720.
            desktopWidth = appSettings.drawingWidth > 0 ? appSettings.drawingWidth : 1280;
            desktopHeight = appSettings.drawingHeight > 0 ? appSettings.drawingHeight : 720;
        }
        if (windowWidth == -1)
            windowWidth = desktopWidth;
        if (windowHeight == -1)
            windowHeight = desktopHeight;
    }
    DEBUG_LOG(L"SDL2.0Application: Screen width = " << windowWidth << L"; Screen height = "
                                                    << windowHeight);

    // initialiseSDL has already called failStart on failure, so quitRequested is set and run will
    // not loop.
    if (!initialiseSDL())
        return;
    // GL attributes must be set before the window is created with SDL_WINDOW_OPENGL, because SDL
    // applies them when it makes the window and its context.
    setGLAttributes();

    std::string title;
    UTF8File::wstringToChar(AppSettings::appName, title);
    // The window is fullscreen unless --window was given.
    Uint32 windowFlags = SDL_WINDOW_OPENGL;
    if (!windowed)
        windowFlags |= SDL_WINDOW_FULLSCREEN;
    window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              windowWidth, windowHeight, windowFlags);
    if (window == nullptr) {
        const std::wstring error = sdlError();
        DEBUG_LOG(L"SDL2.0Application: Could not create window: " << error);
        failStart(L"could not create window: " + error);
        return;
    }
    DEBUG_LOG(L"SDL2.0Application: Window constructed.");

    // setMouseGrab does nothing without a window, so the grab has to follow window creation.
    if (appSettings.grabMouse) {
        setMouseGrab(true);
        DEBUG_LOG(L"SDL2.0Application: Grabbed mouse.");
    }

    glContext = SDL_GL_CreateContext(window);
    if (glContext == nullptr) {
        const std::wstring error = sdlError();
        DEBUG_LOG(L"SDL2.0Application: Could not create OpenGL context.");
        failStart(L"could not create OpenGL context: " + error);
        return;
    }
    DEBUG_LOG(L"SDL2.0Application: OpenGL context created.");
    // A refused swap interval is only logged; frame timing still comes from the accumulator in
    // runFrame.
    if (vsync) {
        if (SDL_GL_SetSwapInterval(1) != 0)
            DEBUG_LOG(L"SDL2.0Application: Could not set vertical sync.");
        else
            DEBUG_LOG(L"SDL2.0Application: VSync is on.");
    }

    // drawerName is empty unless --drawer was given.
    drawer = appSettings.createDrawer(drawerName);
    if (!drawer) {
        DEBUG_LOG(L"SDL2.0Application: No Drawer. Quitting.");
        failStart(L"no drawer");
        return;
    }
    // The drawer is sized to the real window. scaleMouse and warpMouse later convert between its
    // window size and its drawing area.
    drawer->initialise(windowWidth, windowHeight, appSettings);
    drawingAreaSize = drawer->getDrawingAreaSize();
    DEBUG_LOG(L"SDL2.0Application: Drawer initialised.");

    // Enables joystick event delivery, so that controller events reach SDL_PollEvent in runFrame.
    SDL_JoystickEventState(SDL_ENABLE);
    // openControllers leaves every haptics entry null, and openHaptics fills them in afterwards.
    openControllers(sdlControllers, controllers, haptics);
    DEBUG_LOG(L"SDL2.0Application: Initialised " << controllers.size() << L" controllers.");
    openHaptics();

    // Audio starts before the loading screen because startAudio creates the sounder that the
    // screen's creator is handed.
    startAudio();

    SDL_ShowCursor(SDL_DISABLE);

    // The creator returns a plain GameState, and the cast reaches setColours. The four loading
    // colours are passed as separate r, g, b values.
    std::shared_ptr<GameState> loading = LoadingScreen::creator.create(this, sounder);
    const Colour* colours = appSettings.loadingColours;
    static_cast<LoadingScreen*>(loading.get())
        ->setColours(colours[0].r, colours[0].g, colours[0].b, colours[1].r, colours[1].g,
                     colours[1].b, colours[2].r, colours[2].g, colours[2].b, colours[3].r,
                     colours[3].g, colours[3].b);
    // The loading screen is the first state; changeState replaces it later.
    currentState = loading;
    DEBUG_LOG(L"SDL2.0Application: Initialisation complete.");
}

bool SDL2_0Application::initialiseSDL() {
    if (SDL_Init(sdlSubsystems) != 0) {
        const std::wstring error = sdlError();
        DEBUG_LOG(L"SDL2.0Application: Could not initialise SDL.");
        failStart(L"could not initialise SDL: " + error);
        return false;
    }
    DEBUG_LOG(L"SDL2.0Application: SDL Initialised");
    // The check comes after SDL_Init because the video driver SDL settled on is only known once
    // SDL is running.
    if (!hasDisplay()) {
        failStart(L"no display");
        return false;
    }
    // The audio subsystem is needed only for the SDL audio API. A failure here does not stop the
    // start.
    if (audioAPIName == L"SDL" && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        // The SDL audio device then fails to start, and the game runs silent.
        DEBUG_LOG(L"SDL2.0Application: Could not initialise SDL audio: " << sdlError());
    }
    return true;
}

// Returns false only when SDL picked its "offscreen" or "dummy" driver on its own; any other
// outcome counts as a display.
bool SDL2_0Application::hasDisplay() {
    // A driver the user asked for is taken as asked, whatever it shows.
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    // A non-empty SDL_VIDEODRIVER hint means the driver was chosen explicitly, so even a dummy
    // driver is accepted.
    if (asked != nullptr && asked[0] != '\0')
        return true;
    const char* driver = SDL_GetCurrentVideoDriver();
    // A null driver name is also treated as a display, so the start goes on.
    if (driver == nullptr ||
        (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0))
        return true;
    std::wstring name;
    UTF8File::charToWstring(driver, name);
    DEBUG_LOG(L"SDL2.0Application: No display: SDL chose its " << name
                                                               << L" video driver by itself.");
    return false;
}

void SDL2_0Application::failStart(const std::wstring& reason) {
    // Kept for getStartFailure; a run ended by --help never reaches here and keeps it empty.
    startFailure = reason;
    std::wstring line = AppSettings::appName + L": could not start: " + reason;
    const DebugLog* log = DebugLog::getInstance();
    // The log file is named only when logging is on and the file exists, so the hint never points
    // at nothing.
    if (log->isEnabled() && log->getFilePath().exists())
        line += L"; see " + log->getFilePath().getPath();
    // SDL's error texts are not ours to trust: whatever they hold, the
    // report stays one line.
    for (wchar_t& c : line) {
        // Control characters and DEL become spaces; a newline inside an SDL error, for example,
        // cannot split the report.
        if (c < L' ' || c == 0x7f)
            c = L' ';
    }
    std::string text;
    UTF8File::wstringToChar(line, text, true);
    text += '\n';
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
    // quit sets quitRequested, so run returns without drawing a single frame.
    quit();
}

void SDL2_0Application::setGLAttributes() {
    SDL_DisplayMode mode;
    // Zeroed so that a failed desktop query leaves format 0, whose bit count of 0 selects the
    // 16-bit branch.
    SDL_zero(mode);
    SDL_GetDesktopDisplayMode(0, &mode);
    // Displays of 24 bits or more get 8 bits per channel plus alpha; smaller ones get 5 bits per
    // channel and no alpha. Refused attributes are only logged.
    if (SDL_BITSPERPIXEL(mode.format) >= 24) {
        DEBUG_LOG(L"SDL2.0Application: Display is 32bit.");
        if (SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8) != 0)
            DEBUG_LOG(L"SDL2.0Application: Could not set red pixel size to 8.");
        if (SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8) != 0)
            DEBUG_LOG(L"SDL2.0Application: Could not set green pixel size to 8.");
        if (SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8) != 0)
            DEBUG_LOG(L"SDL2.0Application: Could not set blue pixel size to 8.");
        if (SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8) != 0)
            DEBUG_LOG(L"SDL2.0Application: Could not set alpha pixel size to 8.");
    } else {
        DEBUG_LOG(L"SDL2.0Application: Display is 16bit.");
        if (SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 5) != 0)
            DEBUG_LOG(L"SDL2.0Application: Could not set red pixel size to 5.");
        if (SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 5) != 0)
            DEBUG_LOG(L"SDL2.0Application: Could not set green pixel size to 5.");
        if (SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 5) != 0)
            DEBUG_LOG(L"SDL2.0Application: Could not set blue pixel size to 5.");
    }
    if (SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16) != 0)
        DEBUG_LOG(L"SDL2.0Application: Could not set depth size to 16.");
    // doubleBuffer is read only here, so setDoubleBuffer takes effect only when it is called
    // before init.
    if (SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, doubleBuffer ? 1 : 0) != 0)
        DEBUG_LOG(L"SDL2.0Application: Could not set double buffering.");
}

void SDL2_0Application::openControllers(const ControllerBackend& backend,
                                        std::vector<SDL_GameController*>& controllers,
                                        std::vector<SDL_Haptic*>& haptics) {
    // The joystick count is asked for again on every pass through the loop.
    for (int index = 0; index < backend.numJoysticks(); ++index) {
        if (backend.isGameController(index)) {
            SDL_GameController* controller = backend.open(index);
            if (controller != nullptr)
                controllers.push_back(controller);
            else
                DEBUG_LOG(L"SDL2.0Application: Could not open game controller " << index << L": "
                                                                                << sdlError());
        } else {
            DEBUG_LOG(L"SDL2.0Application: Joystick is not a recognised GameController?");
        }
        // Pushed for every joystick, including those that are not controllers or failed to open.
        haptics.push_back(nullptr);
    }
}

void SDL2_0Application::openHaptics() {
    // Bounded by both vectors, so no index is read past the end of either one.
    for (std::size_t i = 0; i < controllers.size() && i < haptics.size(); ++i) {
        SDL_Joystick* joystick = SDL_GameControllerGetJoystick(controllers[i]);
        SDL_Haptic* haptic = joystick != nullptr ? SDL_HapticOpenFromJoystick(joystick) : nullptr;
        // Stored even when null; rumble then sees the null entry and returns early.
        haptics[i] = haptic;
        if (haptic == nullptr) {
            DEBUG_LOG(L"SDL2.0Application: Error opening haptics: " << sdlError());
            continue;
        }
        // A failed rumble init is logged, but the handle is kept; SDL_HapticRumblePlay later
        // reports its own error.
        if (SDL_HapticRumbleInit(haptic) != 0)
            DEBUG_LOG(L"SDL_HapticRumbleInit error: " << sdlError());
        else
            DEBUG_LOG(L"SDL2.0Application: Initialised haptics for controller " << i);
    }
}

void SDL2_0Application::startAudio() {
    // Any API name other than "SDL" selects PortAudio, and the name is passed on to the device
    // through setAPI.
    if (audioAPIName == L"SDL") {
        audioDevice = std::make_shared<SDL2_0AudioDevice>();
        DEBUG_LOG(L"SDL2.0Application: Using SDL2.0AudioDevice for sound");
    } else {
        audioDevice = std::make_shared<PortAudioDevice>();
        DEBUG_LOG(L"SDL2.0Application: Using PortAudioDevice for sound");
    }
    audioDevice->setAPI(audioAPIName);
    // With this object as its callback, the device's thread calls process for every buffer.
    audioDevice->setCallback(this);

    sounder = appSettings.createSounder();
    // Copies the device's channel counts and sample rate into the sounder and mutedChannels. It
    // runs before start, so the audio thread has a channel count from its first callback.
    auto copyFormat = [this]() {
        if (!sounder)
            return;
        sounder->numInputChannels = audioDevice->getNumInputChannels();
        sounder->numOutputChannels = audioDevice->getNumOutputChannels();
        sounder->sampleRate = audioDevice->getSampleRate();
        mutedChannels.store(audioDevice->getNumOutputChannels(), std::memory_order_relaxed);
    };
    copyFormat();
    DEBUG_LOG(L"SDL2.0Application: Sounder initialised.");

    // A device that fails to start leaves the game silent; the sounder still exists and states
    // still get it.
    if (!audioDevice->start()) {
        DEBUG_LOG(L"SDL2.0Application: Could not start audio device.");
    } else {
        DEBUG_LOG(L"SDL2.0Application: Audio device started.");
        // The SDL device learns the format it was granted only when it opens.
        if (audioAPIName == L"SDL")
            copyFormat();
    }
    DEBUG_LOG(L"SDL2.0Application: Audio device num channels: "
              << audioDevice->getNumInputChannels() << L"(in) "
              << audioDevice->getNumOutputChannels() << L"(out)");
    DEBUG_LOG(L"SDL2.0Application: Audio device samplerate: " << audioDevice->getSampleRate());
}

void SDL2_0Application::handleOption(const std::wstring& name, const std::wstring& value) {
    // A size that does not begin with a number (or overflows) keeps the
    // size there was.
    auto readInt = [&value](int& target) {
        // Reads a leading integer. "800x600" gives 800; "abc" or a number that overflows int
        // fails, and the target keeps its value.
        std::wistringstream in(value);
        int number = 0;
        in >> number;
        if (!in.fail())
            target = number;
    };
    if (name == L"width")
        readInt(windowWidth);
    else if (name == L"height")
        readInt(windowHeight);
    else if (name == L"window")
        windowed = true;
    else if (name == L"mute")
        mute = true;
    else if (name == L"drawer")
        drawerName = value;
    else if (name == L"audioAPI")
        audioAPIName = value;
    else if (name == L"debug")
        DebugLog::getInstance()->setEnabled(true);
    else if (name == L"help") {
        // helpRequested makes init return right after parse, and quit makes run end at once.
        helpRequested = true;
        quit();
    }
}

void SDL2_0Application::quit() {
    // Only sets the flag; the frame in progress finishes, and run checks the flag before starting
    // another.
    quitRequested = true;
    DEBUG_LOG(L"SDL2.0Application: quit() called.");
}

// Runs on the audio device's thread, not on the main loop's.
void SDL2_0Application::process(const float* input, float* output, int frames) {
    if (sounder)
        sounder->process(input, output, frames);
    // Muted, the sounder still renders, so its voices age and free as they
    // would; only what reaches the device is silence.
    if (mute && output != nullptr && frames > 0) {
        // Zeroes frames × channels floats. For example, 512 frames of stereo clears 1024 values.
        int channels = mutedChannels.load(std::memory_order_relaxed);
        if (channels > 0)
            std::fill(output, output + static_cast<std::size_t>(frames) * channels, 0.0f);
    }
}

void SDL2_0Application::run() {
    DEBUG_LOG(L"SDL2.0Application: Event loop started.");
    while (!quitRequested)
        runFrame();
    DEBUG_LOG(L"SDL2.0Application: Event loop finished.");
}

void SDL2_0Application::runFrame() {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0)
        handleEvent(event);

    // On the first frame lastTicks is 0, so dt can be large; the smoothing and the accumulator cap
    // below keep it from triggering a burst of updates.
    std::uint32_t ticks = getTicks();
    // Unsigned difference: the wrap of the counter still gives the true
    // interval.
    float dt = static_cast<float>(ticks - lastTicks) * 0.001f;
    lastTicks = ticks;
    // Exponential smoothing. From 1/60 s (about 0.01667) with a measured 0.05 s, one frame moves
    // the value by (0.05 − 0.01667) × 0.03125 ≈ 0.00104, to about 0.01771.
    smoothedFrameTime += (dt - smoothedFrameTime) * smoothing;
    accumulator += smoothedFrameTime;
    // Capped at 1/48 s ≈ 0.0208 s. One step later at most 0.0042 s remains, below a step, so the
    // loop runs at most one update.
    if (accumulator > maxAccumulated)
        accumulator = maxAccumulated;
    while (accumulator >= stepTime) {
        if (currentState)
            currentState->update();
        accumulator -= stepTime;
    }

    if (!drawer)
        return;
    drawer->beginFrame();
    if (currentState)
        currentState->draw(drawer, accumulator / stepTime);
    drawer->endFrame();
    if (window != nullptr)
        SDL_GL_SwapWindow(window);
}

TwoFloats SDL2_0Application::scaleMouse(int x, int y) const {
    // Pixel position to drawing-area units. In a window 1920 wide with an area 1280 wide, x = 960
    // gives 0.5 and then 640. Callers check that drawer is set.
    const TwoFloats& windowSize = drawer->getWindowSize();
    const TwoFloats& area = drawer->getDrawingAreaSize();
    float scaledX = static_cast<float>(x) / windowSize.x;
    float scaledY = static_cast<float>(y) / windowSize.y;
    return TwoFloats(scaledX * area.x, scaledY * area.y);
}

void SDL2_0Application::handleEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT:
        quitRequested = true;
        break;
    case SDL_WINDOWEVENT:
        // Modifiers held when the window lost the focus must not stick.
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
            SDL_SetModState(KMOD_NONE);
        break;
    case SDL_KEYDOWN:
        DEBUG_LOG(L"SDL2.0Application: Received key event: "
                  << event.key.keysym.sym << L" : " << static_cast<Uint16>(event.key.keysym.mod));
        // Auto-repeat is dropped, so a held key gives one press and one release.
        if (event.key.repeat == 0)
            handleKeyDown(event.key);
        break;
    case SDL_KEYUP:
        handleKeyUp(event.key);
        break;
    case SDL_MOUSEMOTION:
        if (currentState && drawer)
            currentState->mouseMoved(scaleMouse(event.motion.x, event.motion.y));
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (currentState && drawer)
            currentState->mousePressed(event.button.button,
                                       scaleMouse(event.button.x, event.button.y));
        break;
    case SDL_MOUSEBUTTONUP:
        if (currentState && drawer)
            currentState->mouseReleased(event.button.button,
                                        scaleMouse(event.button.x, event.button.y));
        break;
    case SDL_MOUSEWHEEL:
        // Only the direction reaches the state: y above 0 gives true, and anything else, 0
        // included, gives false.
        if (currentState)
            currentState->mouseWheel(event.wheel.y > 0);
        break;
    case SDL_CONTROLLERAXISMOTION:
        handleAxis(event.caxis);
        break;
    case SDL_CONTROLLERBUTTONDOWN:
        handleButton(event.cbutton, true);
        break;
    case SDL_CONTROLLERBUTTONUP:
        handleButton(event.cbutton, false);
        break;
    default:
        break;
    }
}

template <typename Handler>
void SDL2_0Application::dispatchActions(Handler handle) {
    // Static, so the empty action sent for an unbound input needs no new string on each call.
    static const std::wstring noAction;
    // An input that maps to no action still reaches the state once, with "" as the action, so the
    // state sees the raw input name.
    if (actions.empty()) {
        if (currentState)
            handle(*currentState, noAction);
        return;
    }
    // The state is read afresh for every action: a handler may have switched
    // it, and the remaining actions then go to the new state.
    for (const std::wstring& action : actions) {
        if (currentState)
            handle(*currentState, action);
    }
}

void SDL2_0Application::dispatchPress(bool pressed, const std::wstring& inputName,
                                      int modifierCode) {
    // The lambda captures by reference, so pressed, inputName and modifierCode are read during the
    // dispatch.
    dispatchActions([&](GameState& state, const std::wstring& action) {
        if (pressed)
            state.actionPressed(action, inputName, modifierCode);
        else
            state.actionReleased(action, inputName, modifierCode);
    });
}

void SDL2_0Application::handleKeyDown(const SDL_KeyboardEvent& event) {
    // Overwrites actions with the bindings for this key and the modifiers held now.
    keyManager.getActionsForKeyEvent(event.keysym, actions);
    // A copy, stored per keycode. A second press of the same key before its release replaces the
    // stored list.
    pressedKeys[event.keysym.sym] = actions;
    dispatchPress(true, SDL2_0KeyManager::getKeyName(event.keysym.sym),
                  SDL2_0KeyManager::getModifierCode(SDL_GetModState()));
}

void SDL2_0Application::handleKeyUp(const SDL_KeyboardEvent& event) {
    // The release goes to what the press reached: with the modifiers changed
    // in between ("shift-cursorup" pressed, "cursorup" released) the release's
    // own name would find other actions and leave the pressed ones held.
    auto found = pressedKeys.find(event.keysym.sym);
    if (found != pressedKeys.end()) {
        // The swap moves the stored list into actions without copying, and the now stale entry is
        // erased.
        actions.swap(found->second);
        pressedKeys.erase(found);
    } else {
        // Handles a release whose press was never seen, such as a key already held before the
        // window had the focus.
        keyManager.getActionsForKeyEvent(event.keysym, actions);
    }
    dispatchPress(false, SDL2_0KeyManager::getKeyName(event.keysym.sym),
                  SDL2_0KeyManager::getModifierCode(SDL_GetModState()));
}

void SDL2_0Application::handleButton(const SDL_ControllerButtonEvent& event, bool pressed) {
    std::wstring inputName = SDL2_0KeyManager::getButtonName(event);
    if (pressed)
        keyManager.getActionsForButtonDown(event, actions);
    else
        keyManager.getActionsForButtonUp(event, actions);
    // Controller buttons carry no modifiers, so 0 is passed as the modifier code.
    dispatchPress(pressed, inputName, 0);
}

void SDL2_0Application::handleAxis(const SDL_ControllerAxisEvent& event) {
    keyManager.getActionsForAxisEvent(event, actions);
    // Scales SDL's axis range onto about ±1: −32768 gives −1.0, and 32767 gives about 0.99997.
    float value = static_cast<float>(event.value) / 32768.0f;
    // event.which is SDL's joystick instance id, passed on to the state as it stands.
    int controller = static_cast<int>(event.which);
    int axis = static_cast<int>(event.axis);
    dispatchActions([&](GameState& state, const std::wstring& action) {
        state.axisMoved(action, value, controller, axis);
    });
}

void SDL2_0Application::warpMouse(const TwoFloats& position) {
    if (!drawer || window == nullptr)
        return;
    const TwoFloats& area = drawer->getDrawingAreaSize();
    const TwoFloats& windowSize = drawer->getWindowSize();
    // The inverse of scaleMouse. With a drawing area 1280 wide and a window 1920 wide, x = 640
    // gives 960; the cast truncates toward zero.
    float x = position.x / area.x;
    x = x * windowSize.x;
    float y = position.y / area.y;
    y = y * windowSize.y;
    SDL_WarpMouseInWindow(window, static_cast<int>(x), static_cast<int>(y));
}

void SDL2_0Application::setMouseGrab(bool grab) {
    if (window != nullptr)
        SDL_SetWindowGrab(window, grab ? SDL_TRUE : SDL_FALSE);
}

void SDL2_0Application::changeState(std::wstring name, std::wstring) {
    // "-start state-" stands for whichever state was registered as the start state. The parameter
    // argument is ignored.
    std::wstring used = name == L"-start state-" ? startStateName : name;
    auto found = stateCreators.find(used);
    // An unknown name is logged and the current state is kept.
    if (found == stateCreators.end()) {
        DEBUG_LOG(L"SDL2_0Application: Could not find a GameStateCreator for " << used);
        return;
    }
    // The old state goes first, so that what it holds (drone voices among
    // them) is free before the new one asks for it.
    currentState.reset();
    currentState = found->second->create(this, sounder);
    DEBUG_LOG(L"SDL2_0Application: New state created: " << used);
    // Restarts the smoothed frame time at one step, so the new state begins at one update per
    // frame whatever the old one's timing was.
    smoothedFrameTime = stepTime;
}

void SDL2_0Application::registerState(const std::wstring& name, GameStateCreatorBase* creator,
                                      bool isStartState) {
    // emplace keeps the first creator registered under a name; a later duplicate is dropped. The
    // pointer is stored as given, and nothing here deletes it.
    stateCreators.emplace(name, creator);
    // The last registration flagged as the start state wins.
    if (isStartState)
        startStateName = name;
}

void SDL2_0Application::setDoubleBuffer(bool on) {
    doubleBuffer = on;
}

void SDL2_0Application::setTickSource(std::function<std::uint32_t()> source) {
    tickSource = std::move(source);
}

std::uint32_t SDL2_0Application::getTicks() {
    // Falls back to SDL's millisecond counter when no tick source was set.
    return tickSource ? tickSource() : SDL_GetTicks();
}

AppSettings* SDL2_0Application::getAppSettings() {
    return &appSettings;
}

LoadList* SDL2_0Application::getLoadList() {
    return &loadList;
}

// Returned by reference, so callers can replace the global data itself.
std::shared_ptr<GlobalData>& SDL2_0Application::getGlobalData() {
    return globalData;
}

const TwoFloats& SDL2_0Application::getDrawingAreaSize() {
    return drawingAreaSize;
}

std::shared_ptr<AudioDevice>& SDL2_0Application::getAudioDevice() {
    return audioDevice;
}

CmdLineParams* SDL2_0Application::getCmdLineParams() {
    return cmdLineParams;
}

int SDL2_0Application::getNumControllers() {
    // Counts the controllers that opened, not every joystick.
    return static_cast<int>(controllers.size());
}

std::uint32_t SDL2_0Application::rumbleMilliseconds(float seconds) {
    float milliseconds = seconds * 1000.0f;
    // Converting a negative, NaN or too large float to an unsigned count is
    // undefined; such durations become no rumble or the longest finite one.
    if (!(milliseconds > 0.0f))
        return 0;
    if (milliseconds > longestRumble)
        milliseconds = longestRumble;
    return static_cast<std::uint32_t>(milliseconds);
}

void SDL2_0Application::rumble(int controller, float strength, float seconds) {
    // An index outside haptics, or one whose haptic never opened, is logged and ignored.
    if (controller < 0 || controller >= static_cast<int>(haptics.size()) ||
        haptics[static_cast<std::size_t>(controller)] == nullptr) {
        DEBUG_LOG(L"No haptics object.");
        return;
    }
    if (SDL_HapticRumblePlay(haptics[static_cast<std::size_t>(controller)], strength,
                             rumbleMilliseconds(seconds)) != 0)
        DEBUG_LOG(L"SDL_HapticRumblePlay error: " << sdlError());
}

void SDL2_0Application::setAudioDevice(AudioDevice* device) {
    if (device == nullptr)
        return;
    // The old device is stopped before it is replaced, so its thread cannot call process during
    // the swap.
    if (audioDevice)
        audioDevice->stop();
    // Takes ownership of the raw pointer. The new device is not started here, and the sounder
    // keeps the format copied from the previous device.
    audioDevice.reset(device);
    audioDevice->setCallback(this);
}
