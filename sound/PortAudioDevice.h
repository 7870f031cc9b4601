#pragma once

#include "sound/AudioDevice.h"

#include <portaudio.h>

// Audio output through a PortAudio stream on a host API chosen by name.
class PortAudioDevice : public AudioDevice {
public:
    PortAudioDevice();
    ~PortAudioDevice() override;

    PortAudioDevice(const PortAudioDevice&) = delete;
    PortAudioDevice& operator=(const PortAudioDevice&) = delete;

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
    enum class Direction { Input, Output };

    // What the stream callback reads: fixed when the stream is opened, so a
    // callback set while running waits for the next start.
    struct StreamContext {
        AudioDeviceCallback* callback = nullptr;
        int outputChannels = 0;
    };

    // The device of the chosen host API whose name is exactly the given one,
    // else the API's default device of that direction.
    PaDeviceIndex findDevice(const std::wstring& name, Direction direction);

    // Runs on PortAudio's callback thread.
    static int paCallback(const void* input, void* output, unsigned long frames,
                          const PaStreamCallbackTimeInfo* timeInfo,
                          PaStreamCallbackFlags statusFlags, void* userData);

    PaStream* stream = nullptr;
    AudioDeviceCallback* callback = nullptr;
    std::wstring inputDeviceName = L"Default";
    std::wstring outputDeviceName = L"Default";
    int numInputChannels = 0;
    int numOutputChannels = 2;
    double sampleRate = 44100.0;
    PaHostApiTypeId hostApiType = paDirectSound;
    std::wstring apiName;
    std::vector<std::wstring> apiNames;
    std::vector<std::wstring> inputDeviceNames;
    std::vector<std::wstring> outputDeviceNames;
    std::vector<int> inputDeviceChannels;
    std::vector<int> outputDeviceChannels;
    bool running = false;
    bool initialised = false;
    StreamContext streamContext;
};
