/*
 * Implements AudioDevice on PortAudio. The constructor initialises the library and chooses an API.
 * setAPI maps an option name to a host API through the name table and fills the device lists,
 * while the other setters only store choices. start turns those choices into stream parameters,
 * opens the stream and runs it. PortAudio then calls paCallback on its own thread with the
 * StreamContext that start filled, until stop or the destructor closes the stream before the
 * library is terminated.
 */
#include "sound/PortAudioDevice.h"

#include "helper/DebugLog.h"
#include "helper/UTF8File.h"

#include <algorithm>
#include <cstring>

namespace {

// One accepted option name, the host API it selects and the name kept as apiName.
struct HostApiName {
    const wchar_t* name;
    PaHostApiTypeId type;
    const wchar_t* displayName;
};

// The names the audio option accepts, tried in this order and compared
// exactly; anything else means DirectSound.
const HostApiName hostApiNames[] = {
    {L"DirectSound", paDirectSound, L"Windows DirectSound"},
    {L"Windows DirectSound", paDirectSound, L"Windows DirectSound"},
    {L"ASIO", paASIO, L"ASIO"},
    {L"MME", paMME, L"MME"},
    {L"WDM", paWDMKS, L"Windows WDM-KS"},
    {L"Windows WDM-KS", paWDMKS, L"Windows WDM-KS"},
    {L"WASAPI", paWASAPI, L"Windows WASAPI"},
    {L"Windows WASAPI", paWASAPI, L"Windows WASAPI"},
    {L"ALSA", paALSA, L"ALSA"},
    {L"JACK", paJACK, L"JACK Audio Connection Kit"},
    {L"JACK Audio Connection Kit", paJACK, L"JACK Audio Connection Kit"},
    {L"OSS", paOSS, L"OSS"},
    {L"CoreAudio", paCoreAudio, L"Core Audio"},
    {L"Core Audio", paCoreAudio, L"Core Audio"},
};

// Compares exactly, case included: 'alsa' matches nothing and falls to the first entry.
const HostApiName& lookUpHostApi(const std::wstring& name) {
    for (const HostApiName& entry : hostApiNames) {
        if (name == entry.name)
            return entry;
    }
    return hostApiNames[0];
}

// Types outside the table give nullptr, and start then logs no API line.
const wchar_t* usingApiMessage(PaHostApiTypeId type) {
    switch (type) {
    case paDirectSound:
        return L"PortAudioDevice: Using DirectSound API.";
    case paASIO:
        return L"PortAudioDevice: Using ASIO API.";
    case paMME:
        return L"PortAudioDevice: Using MME API.";
    case paWDMKS:
        return L"PortAudioDevice: Using WDM API.";
    case paWASAPI:
        return L"PortAudioDevice: Using WASAPI API.";
    case paALSA:
        return L"PortAudioDevice: Using ALSA API.";
    case paJACK:
        return L"PortAudioDevice: Using JACK API.";
    case paOSS:
        return L"PortAudioDevice: Using OSS API.";
    case paCoreAudio:
        return L"PortAudioDevice: Using CoreAudio API.";
    default:
        return nullptr;
    }
}

// A null name gives an empty string; otherwise the bytes up to the first NUL are read as UTF-8.
std::wstring fromUtf8(const char* text) {
    std::wstring wide;
    if (text != nullptr)
        UTF8File::charToWstring(text, wide);
    return wide;
}

// nullptr when the type has no index among PortAudio's host APIs.
const PaHostApiInfo* hostApiInfo(PaHostApiTypeId type) {
    PaHostApiIndex index = Pa_HostApiTypeIdToHostApiIndex(type);
    if (index < 0)
        return nullptr;
    return Pa_GetHostApiInfo(index);
}

} // namespace

PortAudioDevice::PortAudioDevice() {
    PaError result = Pa_Initialize();
    if (result != paNoError) {
        DEBUG_LOG(L"PortAudioDevice Error: Could not initialise.");
    } else {
        initialised = true;
        // Only APIs with at least one device are listed, under PortAudio's own names, which need
        // not be the table's display names.
        PaHostApiIndex count = Pa_GetHostApiCount();
        for (PaHostApiIndex i = 0; i < count; ++i) {
            const PaHostApiInfo* info = Pa_GetHostApiInfo(i);
            if (info != nullptr && info->deviceCount > 0)
                apiNames.push_back(fromUtf8(info->name));
        }
    }
    // A device always has a chosen API; the application chooses again with
    // the audio option.
    setAPI(L"DirectSound");
}

// The stream is stopped before Pa_Terminate ends the library it depends on.
PortAudioDevice::~PortAudioDevice() {
    if (running)
        stop();
    if (initialised)
        Pa_Terminate();
}

void PortAudioDevice::setCallback(AudioDeviceCallback* newCallback) {
    callback = newCallback;
}

void PortAudioDevice::setNumChannels(int inputs, int outputs) {
    numInputChannels = inputs;
    numOutputChannels = outputs;
}

