#include "SDL2.0Backend/SDL2.0AudioDevice.h"

#include "helper/DebugLog.h"
#include "helper/UTF8File.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

const int framesPerBuffer = 4096;

// The rate SDL is asked for: truncated, and kept inside int so that an odd
// request can never make the conversion undefined.
int requestedRate(double rate) {
    if (!(rate > 0.0))
        return 0;
    if (rate >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return static_cast<int>(rate);
}

std::wstring fromUtf8(const char* text) {
    std::wstring wide;
    if (text != nullptr)
        UTF8File::charToWstring(text, wide);
    return wide;
}

} // namespace

SDL2_0AudioDevice::SDL2_0AudioDevice()
    : apiNames{L"SDL 2.0"}, inputDeviceNames{L"SDL Input"}, outputDeviceNames{L"SDL Output"} {}

SDL2_0AudioDevice::~SDL2_0AudioDevice() {
    if (running)
        stop();
}

void SDL2_0AudioDevice::setCallback(AudioDeviceCallback* newCallback) {
    callback = newCallback;
}

void SDL2_0AudioDevice::setNumChannels(int inputs, int outputs) {
    numInputChannels = inputs;
    numOutputChannels = outputs;
}

void SDL2_0AudioDevice::setSampleRate(double rate) {
    sampleRate = rate;
}

// SDL offers one API and one device in each direction: there is nothing to
// choose.
void SDL2_0AudioDevice::setAPI(const std::wstring&) {}

void SDL2_0AudioDevice::setDevices(const std::wstring&, const std::wstring&) {}

bool SDL2_0AudioDevice::start() {
    if (running)
        return false;
    audioSpec.reset();

    std::unique_ptr<SDL_AudioSpec> desired(new SDL_AudioSpec());
    desired->freq = requestedRate(sampleRate);
    desired->format = AUDIO_F32LSB;
    int channels = numInputChannels > numOutputChannels ? numInputChannels : numOutputChannels;
    // SDL keeps the count in a byte; a count it cannot hold becomes 0,
    // which SDL replaces by its default.
    desired->channels = static_cast<Uint8>(channels < 0 || channels > 255 ? 0 : channels);
    desired->samples = framesPerBuffer;
    desired->callback = &SDL2_0AudioDevice::sdlCallback;
    desired->userdata = this;
    audioSpec = std::move(desired);

    DEBUG_LOG(L"SDL2.0AudioDevice: Desired audioSpec: "
              << numInputChannels << L"(in) " << numOutputChannels << L"(out); samplerate: "
              << sampleRate);

    std::unique_ptr<SDL_AudioSpec> obtained(new SDL_AudioSpec());
    // No allowed changes: SDL converts to the requested format itself when
    // the hardware differs, so the callback always sees 32-bit floats.
    SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, audioSpec.get(), obtained.get(), 0);
    if (id == 0) {
        deviceId = 0;
        DEBUG_LOG(L"SDL2.0AudioDevice: Could not open audio device:" << fromUtf8(SDL_GetError()));
        return false;
    }
    deviceId = id;

    bool different = obtained->freq != audioSpec->freq || obtained->format != audioSpec->format ||
                     obtained->channels != audioSpec->channels ||
                     obtained->samples != audioSpec->samples;
    audioSpec = std::move(obtained);
    // The callback divides by the output count, so the granted counts are
    // in place before the device is unpaused (unpausing publishes them to
    // the audio thread).
    numInputChannels = audioSpec->channels;
    numOutputChannels = audioSpec->channels;
    sampleRate = audioSpec->freq;
    if (different)
        DEBUG_LOG(L"SDL2.0AudioDevice: Obtained audioSpec different to requested.");

    SDL_PauseAudioDevice(deviceId, 0);
    running = true;
    DEBUG_LOG(L"SDL2.0AudioDevice: Audio started. Using device: "
              << fromUtf8(SDL_GetCurrentAudioDriver()));
    return true;
}

void SDL2_0AudioDevice::stop() {
    if (!running)
        return;
    SDL_PauseAudioDevice(deviceId, 1);
    // Returns only after the audio thread has finished its last callback.
    SDL_CloseAudioDevice(deviceId);
    deviceId = 0;
    audioSpec.reset();
    running = false;
}

void SDLCALL SDL2_0AudioDevice::sdlCallback(void* userData, Uint8* stream, int length) {
    auto* device = static_cast<SDL2_0AudioDevice*>(userData);
    int channels = device->numOutputChannels;
    AudioDeviceCallback* target = device->callback;
    if (target == nullptr || channels <= 0 || length <= 0) {
        // Nobody to render: play silence rather than whatever SDL's buffer
        // held (0.0f is all zero bytes).
        if (length > 0)
            std::memset(stream, 0, static_cast<std::size_t>(length));
        return;
    }
    int frames = (length / 4) / channels;
    auto* samples = reinterpret_cast<float*>(stream);
    target->process(samples, samples, frames);
}

int SDL2_0AudioDevice::getNumInputChannels() {
    return numInputChannels;
}

int SDL2_0AudioDevice::getNumOutputChannels() {
    return numOutputChannels;
}

double SDL2_0AudioDevice::getSampleRate() {
    return sampleRate;
}

std::wstring SDL2_0AudioDevice::getAPIName() {
    return L"SDL 2.0";
}

const std::vector<std::wstring>& SDL2_0AudioDevice::getAPINames() {
    return apiNames;
}

const std::vector<std::wstring>& SDL2_0AudioDevice::getInputDeviceNames() {
    return inputDeviceNames;
}

const std::vector<std::wstring>& SDL2_0AudioDevice::getOutputDeviceNames() {
    return outputDeviceNames;
}

int SDL2_0AudioDevice::getInputDeviceChannels(int) {
    return 2;
}

int SDL2_0AudioDevice::getOutputDeviceChannels(int) {
    return 2;
}
