#pragma once

#include "sound/AudioDevice.h"

#include <SDL.h>

#include <memory>

// Audio output through SDL's callback-driven audio device.
class SDL2_0AudioDevice : public AudioDevice {
public:
    SDL2_0AudioDevice();
    ~SDL2_0AudioDevice() override;

    SDL2_0AudioDevice(const SDL2_0AudioDevice&) = delete;
    SDL2_0AudioDevice& operator=(const SDL2_0AudioDevice&) = delete;

    void setCallback(AudioDeviceCallback* callback) override;
    void setNumChannels(int inputs, int outputs) override;
    void setSampleRate(double rate) override;
    void setAPI(const std::wstring& name) override;
    void setDevices(const std::wstring& inputDevice, const std::wstring& outputDevice) override;
    bool start() override;
    void stop() override;

    int getNumInputChannels() override;
    int getNumOutputChannels() override;
    double getSampleRate() override;
    std::wstring getAPIName() override;
    const std::vector<std::wstring>& getAPINames() override;
    const std::vector<std::wstring>& getInputDeviceNames() override;
    const std::vector<std::wstring>& getOutputDeviceNames() override;
    int getInputDeviceChannels(int index) override;
    int getOutputDeviceChannels(int index) override;

private:
    // Runs on SDL's audio thread.
    static void SDLCALL sdlCallback(void* userData, Uint8* stream, int length);

    // The format requested at the last start and, once the device is open,
    // the format SDL granted.
    std::unique_ptr<SDL_AudioSpec> audioSpec;
    SDL_AudioDeviceID deviceId = 0;
    AudioDeviceCallback* callback = nullptr;
    // Written on the main thread only while the device is paused or closed;
    // the audio thread reads the callback and the output count.
    int numInputChannels = 0;
    int numOutputChannels = 2;
    double sampleRate = 44100.0;
    std::vector<std::wstring> apiNames;
    std::vector<std::wstring> inputDeviceNames;
    std::vector<std::wstring> outputDeviceNames;
    bool running = false;
};