void PortAudioDevice::setSampleRate(double rate) {
    sampleRate = rate;
}

void PortAudioDevice::setAPI(const std::wstring& name) {
    const HostApiName& entry = lookUpHostApi(name);
    // The type and display name change even when the API is absent, so getAPIName can name an API
    // that start will refuse.
    hostApiType = entry.type;
    apiName = entry.displayName;
    DEBUG_LOG(L"PortAudioDevice: API set to " << apiName);

    // Without PortAudio nothing may be asked of it; the lists stay as they
    // were, as for an API that is not present.
    const PaHostApiInfo* info = initialised ? hostApiInfo(hostApiType) : nullptr;
    if (info == nullptr) {
        DEBUG_LOG(L"PortAudioDevice: Unable to set\tAPI to " << apiName);
        return;
    }

    // The four lists are rebuilt together, so entry k of a names list and entry k of its channels
    // list describe the same device.
    inputDeviceNames.clear();
    outputDeviceNames.clear();
    inputDeviceChannels.clear();
    outputDeviceChannels.clear();
    DEBUG_LOG(L"PortAudioDevice: Devices for " << apiName << L" API follow");

    PaHostApiIndex apiIndex = Pa_HostApiTypeIdToHostApiIndex(hostApiType);
    for (int i = 0; i < info->deviceCount; ++i) {
        // Devices are numbered per API from 0. Pa_GetDeviceInfo needs the global index, which is
        // also the id that is logged.
        PaDeviceIndex global = Pa_HostApiDeviceIndexToDeviceIndex(apiIndex, i);
        const PaDeviceInfo* device = Pa_GetDeviceInfo(global);
        if (device == nullptr)
            continue;
        std::wstring deviceName = fromUtf8(device->name);
        // A device with both inputs and outputs appears in both lists under the same name.
        if (device->maxInputChannels > 0) {
            inputDeviceNames.push_back(deviceName);
            inputDeviceChannels.push_back(device->maxInputChannels);
            DEBUG_LOG(L"\tInput: " << deviceName << L":channels=" << device->maxInputChannels
                                   << L":id=" << global);
        }
        if (device->maxOutputChannels > 0) {
            outputDeviceNames.push_back(deviceName);
            outputDeviceChannels.push_back(device->maxOutputChannels);
            DEBUG_LOG(L"\tOutput: " << deviceName << L":channels=" << device->maxOutputChannels
                                    << L":id=" << global);
        }
    }
}

void PortAudioDevice::setDevices(const std::wstring& inputDevice,
                                 const std::wstring& outputDevice) {
    inputDeviceName = inputDevice;
    outputDeviceName = outputDevice;
}

PaDeviceIndex PortAudioDevice::findDevice(const std::wstring& name, Direction direction) {
    const PaHostApiInfo* info = hostApiInfo(hostApiType);
    if (info == nullptr)
        return paNoDevice;
    // The API's default device may be paNoDevice when the API has none in that direction. It
    // answers both the name Default and any name that matches no device.
    PaDeviceIndex fallback =
        direction == Direction::Input ? info->defaultInputDevice : info->defaultOutputDevice;
    if (name == L"Default")
        return fallback;

    // Device names are UTF-8 and compared byte for byte, whatever channels
    // the device has.
    std::string wanted;
    UTF8File::wstringToChar(name, wanted, true);
    PaHostApiIndex apiIndex = Pa_HostApiTypeIdToHostApiIndex(hostApiType);
    for (int i = 0; i < info->deviceCount; ++i) {
        PaDeviceIndex global = Pa_HostApiDeviceIndexToDeviceIndex(apiIndex, i);
        const PaDeviceInfo* device = Pa_GetDeviceInfo(global);
        if (device != nullptr && device->name != nullptr && wanted == device->name)
            return global;
    }
    return fallback;
}

