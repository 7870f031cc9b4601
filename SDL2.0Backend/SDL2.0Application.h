#pragma once

#include "SDL2.0Backend/SDL2.0KeyManager.h"
#include "application/Application.h"
#include "application/CmdLineParams.h"
#include "application/LoadList.h"
#include "helper/TwoFloats.h"
#include "sound/AudioDevice.h"
#include "src/AppSettings.h"

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class Drawer;
class GameState;
class GlobalData;
class Sounder;

// The application on SDL2: one OpenGL window, the fixed-step main loop, input
// routed through the key bindings to the current game state, the state
// registry, controllers with rumble, and the audio device whose thread pulls
// its buffers through process().
class SDL2_0Application : public Application, public CmdLineCallback, public AudioDeviceCallback {
public:
    // One updated step of the game: 1/60 s.
    static constexpr float stepTime = 1.0f / 60.0f;
    // The accumulator never holds more than 1/48 s, which is below two steps:
    // a frame runs at most one update, and a slow machine runs the game slower
    // than real time instead of catching up in bursts.
    static constexpr float maxAccumulated = 1.0f / 48.0f;
    // Each frame the smoothed frame time moves this share of the way towards
    // the measured one.
    static constexpr float smoothing = 0.03125f;

    SDL2_0Application();
    ~SDL2_0Application() override;

    SDL2_0Application(const SDL2_0Application&) = delete;
    SDL2_0Application& operator=(const SDL2_0Application&) = delete;

    void init(CmdLineParams* params) override;
    void process(const float* input, float* output, int frames) override;
    void run() override;
    void quit() override;
    void warpMouse(const TwoFloats& position) override;
    void setMouseGrab(bool grab) override;
    void changeState(std::wstring name, std::wstring parameter) override;
    void registerState(const std::wstring& name, GameStateCreatorBase* creator,
                       bool isStartState) override;
    void setDoubleBuffer(bool on) override;
    std::uint32_t getTicks() override;
    AppSettings* getAppSettings() override;
    LoadList* getLoadList() override;
    std::shared_ptr<GlobalData>& getGlobalData() override;
    const TwoFloats& getDrawingAreaSize() override;
    std::shared_ptr<AudioDevice>& getAudioDevice() override;
    CmdLineParams* getCmdLineParams() override;
    int getNumControllers() override;
    void rumble(int controller, float strength, float seconds) override;
    void setAudioDevice(AudioDevice* device) override;

    void handleOption(const std::wstring& name, const std::wstring& value) override;

    // Where the millisecond clock comes from; SDL's tick counter when empty.
    // Tests drive the main loop's timing with their own.
    void setTickSource(std::function<std::uint32_t()> source);

    // A rumble duration in seconds as SDL's millisecond count: negative or NaN
    // durations give 0, huge ones the longest finite rumble.
    static std::uint32_t rumbleMilliseconds(float seconds);

    // How start-up reaches the joysticks; tests give their own.
    struct ControllerBackend {
        int (*numJoysticks)();
        bool (*isGameController)(int index);
        SDL_GameController* (*open)(int index);
    };
    static const ControllerBackend sdlControllers;
    // Opens every joystick that is a game controller and keeps the ones that
    // opened; haptics gets one empty entry per joystick.
    static void openControllers(const ControllerBackend& backend,
                                std::vector<SDL_GameController*>& controllers,
                                std::vector<SDL_Haptic*>& haptics);

    const std::shared_ptr<GameState>& getCurrentState() const { return currentState; }
    const std::shared_ptr<Drawer>& getDrawer() const { return drawer; }
    const std::shared_ptr<Sounder>& getSounder() const { return sounder; }
    SDL2_0KeyManager& getKeyManager() { return keyManager; }
    SDL_Window* getWindow() const { return window; }
    bool isQuitRequested() const { return quitRequested; }
    float getSmoothedFrameTime() const { return smoothedFrameTime; }
    float getAccumulator() const { return accumulator; }
    int getWindowWidth() const { return windowWidth; }
    int getWindowHeight() const { return windowHeight; }
    bool isWindowed() const { return windowed; }
    bool isMuted() const { return mute; }
    const std::wstring& getDrawerName() const { return drawerName; }
    const std::wstring& getAudioAPIName() const { return audioAPIName; }
    // Why start-up failed ("no display", "could not create window: ..."); ""
    // when it did not. A start ended by the help text has not failed.
    const std::wstring& getStartFailure() const { return startFailure; }

private:
    // One pass of the main loop: events, at most one update, one draw.
    void runFrame();
    void handleEvent(const SDL_Event& event);
    void handleKeyDown(const SDL_KeyboardEvent& event);
    void handleKeyUp(const SDL_KeyboardEvent& event);
    void handleButton(const SDL_ControllerButtonEvent& event, bool pressed);
    void handleAxis(const SDL_ControllerAxisEvent& event);
    // Calls handle(state, action) once per action in actions, or once with ""
    // when there is none, each time on the state current at that moment.
    template <typename Handler>
    void dispatchActions(Handler handle);
    void dispatchPress(bool pressed, const std::wstring& inputName, int modifierCode);
    TwoFloats scaleMouse(int x, int y) const;

    bool initialiseSDL();
    // SDL falls back to a video driver that shows nothing when no display can
    // be reached; such a run could never be seen, played or ended.
    bool hasDisplay();
    // Start-up ends here: one line on standard error tells the user why,
    // since the debug log is usually not written, and the run is ended.
    void failStart(const std::wstring& reason);
    void setGLAttributes();
    void openHaptics();
    void startAudio();

    SDL_Window* window = nullptr;
    SDL_GLContext glContext = nullptr;
    AppSettings appSettings;
    LoadList loadList;
    std::shared_ptr<GlobalData> globalData;
    TwoFloats drawingAreaSize;
    CmdLineParams* cmdLineParams = nullptr;
    std::shared_ptr<AudioDevice> audioDevice;
    std::shared_ptr<Drawer> drawer;
    std::shared_ptr<Sounder> sounder;
    SDL2_0KeyManager keyManager;
    std::vector<std::wstring> actions;
    std::vector<SDL_GameController*> controllers;
    std::vector<SDL_Haptic*> haptics;
    std::map<std::wstring, GameStateCreatorBase*> stateCreators;
    std::shared_ptr<GameState> currentState;
    std::wstring startStateName;
    bool quitRequested = false;
    std::uint32_t lastTicks = 0;
    float accumulator = 0.0f;
    float smoothedFrameTime = stepTime;
    std::wstring settingsText;
    int windowWidth = -1;
    int windowHeight = -1;
    bool windowed = false;
    bool mute = false;
    // The device's output channel count, for writing silence while muted;
    // set before the device starts and again right after (audio thread reads).
    std::atomic<int> mutedChannels{0};
    std::wstring drawerName;
    std::wstring audioAPIName = L"SDL";
    bool helpRequested = false;
    bool vsync = true;
    bool doubleBuffer = true;
    // The actions each held key's press was delivered to, so that its
    // release reaches the same actions even when the modifiers changed in
    // between.
    std::map<SDL_Keycode, std::vector<std::wstring>> pressedKeys;
    std::function<std::uint32_t()> tickSource;
    std::wstring startFailure;
};
