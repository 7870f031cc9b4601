#pragma once

#include <string>
#include <vector>

// How a running device asks for audio: called on the device's own thread
// with interleaved 32-bit float buffers. With the SDL device the input and
// output buffers are the same memory.
class AudioDeviceCallback {
public:
    virtual ~AudioDeviceCallback();
    virtual void process(const float* input, float* output, int frames) = 0;
};

// One audio output stream of a platform back end. Configured while
// stopped; from a successful start until stop returns it calls the
// callback once per buffer the hardware needs.
class AudioDevice {
public:
    virtual ~AudioDevice();

    virtual void setCallback(AudioDeviceCallback* callback) = 0;
    virtual void setNumChannels(int inputs, int outputs) = 0;
    virtual void setSampleRate(double rate) = 0;
    virtual void setAPI(const std::wstring& name) = 0;
    virtual void setDevices(const std::wstring& inputDevice, const std::wstring& outputDevice) = 0;
    // True when the stream now runs; false on failure or when already running.
    virtual bool start() = 0;
    virtual void stop() = 0;

    virtual int getNumInputChannels() = 0;
    virtual int getNumOutputChannels() = 0;
    virtual double getSampleRate() = 0;
    virtual std::wstring getAPIName() = 0;
    virtual const std::vector<std::wstring>& getAPINames() = 0;
    virtual const std::vector<std::wstring>& getInputDeviceNames() = 0;
    virtual const std::vector<std::wstring>& getOutputDeviceNames() = 0;
    virtual int getInputDeviceChannels(int index) = 0;
    virtual int getOutputDeviceChannels(int index) = 0;
};
