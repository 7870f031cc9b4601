/*
 * Tests SDL2_0AudioDevice on SDL's dummy and disk drivers, picked through SDL_AUDIODRIVER.
 * PatternSounder, behind a ForwardingCallback, renders a pattern unique to each frame and records
 * what the audio thread handed it. With the disk driver, the test reads the raw file back as
 * native floats and compares it frame by frame against PatternSounder::valueAt.
 */
#include "SDL2.0Backend/SDL2.0AudioDevice.h"
#include "tests/audio/TestSounders.h"
#include "tests/common/TestFiles.h"
#include "tests/common/TestLog.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>

namespace {

// Each test brings up SDL's audio part on the driver it names and shuts it
// down again, so tests can use different drivers in one program.
class SDLAudioDeviceTest : public testing::Test {
protected:
    void TearDown() override {
        // Tests that shut SDL down themselves clear audioUp, so it is not quit twice.
        if (audioUp)
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    void startSDL(const char* driver) {
        // The variable must be set before SDL_InitSubSystem, which reads it to pick the driver.
        setenv("SDL_AUDIODRIVER", driver, 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
        audioUp = true;
    }
    // SDL's disk driver writes every buffer it plays into this file.
    std::string useDiskFile(const std::string& folder) {
        std::string file = folder + "/out.raw";
        // Read when the device opens; the retry test relies on this by changing it after SDL is
        // up.
        setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
        return file;
    }

    bool audioUp = false;
};

// Trailing bytes short of a whole float are dropped. memcpy copies the bytes rather than reading
// the string's storage as floats.
std::vector<float> floatsOf(const std::string& bytes) {
    std::vector<float> samples(bytes.size() / 4);
    if (!samples.empty())
        std::memcpy(samples.data(), bytes.data(), samples.size() * 4);
    return samples;
}

} // namespace

TEST_F(SDLAudioDeviceTest, RendersThroughTheSounderOnTheAudioThread) {
    startSDL("dummy");
    PatternSounder sounder;
    ForwardingCallback callback(sounder);
    LogWatch log;
    {
        SDL2_0AudioDevice device;
        device.setCallback(&callback);
        ASSERT_TRUE(device.start());
        // Once started, the device reports two input channels, unlike the zero it reports before
        // start.
        EXPECT_EQ(device.getNumInputChannels(), 2);
        EXPECT_EQ(device.getNumOutputChannels(), 2);
        EXPECT_EQ(device.getSampleRate(), 44100.0);
        ASSERT_TRUE(waitFor([&] { return sounder.calls >= 3; }));
        device.stop();
    }
    // A buffer of 32768 bytes on two channels: 4096 frames.
    EXPECT_EQ(sounder.lastFrames, 4096);
    EXPECT_TRUE(sounder.sameBuffer);
    EXPECT_FALSE(sounder.inputDiffered);
    EXPECT_FALSE(sounder.onMainThread);
    EXPECT_EQ(
        log.count("SDL2.0AudioDevice: Desired audioSpec: 0(in) 2(out); samplerate: 44100\r\n"), 1)
        << log.text();
    EXPECT_EQ(log.count("SDL2.0AudioDevice: Audio started. Using device: dummy\r\n"), 1);
    EXPECT_EQ(log.count("Obtained audioSpec different"), 0);
    // Exactly two lines carry the device prefix, the desired spec and the start line, so no
    // spec-difference line was written.
    EXPECT_EQ(log.count("SDL2.0AudioDevice: "), 2);
}

TEST_F(SDLAudioDeviceTest, StartsOnceStopsForGoodAndStartsAgain) {
    startSDL("dummy");
    PatternSounder sounder;
    ForwardingCallback callback(sounder);
    SDL2_0AudioDevice device;
    device.stop(); // never started: nothing happens
    device.setCallback(&callback);
    ASSERT_TRUE(device.start());
    ASSERT_TRUE(waitFor([&] { return sounder.calls >= 1; }));
    EXPECT_FALSE(device.start()) << "a running device does not start again";
    ASSERT_TRUE(waitFor([&] { return sounder.calls >= 3; })) << "and goes on running";

    device.stop();
    int afterStop = sounder.calls;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // 300 ms spans about three buffers of 4096 frames at 44100 Hz, about 93 ms each.
    EXPECT_EQ(sounder.calls, afterStop) << "no callback after stop returned";
    device.stop();
    EXPECT_EQ(sounder.calls, afterStop);

    ASSERT_TRUE(device.start());
    // Counting on from afterStop shows that the same sounder is called again after a restart.
    ASSERT_TRUE(waitFor([&] { return sounder.calls >= afterStop + 2; }));
    // Destroying a running device stops it first.
}

TEST_F(SDLAudioDeviceTest, TheDiskDriverPlaysExactlyWhatTheSounderRendered) {
    std::string folder = TestFiles::makeTempFolder("disk");
    std::string file = useDiskFile(folder);
    startSDL("disk");
    PatternSounder sounder;
    ForwardingCallback callback(sounder);
    {
        SDL2_0AudioDevice device;
        device.setCallback(&callback);
        ASSERT_TRUE(device.start());
        ASSERT_TRUE(waitFor([&] { return sounder.calls >= 4; }));
        device.stop();
    }
    // Quitting the audio part before the read makes the disk driver finish with the file first.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audioUp = false;

    std::vector<float> samples = floatsOf(TestFiles::readBytes(file));
    // SDL plays silence while the device is paused, before the first and
    // after the last callback.
    std::size_t first = 0;
    while (first < samples.size() && samples[first] == 0.0f)
        ++first;
    ASSERT_LT(first, samples.size());
    // An even offset means the data starts on a frame boundary, left channel first.
    ASSERT_EQ(first % 2, 0u);
    // Read after the device is gone, so no callback can still add to it.
    std::int64_t rendered = sounder.framesRendered;
    ASSERT_GE(samples.size() - first, static_cast<std::size_t>(rendered * 2));
    for (std::int64_t n = 0; n < rendered; ++n) {
        for (int c = 0; c < 2; ++c) {
            float got = samples[first + static_cast<std::size_t>(n * 2 + c)];
            ASSERT_EQ(got, PatternSounder::valueAt(n, c)) << "frame " << n << " channel " << c;
        }
    }
    // Only silence may follow the last rendered frame.
    for (std::size_t i = first + static_cast<std::size_t>(rendered * 2); i < samples.size(); ++i)
        ASSERT_EQ(samples[i], 0.0f);
}

TEST_F(SDLAudioDeviceTest, WithoutACallbackItPlaysSilence) {
    std::string folder = TestFiles::makeTempFolder("disk");
    std::string file = useDiskFile(folder);
    startSDL("disk");
    {
        SDL2_0AudioDevice device;
        ASSERT_TRUE(device.start());
        // Several buffers' worth of callbacks on the audio thread.
        ASSERT_TRUE(waitFor([&] { return TestFiles::readBytes(file).size() >= 8 * 32768; }));
        device.stop();
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audioUp = false;
    std::vector<float> samples = floatsOf(TestFiles::readBytes(file));
    ASSERT_FALSE(samples.empty());
    for (std::size_t i = 0; i < samples.size(); ++i)
        ASSERT_EQ(samples[i], 0.0f) << i;
}

TEST_F(SDLAudioDeviceTest, AFailedStartIsLoggedCallsNothingAndCanBeRetried) {
    PatternSounder sounder;
    ForwardingCallback callback(sounder);
    SDL2_0AudioDevice device;
    device.setCallback(&callback);

    // SDL's audio part not running, then a disk file that cannot be made.
    {
        LogWatch log;
        // SDL's audio part is not yet initialised, so opening the device fails.
        EXPECT_FALSE(device.start());
        EXPECT_EQ(log.count("SDL2.0AudioDevice: Could not open audio device:"), 1) << log.text();
    }
    std::string folder = TestFiles::makeTempFolder("disk");
    // A file in a folder that does not exist cannot be created, so opening fails even with SDL up.
    setenv("SDL_DISKAUDIOFILE", (folder + "/missing/out.raw").c_str(), 1);
    startSDL("disk");
    {
        LogWatch log;
        EXPECT_FALSE(device.start());
        EXPECT_EQ(log.count("SDL2.0AudioDevice: Could not open audio device:"), 1) << log.text();
        EXPECT_EQ(log.count("Audio started"), 0);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(sounder.calls, 0);
    // Stopping after failed starts must do nothing.
    device.stop();

    // Pointing the disk file at the existing folder lets the same device object start.
    useDiskFile(folder);
    ASSERT_TRUE(device.start());
    ASSERT_TRUE(waitFor([&] { return sounder.calls >= 1; }));
    device.stop();
}

TEST_F(SDLAudioDeviceTest, OffersOneApiAndOneDeviceEachWay) {
    SDL2_0AudioDevice device;
    // Both setters are accepted and ignored: the names below stay fixed.
    device.setAPI(L"ALSA");
    device.setDevices(L"x", L"y");
    EXPECT_EQ(device.getAPIName(), L"SDL 2.0");
    EXPECT_EQ(device.getAPINames(), std::vector<std::wstring>{L"SDL 2.0"});
    EXPECT_EQ(device.getInputDeviceNames(), std::vector<std::wstring>{L"SDL Input"});
    EXPECT_EQ(device.getOutputDeviceNames(), std::vector<std::wstring>{L"SDL Output"});
    // Any device index reports two channels, here 5 on the input side.
    EXPECT_EQ(device.getInputDeviceChannels(5), 2);
    EXPECT_EQ(device.getOutputDeviceChannels(0), 2);
    EXPECT_EQ(device.getNumInputChannels(), 0);
    EXPECT_EQ(device.getNumOutputChannels(), 2);
    EXPECT_EQ(device.getSampleRate(), 44100.0);
}
