#pragma once

#include "sound/AudioDevice.h"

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

    // The members are filled in with the device's implementation.
};
