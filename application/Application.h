#pragma once

#include "helper/TwoFloats.h"

#include <cstdint>
#include <memory>
#include <string>

class AppSettings;
class AudioDevice;
class CmdLineParams;
class GameStateCreatorBase;
class GlobalData;
class LoadList;

// The application as the game and its states see it.
class Application {
public:
    virtual ~Application();

    virtual void init(CmdLineParams* params) = 0;
    // The audio thread's entry: hands the buffers to the sounder.
    virtual void process(const float* input, float* output, int frames) = 0;
    virtual void run() = 0;
    virtual void quit() = 0;
    virtual void warpMouse(const TwoFloats& position) = 0;
    virtual void setMouseGrab(bool grab) = 0;
    // Replaces the current state at once; "-start state-" names the
    // registered start state.
    virtual void changeState(std::wstring name, std::wstring parameter) = 0;
    virtual void registerState(const std::wstring& name, GameStateCreatorBase* creator,
                               bool isStartState) = 0;
    virtual void setDoubleBuffer(bool on) = 0;
    virtual std::uint32_t getTicks() = 0;
    virtual AppSettings* getAppSettings() = 0;
    virtual LoadList* getLoadList() = 0;
    virtual std::shared_ptr<GlobalData>& getGlobalData() = 0;
    virtual const TwoFloats& getDrawingAreaSize() = 0;
    virtual std::shared_ptr<AudioDevice>& getAudioDevice() = 0;
    virtual CmdLineParams* getCmdLineParams() = 0;
    virtual int getNumControllers() = 0;
    virtual void rumble(int controller, float strength, float seconds) = 0;
    // Takes ownership of the new device.
    virtual void setAudioDevice(AudioDevice* device) = 0;
};
