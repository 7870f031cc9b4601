/*
 * Exercises PortAudioDevice against whatever host APIs PortAudio finds, with ALSA's default
 * pointed at a null device by a global environment. Each test makes a LogWatch just before the
 * step it checks and counts exact log lines in what follows. Tests that need a working stream skip
 * when ALSA is not among the listed APIs. RecordingCallback notes through atomics what the audio
 * thread saw, and waitFor polls for it.
 */
#include "sound/PortAudioDevice.h"
#include "helper/Platform.h"
#include "tests/audio/TestSounders.h"
#include "tests/common/TestFiles.h"
#include "tests/common/TestLog.h"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// Before PortAudio first asks ALSA anything: the test's own home holds an
// ALSA configuration whose default device is the null device, which takes
// any stream and discards it. No JACK server is started.
class NullAlsaEnvironment : public testing::Environment {
public:
    // Runs once, before any test, because gtest sets up global environments first.
    void SetUp() override {
        TestFiles::writeBytes(TestFiles::testHome() + "/.asoundrc", "pcm.!default { type null }\n");
        // Keeps JACK clients from launching a server when PortAudio probes for JACK.
        setenv("JACK_NO_START_SERVER", "1", 1);
    }
};

// Registered during static initialisation, so it exists before main runs the tests; gtest takes
// ownership of the object.
const testing::Environment* const nullAlsa =
    testing::AddGlobalTestEnvironment(new NullAlsaEnvironment);

// Records what PortAudio hands over, without allocating or locking.
class RecordingCallback : public AudioDeviceCallback {
public:
    // Runs on the audio thread and writes two values per frame, matching the two output channels
    // the device reports.
    void process(const float* input, float* output, int frames) override {
        if (input != nullptr)
            inputGiven = true;
        if (std::this_thread::get_id() == mainThread)
            onMainThread = true;
        for (int i = 0; i < frames * 2; ++i) {
            if (output[i] != 0.0f)
                dirtyOutput = true;
            // Left for the next call, which must find zeros again.
            output[i] = 0.25f;
        }
        if (frames > 0)
            sawFrames = true;
        ++calls;
    }

    // Captured on the test's thread when the callback is built.
    std::thread::id mainThread = std::this_thread::get_id();
    std::atomic<int> calls{0};
    std::atomic<bool> inputGiven{false};
    std::atomic<bool> dirtyOutput{false};
    std::atomic<bool> onMainThread{false};
    std::atomic<bool> sawFrames{false};
};

// Only checks that ALSA is listed, not that its default device works.
bool hasNullAlsa(PortAudioDevice& device) {
    const std::vector<std::wstring>& apis = device.getAPINames();
    return std::find(apis.begin(), apis.end(), L"ALSA") != apis.end();
}

} // namespace

TEST(PortAudioDevice, ChoosesTheHostApiByItsExactName) {
    struct Case {
        const wchar_t* name;
        const wchar_t* displayName;
    };
    const Case cases[] = {
        {L"DirectSound", L"Windows DirectSound"},
        {L"Windows DirectSound", L"Windows DirectSound"},
        {L"ASIO", L"ASIO"},
        {L"MME", L"MME"},
        {L"WDM", L"Windows WDM-KS"},
        {L"Windows WDM-KS", L"Windows WDM-KS"},
        {L"WASAPI", L"Windows WASAPI"},
        {L"Windows WASAPI", L"Windows WASAPI"},
        {L"ALSA", L"ALSA"},
        {L"JACK", L"JACK Audio Connection Kit"},
        {L"JACK Audio Connection Kit", L"JACK Audio Connection Kit"},
        {L"OSS", L"OSS"},
        {L"CoreAudio", L"Core Audio"},
        {L"Core Audio", L"Core Audio"},
        // Anything else, small letters and near misses too, is DirectSound.
        {L"wasapi", L"Windows DirectSound"},
        {L"alsa", L"Windows DirectSound"},
        {L"ALSA ", L"Windows DirectSound"},
        {L"SDL", L"Windows DirectSound"},
        {L"", L"Windows DirectSound"},
    };
    PortAudioDevice device;
    // One device is reused, so each case also checks that setAPI works from any earlier choice and
    // logs exactly one line.
    for (const Case& c : cases) {
        std::string name = Platform::wideToUtf8(c.name);
        SCOPED_TRACE(name);
        LogWatch log;
        device.setAPI(c.name);
        EXPECT_EQ(device.getAPIName(), c.displayName);
        EXPECT_EQ(log.count("PortAudioDevice: API set to " + Platform::wideToUtf8(c.displayName) +
                            "\r\n"),
                  1)
            << log.text();
    }
}