bool PortAudioDevice::start() {
    // Refused without PortAudio, while a stream runs, or when the chosen API is not present.
    if (!initialised || running || Pa_HostApiTypeIdToHostApiIndex(hostApiType) == paHostApiNotFound)
        return false;

    if (const wchar_t* message = usingApiMessage(hostApiType))
        DEBUG_LOG(message);

    PaStreamParameters input;
    std::memset(&input, 0, sizeof input);
    input.device = findDevice(inputDeviceName, Direction::Input);
    input.channelCount = numInputChannels;
    input.sampleFormat = paFloat32;
    const PaDeviceInfo* inputInfo = Pa_GetDeviceInfo(input.device);
    // Without device info, as for paNoDevice, the suggested latency is 0.
    input.suggestedLatency = inputInfo != nullptr ? inputInfo->defaultLowInputLatency : 0.0;
    input.hostApiSpecificStreamInfo = nullptr;
    DEBUG_LOG(L"PortAudioDevice: Input device index = " << input.device);

    PaStreamParameters output;
    std::memset(&output, 0, sizeof output);
    output.device = findDevice(outputDeviceName, Direction::Output);
    output.channelCount = numOutputChannels;
    output.sampleFormat = paFloat32;
    const PaDeviceInfo* outputInfo = Pa_GetDeviceInfo(output.device);
    output.suggestedLatency = outputInfo != nullptr ? outputInfo->defaultLowOutputLatency : 0.0;
    output.hostApiSpecificStreamInfo = nullptr;
    DEBUG_LOG(L"PortAudioDevice: Output device index = " << output.device);

    // Only the output side is checked. When it rejects the stored rate, the rate becomes 48000 and
    // stays in sampleRate for later starts. A second rejection is only logged, and the stream is
    // still opened at 48000.
    if (Pa_IsFormatSupported(nullptr, &output, sampleRate) == paInvalidSampleRate) {
        DEBUG_LOG(L"44100Hz samplerate not supported, using 48000Hz.");
        sampleRate = 48000.0;
        if (Pa_IsFormatSupported(nullptr, &output, sampleRate) == paInvalidSampleRate)
            DEBUG_LOG(L"48000Hz not supported either?");
    }

    // The callback is copied into the context here, so a setCallback during a run reaches the
    // stream only at the next start.
    streamContext.callback = callback;
    // A negative count is held at 0, so the fill length in paCallback is never formed from a
    // negative number.
    streamContext.outputChannels = numOutputChannels > 0 ? numOutputChannels : 0;
    // A side with fewer than one channel is passed as null, which opens an output-only or
    // input-only stream; the buffer size is left to PortAudio.
    PaError result = Pa_OpenStream(&stream, numInputChannels >= 1 ? &input : nullptr,
                                   numOutputChannels >= 1 ? &output : nullptr, sampleRate,
                                   paFramesPerBufferUnspecified, paNoFlag,
                                   &PortAudioDevice::paCallback, &streamContext);
    if (result != paNoError) {
        stream = nullptr;
        DEBUG_LOG(L"PortAudioDevice Error: Could not open stream.");
        DEBUG_LOG(fromUtf8(Pa_GetErrorText(result)));
        return false;
    }

    if (Pa_StartStream(stream) != paNoError) {
        DEBUG_LOG(L"PortAudioDevice Error: Could not start stream.");
        // A stream that opened but did not start is closed again, leaving the device as it was
        // before the call.
        Pa_CloseStream(stream);
        stream = nullptr;
        return false;
    }

    DEBUG_LOG(L"PortAudioDevice: Stream started successfully");
    running = true;
    return true;
}

void PortAudioDevice::stop() {
    if (!initialised || !running)
        return;
    // Returns after the buffers in flight have played and the last callback
    // has returned.
    Pa_StopStream(stream);
    // Closing frees the stream; with running false, start may open a new one.
    Pa_CloseStream(stream);
    stream = nullptr;
    running = false;
}

int PortAudioDevice::paCallback(const void* input, void* output, unsigned long frames,
                                const PaStreamCallbackTimeInfo*, PaStreamCallbackFlags,
                                void* userData) {
    // userData is the device's own streamContext, so the device must outlive the stream, which
    // stop and the destructor provide.
    const auto* context = static_cast<const StreamContext*>(userData);
    auto* out = static_cast<float*>(output);
    // Output is cleared first, so a callback that writes nothing, or no callback at all, gives
    // silence. Example: 256 frames of 2 channels clear 512 floats.
    if (out != nullptr)
        std::fill(out, out + frames * static_cast<unsigned long>(context->outputChannels), 0.0f);
    if (context->callback != nullptr)
        context->callback->process(static_cast<const float*>(input), out, static_cast<int>(frames));
    // The stream goes on until stop; the callback never ends it.
    return paContinue;
}

int PortAudioDevice::getNumInputChannels() {
    return numInputChannels;
}

int PortAudioDevice::getNumOutputChannels() {
    return numOutputChannels;
}

double PortAudioDevice::getSampleRate() {
    return sampleRate;
}

std::wstring PortAudioDevice::getAPIName() {
    return apiName;
}

const std::vector<std::wstring>& PortAudioDevice::getAPINames() {
    return apiNames;
}

const std::vector<std::wstring>& PortAudioDevice::getInputDeviceNames() {
    return inputDeviceNames;
}

const std::vector<std::wstring>& PortAudioDevice::getOutputDeviceNames() {
    return outputDeviceNames;
}

// An index outside the list has no device: 0 channels.
int PortAudioDevice::getInputDeviceChannels(int index) {
    if (index < 0 || index >= static_cast<int>(inputDeviceChannels.size()))
        return 0;
    return inputDeviceChannels[static_cast<std::size_t>(index)];
}

// The same bounds rule as for inputs applies; index k matches entry k of getOutputDeviceNames.
int PortAudioDevice::getOutputDeviceChannels(int index) {
    if (index < 0 || index >= static_cast<int>(outputDeviceChannels.size()))
        return 0;
    return outputDeviceChannels[static_cast<std::size_t>(index)];
}