TEST(PortAudioDevice, StartsWithDirectSoundWhichLinuxLacks) {
    LogWatch log;
    PortAudioDevice device;
    EXPECT_EQ(device.getAPIName(), L"Windows DirectSound");
    EXPECT_EQ(log.count("PortAudioDevice: API set to Windows DirectSound"), 1);
    EXPECT_EQ(log.count("PortAudioDevice: Unable to set\tAPI to Windows DirectSound"), 1)
        << log.text();
    // With the API missing there are no devices to list.
    EXPECT_TRUE(device.getOutputDeviceNames().empty());
    // The API is not there: start fails without a further line.
    LogWatch startLog;
    EXPECT_FALSE(device.start());
    EXPECT_EQ(startLog.text(), "");
    // The defaults are still reported: no input, two outputs, 44100 Hz.
    EXPECT_EQ(device.getNumInputChannels(), 0);
    EXPECT_EQ(device.getNumOutputChannels(), 2);
    EXPECT_EQ(device.getSampleRate(), 44100.0);
}

TEST(PortAudioDevice, ListsTheDevicesOfTheChosenApi) {
    PortAudioDevice device;
    if (!hasNullAlsa(device))
        GTEST_SKIP() << "ALSA offers no device here";
    LogWatch log;
    device.setAPI(L"ALSA");
    const std::vector<std::wstring>& outputs = device.getOutputDeviceNames();
    // ALSA's "default" entry is the one the written .asoundrc makes null.
    auto found = std::find(outputs.begin(), outputs.end(), L"default");
    ASSERT_NE(found, outputs.end());
    int index = static_cast<int>(found - outputs.begin());
    EXPECT_GE(device.getOutputDeviceChannels(index), 2);
    // Indices outside the list, on either side, report zero channels rather than failing.
    EXPECT_EQ(device.getOutputDeviceChannels(-1), 0);
    EXPECT_EQ(device.getOutputDeviceChannels(static_cast<int>(outputs.size())), 0);
    EXPECT_EQ(log.count("PortAudioDevice: Devices for ALSA API follow"), 1);
    EXPECT_EQ(log.count("\tOutput: default:channels="), 1) << log.text();

    // An API that is not there changes the name, not the lists.
    device.setAPI(L"CoreAudio");
    EXPECT_EQ(device.getAPIName(), L"Core Audio");
    EXPECT_EQ(device.getOutputDeviceNames(), outputs);
    EXPECT_FALSE(device.start());
}

TEST(PortAudioDevice, ARealStreamCallsBackUntilStopped) {
    PortAudioDevice device;
    if (!hasNullAlsa(device))
        GTEST_SKIP() << "ALSA offers no device here";
    device.setAPI(L"ALSA");
    RecordingCallback first;
    RecordingCallback second;
    device.setCallback(&first);

    LogWatch log;
    ASSERT_TRUE(device.start());
    EXPECT_EQ(log.count("PortAudioDevice: Using ALSA API.\r\n"), 1) << log.text();
    EXPECT_EQ(log.count("PortAudioDevice: Input device index = "), 1);
    EXPECT_EQ(log.count("PortAudioDevice: Output device index = "), 1);
    EXPECT_EQ(log.count("PortAudioDevice: Stream started successfully\r\n"), 1);
    EXPECT_EQ(device.getSampleRate(), 44100.0);
    ASSERT_TRUE(waitFor([&] { return first.calls >= 3; }));

    EXPECT_FALSE(device.start()) << "a running device does not start again";
    // A callback set while running waits for the next start.
    device.setCallback(&second);
    // More than two further calls after the switch show that the running stream still calls the
    // old callback.
    int before = first.calls;
    ASSERT_TRUE(waitFor([&] { return first.calls > before + 2; }));
    EXPECT_EQ(second.calls, 0);

    device.stop();
    int afterStop = first.calls;
    // The pause is long enough for several buffers, so any callback after stop() returned would
    // change the count.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(first.calls, afterStop) << "no callback after stop returned";
    // A second stop on a stopped device must be harmless.
    device.stop();

    EXPECT_FALSE(first.inputGiven) << "no input channels: no input buffer";
    EXPECT_FALSE(first.dirtyOutput) << "the output arrives zeroed";
    EXPECT_FALSE(first.onMainThread);
    EXPECT_TRUE(first.sawFrames);

    // The restart takes up the callback set while running, and the first callback gets no further
    // calls.
    ASSERT_TRUE(device.start());
    ASSERT_TRUE(waitFor([&] { return second.calls >= 2; }));
    device.stop();
    EXPECT_EQ(first.calls, afterStop);
}

TEST(PortAudioDevice, UnknownDeviceNamesOpenTheDefaultDevice) {
    PortAudioDevice device;
    if (!hasNullAlsa(device))
        GTEST_SKIP() << "ALSA offers no device here";
    device.setAPI(L"ALSA");
    RecordingCallback callback;
    device.setCallback(&callback);
    // "Default" comes first, so its output index line becomes the reference. Every other name must
    // match it, including the wrong-case and unknown ones.
    const wchar_t* names[] = {L"Default", L"default", L"no such device", L"DEFAULT"};
    std::string defaultLine;
    for (const wchar_t* name : names) {
        SCOPED_TRACE(Platform::wideToUtf8(name));
        device.setDevices(L"Default", name);
        LogWatch log;
        ASSERT_TRUE(device.start());
        device.stop();
        std::string text = log.text();
        std::size_t at = text.find("PortAudioDevice: Output device index = ");
        ASSERT_NE(at, std::string::npos);
        // The line runs up to the carriage return of the log's \r\n ending.
        std::string line = text.substr(at, text.find('\r', at) - at);
        if (defaultLine.empty())
            defaultLine = line;
        EXPECT_EQ(line, defaultLine);
    }
}

TEST(PortAudioDevice, AStreamThatCannotOpenIsLoggedWithPortAudiosReason) {
    PortAudioDevice device;
    if (!hasNullAlsa(device))
        GTEST_SKIP() << "ALSA offers no device here";
    RecordingCallback callback;
    device.setCallback(&callback);
    // OSS is there, with no device: no default output to open.
    {
        LogWatch apiLog;
        device.setAPI(L"OSS");
        // OSS must be listed and empty for the test to mean anything; otherwise the test is
        // skipped.
        if (apiLog.count("Devices for OSS API follow") != 1 ||
            !device.getOutputDeviceNames().empty())
            GTEST_SKIP() << "OSS is not an empty API here";
    }
    LogWatch log;
    EXPECT_FALSE(device.start());
    EXPECT_EQ(log.count("PortAudioDevice: Using OSS API."), 1) << log.text();
    EXPECT_EQ(log.count("PortAudioDevice Error: Could not open stream.\r\n"), 1) << log.text();
    EXPECT_EQ(log.count("Invalid device\r\n"), 1) << log.text();
    // Gives a wrongly opened stream time to call back before the count is checked.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(callback.calls, 0);

    // The failure leaves the device stopped: it starts on another API.
    device.setAPI(L"ALSA");
    EXPECT_TRUE(device.start());
    device.stop();
}
