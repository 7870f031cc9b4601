// The SDL application under a real X display: start-up and its failures,
// the main loop's timing with a test clock, input routed from synthetic SDL
// events, and the order of shut-down.

#include "SDL2.0Backend/SDL2.0Application.h"
#include "application/CmdLineParams.h"
#include "application/GameState.h"
#include "sound/Sounder.h"
#include "tests/common/TestFiles.h"
#include "tests/spine/TestGame.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>
#include <thread>

using TestGame::events;
using TestGame::LogCapture;

namespace {

// Drives an SDL2_0Application through gtest fixtures that build it from narrow argument lists,
// widened char by char into the wide strings CmdLineParams takes. The fixtures push synthetic
// events onto SDL's real queue and read back the strings that the TestGame doubles append to the
// shared events list. A frame is forced by pushing a quit behind the inputs, so one call to run
// handles that burst, does at most one update and draws once. TimingTest replaces the
// application's tick source with a closure that advances by scripted intervals and calls quit
// after a set count, then splits the events list into per-frame update counts and draw fractions.
// Because init is given a raw pointer to the parameters, the fixture destroys the application
// before the parameters.
std::vector<std::wstring> wide(const std::vector<std::string>& arguments) {
    std::vector<std::wstring> out;
    for (const std::string& argument : arguments)
        out.emplace_back(argument.begin(), argument.end());
    return out;
}

// The folder where a run writes its key bindings and options; tests read those files back from
// here.
std::string configFolder() {
    return std::string(std::getenv("XDG_CONFIG_HOME")) + "/Selvar";
}

// Owns one application and its parameters per test; SetUp clears TestGame's recorded state and the
// user folder so no earlier run's files or events leak in.
class ApplicationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set by ./test.sh; a hand run gets the same silent audio driver.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        TestGame::reset();
        TestGame::clearUserFolder();
    }

    void TearDown() override {
        // The application goes first: getCmdLineParams hands back the pointer given to init, so
        // the parameters must outlive it.
        app.reset();
        params.reset();
    }

    void start(const std::vector<std::string>& arguments) {
        // Assigning a new application destroys any previous one before its parameters are replaced
        // on the next line.
        app = std::make_unique<SDL2_0Application>();
        params = std::make_unique<CmdLineParams>(wide(arguments));
        app->init(params.get());
    }

    // A small window, the loading screen replaced by the start state, and
    // the events that start-up left behind drained, so that what a test
    // pushes is all the loop sees.
    void startPlaying() {
        start({"--window", "--width", "640", "--height", "360"});
        ASSERT_FALSE(app->isQuitRequested());
        // Puts TestStart in place of the loading screen without running the loop.
        app->changeState(L"-start state-", L"");
        ASSERT_EQ(std::wstring(L"TestStart"), app->getCurrentState()->getName());
        // Each round pumps before flushing, so whatever the system has delivered by then is moved
        // into SDL's queue and cleared; a flush alone would only clear what is already queued.
        for (int i = 0; i < 3; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            SDL_PumpEvents();
            SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        }
        // Entries made by the state change and the drain are dropped, so a test's expectations
        // start from empty lists.
        events.clear();
        TestGame::motions.clear();
    }

    // A fresh application, as startPlaying makes it; one run of the main
    // loop per application, since a quit request stays.
    void restart() {
        app.reset();
        params.reset();
        // The user folder is cleared between the two applications, so the second starts from the
        // same files as the first.
        TestGame::clearUserFolder();
        startPlaying();
    }

    // SDL_PushEvent returns 1 when the event was queued, 0 when a filter dropped it and a negative
    // value on error.
    static void push(SDL_Event event) { ASSERT_EQ(1, SDL_PushEvent(&event)); }

    // Only the type, state, repeat flag, keycode and modifier bits are set; SDL_zero leaves the
    // scancode and window id at zero. A nonzero repeat marks an auto-repeat press.
    static void pushKey(Uint32 type, SDL_Keycode key, Uint16 modifiers, Uint8 repeat = 0) {
        SDL_Event event;
        SDL_zero(event);
        event.type = type;
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.repeat = repeat;
        event.key.keysym.sym = key;
        event.key.keysym.mod = modifiers;
        push(event);
    }

    static void pushButton(Uint32 type, SDL_JoystickID which, Uint8 button) {
        SDL_Event event;
        SDL_zero(event);
        event.type = type;
        // The joystick instance id, which the routing turns into the joyN prefix of the input
        // name.
        event.cbutton.which = which;
        event.cbutton.button = button;
        push(event);
    }

    static void pushAxis(SDL_JoystickID which, Uint8 axis, Sint16 value) {
        SDL_Event event;
        SDL_zero(event);
        event.type = SDL_CONTROLLERAXISMOTION;
        event.caxis.which = which;
        event.caxis.axis = axis;
        // The full range is -32768 to 32767; the controller test shows how the ends map.
        event.caxis.value = value;
        push(event);
    }

    static void pushQuit() {
        SDL_Event event;
        SDL_zero(event);
        event.type = SDL_QUIT;
        push(event);
    }

    // Runs one frame: everything pushed so far, a quit request, one update
    // at most and one draw.
    void runOneFrame() {
        // The quit sits behind everything the test pushed, so run handles the whole burst before
        // it returns.
        pushQuit();
        app->run();
    }

    // The input that reached the states, without updates and draws.
    static std::vector<std::string> inputEvents() {
        std::vector<std::string> kept;
        for (const std::string& entry : events) {
            // rfind with position 0 only matches at the start, so this is a starts-with test for
            // the two frame entries.
            if (entry.rfind("update ", 0) != 0 && entry.rfind("draw ", 0) != 0)
                kept.push_back(entry);
        }
        return kept;
    }

    std::unique_ptr<SDL2_0Application> app;
    std::unique_ptr<CmdLineParams> params;
};

TEST_F(ApplicationTest, StartsInOrderRunsTheLoadingScreenAndShutsDownInOrder) {
    // Makes the start state ask to quit after its third update, so the run below ends on its own.
    TestGame::config.behaviour[L"TestStart"].quitAfterUpdates = 3;
    LogCapture log;
    // A temporary application that was never initialised has no parameters to return.
    EXPECT_EQ(nullptr, SDL2_0Application().getCmdLineParams());
    start({"--window", "--width", "640", "--height", "360"});
    EXPECT_EQ(params.get(), app->getCmdLineParams());
    ASSERT_FALSE(app->isQuitRequested());
    EXPECT_EQ(L"", app->getStartFailure());
    EXPECT_TRUE(log.inOrder({
        "SDL2.0Application: Initialised AppSettings.",
        "SDL2.0Application: Handled all command line params.",
        "SDL2.0Application: Screen width = 640; Screen height = 360",
        "SDL2.0Application: SDL Initialised",
        "SDL2.0Application: Display is 32bit.",
        "SDL2.0Application: Window constructed.",
        "SDL2.0Application: OpenGL context created.",
        "SDL2.0Application: Drawer initialised.",
        "SDL2.0Application: Initialised 0 controllers.",
        "SDL2.0Application: Using SDL2.0AudioDevice for sound",
        "SDL2.0Application: Sounder initialised.",
        "SDL2.0Application: Audio device started.",
        "SDL2.0Application: Audio device num channels: ",
        "SDL2.0Application: Audio device samplerate: 44100\n",
        "SDL2.0Application: Initialisation complete.",
    })) << log.text();
    // Start-up itself reaches the drawer only twice: it is made, then initialised with the window
    // size.
    EXPECT_EQ(std::vector<std::string>({"drawer made", "initialise 640 360"}), events);
    // The drawing area reported is the drawer's, here 1280 by 720 for a 640 by 360 window.
    EXPECT_EQ(TwoFloats(1280.0f, 720.0f), app->getDrawingAreaSize());
    EXPECT_EQ(std::wstring(L"LoadingScreen"), app->getCurrentState()->getName());
    ASSERT_NE(nullptr, app->getWindow());
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(app->getWindow(), &width, &height);
    EXPECT_EQ(640, width);
    EXPECT_EQ(360, height);
    EXPECT_NE(0u, SDL_GetWindowFlags(app->getWindow()) & SDL_WINDOW_OPENGL);
    EXPECT_EQ(0u, SDL_GetWindowFlags(app->getWindow()) & SDL_WINDOW_FULLSCREEN);
    // SDL_QUERY reads the cursor state without changing it.
    EXPECT_EQ(SDL_DISABLE, SDL_ShowCursor(SDL_QUERY));

    // The audio thread pulls its buffers through the application.
    auto* sounder = dynamic_cast<TestGame::TestSounder*>(app->getSounder().get());
    ASSERT_NE(nullptr, sounder);
    EXPECT_EQ(2, sounder->numOutputChannels);
    EXPECT_EQ(44100.0, sounder->sampleRate);
    // Waits at most 200 × 25 ms, five seconds, for the audio thread's first buffer.
    for (int i = 0; i < 200 && sounder->buffers == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    EXPECT_GT(sounder->buffers, 0);

    // The empty list fades for 50 frames, then the start state quits after
    // its third update.
    events.clear();
    app->run();
    EXPECT_TRUE(log.inOrder({"SDL2.0Application: Event loop started.",
                             "SDL2_0Application: New state created: TestStart",
                             "SDL2.0Application: quit() called.",
                             "SDL2.0Application: Event loop finished."}));
    // Three updates match quitAfterUpdates set above, so the quit came from the state and not from
    // elsewhere.
    EXPECT_EQ(3, static_cast<TestGame::TestState*>(app->getCurrentState().get())->updates);
    auto* drawer = static_cast<TestGame::RecordingDrawer*>(app->getDrawer().get());
    // At least 50 fade frames of the loading screen plus one drawn frame for each of the start
    // state's three updates gives 53.
    EXPECT_GE(drawer->frames, 53);

    events.clear();
    app.reset();
    // The state, then the sounder, then the drawer, all after the audio
    // stopped, the context went and SDL shut down.
    EXPECT_EQ(std::vector<std::string>({"destroyed TestStart", "sounder released",
                                        "drawer released; context gone; SDL down"}),
              events);
    // Set by the test doubles only if a buffer was asked for after the sounder was released.
    EXPECT_FALSE(TestGame::bufferAfterSounderGone);
    // The key manager wrote the bindings in force, the options parser the
    // options of this first run.
    std::string keys = TestFiles::readBytes(configFolder() + "/keyconfig1.txt");
    // The key file opens with a UTF-8 byte order mark and uses CRLF line ends, with P1Red written
    // first.
    EXPECT_EQ(0u, keys.find("\xEF\xBB\xBFP1Red c\r\nP1Down cursordown\r\n"));
    // z is bound to both P1Blue and Action, which is why a single z press reaches two handler
    // calls in the key test.
    EXPECT_NE(std::string::npos, keys.find("P1Blue z\r\nAction z\r\n"));
    std::string options = TestFiles::readBytes(configFolder() + "/config.txt");
    // Every option appears with its value in alphabetical order of its name, including defaults
    // never given, and --window is stored as -win 1.
    EXPECT_EQ("\xEF\xBB\xBF-a SDL\r\n-d 0\r\n-debug 0\r\n-h 360\r\n-help 0\r\n-m 0\r\n-w "
              "640\r\n-win 1\r\n",
              options);
}

TEST_F(ApplicationTest, SizesBelowOneOrNotNumbersGiveTheDesktopSize) {
    // SDL is started only to read the desktop mode and is shut down again, so each case's
    // application initialises SDL itself.
    SDL_Init(SDL_INIT_VIDEO);
    SDL_DisplayMode desktop;
    ASSERT_EQ(0, SDL_GetDesktopDisplayMode(0, &desktop));
    SDL_Quit();

    struct Case {
        std::vector<std::string> arguments;
        int width;
        int height;
        std::vector<std::string> messages;
    };
    // 0 and -5 are below one and logged; "wide" and a number too large for an int fall back
    // without a message; " 320px" and "+240" are read by their leading number, with a leading
    // space and plus sign accepted and trailing text ignored.
    const Case cases[] = {
        {{"--window", "-w", "0", "-h", "-5"},
         desktop.w,
         desktop.h,
         {"SDL2.0Application: Window width 0 is too small; using the desktop width.",
          "SDL2.0Application: Window height -5 is too small; using the desktop height."}},
        {{"--window", "-w", "wide", "-h", "300"}, desktop.w, 300, {}},
        {{"--window", "-w", "99999999999", "-h", "200"}, desktop.w, 200, {}},
        {{"--window", "-w", " 320px", "-h", "+240"}, 320, 240, {}},
    };
    for (const Case& c : cases) {
        TestGame::clearUserFolder();
        LogCapture log;
        start(c.arguments);
        // arguments[2] is the width text, shown when a case fails.
        EXPECT_EQ(c.width, app->getWindowWidth()) << c.arguments[2];
        EXPECT_EQ(c.height, app->getWindowHeight()) << c.arguments[2];
        std::ostringstream screen;
        screen << "SDL2.0Application: Screen width = " << c.width
               << "; Screen height = " << c.height;
        EXPECT_TRUE(log.contains(screen.str())) << log.text();
        for (const std::string& message : c.messages)
            EXPECT_TRUE(log.contains(message)) << message;
        // What reaches the drawer is the size the window has.
        EXPECT_EQ("initialise " + std::to_string(c.width) + " " + std::to_string(c.height),
                  events.at(1));
        app.reset();
        events.clear();
    }
}

TEST_F(ApplicationTest, HelpOpensNothingAndEndsTheRun) {
    LogCapture log;
    testing::internal::CaptureStdout();
    // Usage goes to stdout, which is captured to check its heading.
    start({"--help"});
    std::string usage = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, usage.find("Usage:\n"));
    // Help asks to quit during init without recording a start failure, and no window, drawer or
    // state is made.
    EXPECT_TRUE(app->isQuitRequested());
    EXPECT_EQ(L"", app->getStartFailure());
    EXPECT_EQ(nullptr, app->getWindow());
    EXPECT_FALSE(app->getDrawer());
    EXPECT_FALSE(app->getCurrentState());
    app->run();
    // The quit comes from init, before run logs the loop starting; the loop still starts and
    // finishes.
    EXPECT_TRUE(
        log.inOrder({"SDL2.0Application: quit() called.", "SDL2.0Application: Event loop started.",
                     "SDL2.0Application: Event loop finished."}));
    // Help ends parameter handling before the line that reports all parameters handled.
    EXPECT_FALSE(log.contains("Handled all command line params."));
    EXPECT_TRUE(events.empty());
}

TEST_F(ApplicationTest, NoDrawerEndsStartUpBeforeAnyFrame) {
    TestGame::config.noDrawer = true;
    LogCapture log;
    // The failure report goes to stderr, which is captured to compare it whole.
    testing::internal::CaptureStderr();
    start({"--window", "--width", "320", "--height", "200"});
    std::string report = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(app->isQuitRequested());
    EXPECT_EQ(L"no drawer", app->getStartFailure());
    // The report names the failure and points to the log file.
    EXPECT_EQ("Selvar: could not start: no drawer; see " + LogWatch::logPath() + "\n", report);
    EXPECT_TRUE(log.contains("SDL2.0Application: No Drawer. Quitting."));
    EXPECT_FALSE(log.contains("Initialisation complete."));
    EXPECT_FALSE(app->getCurrentState());
    // With no state or drawer, running the loop records nothing.
    app->run();
    EXPECT_TRUE(events.empty());
}

TEST_F(ApplicationTest, AudioThatCannotStartLeavesTheGameRunningSilently) {
    const char* before = std::getenv("SDL_AUDIODRIVER");
    // The driver is put back right after start, since SetUp's setenv does not overwrite and a bad
    // driver left here would carry into later tests.
    std::string saved = before ? before : "";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    LogCapture log;
    start({"--window", "--width", "320", "--height", "200"});
    if (saved.empty())
        unsetenv("SDL_AUDIODRIVER");
    else
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    EXPECT_FALSE(app->isQuitRequested());
    EXPECT_TRUE(log.inOrder({"SDL2.0Application: SDL Initialised",
                             "SDL2.0Application: Could not initialise SDL audio: ",
                             "SDL2.0Application: Window constructed.",
                             "SDL2.0Application: Could not start audio device.",
                             "SDL2.0Application: Initialisation complete."}))
        << log.text();
    // The audio subsystem is not left initialised after it failed to start.
    EXPECT_EQ(0u, SDL_WasInit(SDL_INIT_AUDIO));
    EXPECT_EQ(std::wstring(L"LoadingScreen"), app->getCurrentState()->getName());
    // One update of the start state is enough to end the run once the loading screen hands over.
    TestGame::config.behaviour[L"TestStart"].quitAfterUpdates = 1;
    app->run();
    EXPECT_EQ(std::wstring(L"TestStart"), app->getCurrentState()->getName());
}

TEST_F(ApplicationTest, MuteSilencesWhatReachesTheDeviceButKeepsTheSounderRendering) {
    // Every sample the test sounder renders gets this value, so a pass-through is visible.
    TestGame::sounderSample = 0.25f;
    for (bool muted : {false, true}) {
        std::vector<std::string> arguments = {"--window", "--width", "320", "--height", "200"};
        if (muted)
            arguments.push_back("--mute");
        start(arguments);
        ASSERT_FALSE(app->isQuitRequested());
        // Two channels of 64 frames, prefilled with 1.0 so any sample left untouched would fail
        // the check.
        std::vector<float> buffer(2 * 64, 1.0f);
        // The same buffer serves as input and output; muted, every sample must come back 0
        // although the sounder rendered 0.25.
        app->process(buffer.data(), buffer.data(), 64);
        float expected = muted ? 0.0f : 0.25f;
        for (float sample : buffer)
            ASSERT_EQ(expected, sample) << (muted ? "muted" : "not muted");
        app.reset();
        params.reset();
    }
    // The global is reset so later tests get silent buffers.
    TestGame::sounderSample = 0.0f;
}

TEST_F(ApplicationTest, AnotherAudioAPIUsesPortAudioWithoutSDLAudio) {
    LogCapture log;
    // A non-SDL audio API name selects PortAudioDevice, and SDL audio is never initialised.
    start({"--window", "--width", "320", "--height", "200", "-a", "MME"});
    EXPECT_EQ(std::wstring(L"MME"), app->getAudioAPIName());
    EXPECT_EQ(0u, SDL_WasInit(SDL_INIT_AUDIO));
    EXPECT_TRUE(log.contains("SDL2.0Application: Using PortAudioDevice for sound"));
    EXPECT_TRUE(log.contains("SDL2.0Application: Initialisation complete."));
}

// One row: the milliseconds between frames (cycled), the frames to run.
struct TimingCase {
    const char* name;
    std::vector<std::uint32_t> intervals;
    int frames;
    // The tick value returned by the first reading of the clock.
    std::uint32_t firstTick;
    // The start state switches in its first update, which resets the
    // smoothed frame time after the huge first interval.
    bool switchFirst = false;
};

// What runFrames collects for one drawn frame.
struct FrameRecord {
    int updates = 0;
    // -1 until the frame's draw entry sets it.
    float fraction = -1.0f;
};

class TimingTest : public ApplicationTest {
protected:
    // Runs the frames with the test clock and returns, per frame, its
    // updates and its draw fraction.
    std::vector<FrameRecord> runFrames(const TimingCase& c) {
        // The closure captures these locals by reference, so the clock advances and counts frames
        // across calls during run.
        std::uint32_t now = c.firstTick;
        int frame = 0;
        app->setTickSource([&]() {
            std::uint32_t ticks = now;
            // Each reading returns the current tick and moves on by the next interval, cycling
            // through the list, e.g. 17, 17, 16, 17 …
            now += c.intervals[static_cast<std::size_t>(frame) % c.intervals.size()];
            // Quit is requested at the frames-th reading; the tests expect exactly that many
            // draws, so the loop reads the clock once per frame.
            if (++frame == c.frames)
                app->quit();
            return ticks;
        });
        events.clear();
        app->run();
        std::vector<FrameRecord> frames;
        FrameRecord current;
        for (const std::string& entry : events) {
            if (entry.rfind("update ", 0) == 0) {
                ++current.updates;
            } else if (entry.rfind("draw ", 0) == 0) {
                // The fraction is the last word of the draw entry, e.g. "draw Other 0.2499" gives
                // 0.2499.
                current.fraction = std::stof(entry.substr(entry.rfind(' ') + 1));
                // A draw closes a frame; the updates counted since the previous draw belong to it.
                frames.push_back(current);
                current = FrameRecord();
            }
        }
        return frames;
    }
};

TEST_F(TimingTest, UpdatesFollowTheSmoothedFrameTimeAtMostOncePerFrame) {
    // Intervals around 16.67, 8.33 and 33.33 ms stand in for the three frame rates.
    const TimingCase cases[] = {
        {"60 fps", {17, 17, 16}, 600, 1000},
        {"120 fps", {8, 8, 9}, 600, 1000},
        {"30 fps", {33, 33, 34}, 300, 1000},
        // The counter wraps after about 240 frames; the unsigned difference
        // keeps measuring 16 or 17 ms across it.
        {"ticks wrapping", {17, 16, 17}, 500, 0xFFFFF000u, true},
    };
    for (const TimingCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestGame::reset();
        TestGame::clearUserFolder();
        if (c.switchFirst)
            TestGame::config.behaviour[L"TestStart"].switchInUpdate = L"Other";
        startPlaying();
        std::vector<FrameRecord> frames = runFrames(c);
        ASSERT_EQ(static_cast<std::size_t>(c.frames), frames.size());
        // The first frame measures the time since the clock started: far
        // more than a step, capped at 1/48 s, one update.
        EXPECT_EQ(1, frames[0].updates);
        // The capped 1/48 s less one update of 1/60 s leaves 1/240 s, which is 0.25 of a step.
        EXPECT_NEAR((1.0f / 48.0f - 1.0f / 60.0f) * 60.0f, frames[0].fraction, 1e-4f);
        int lateUpdates = 0;
        double fractionWithout = 0.0;
        double fractionWith = 0.0;
        int framesWithout = 0;
        for (std::size_t i = 0; i < frames.size(); ++i) {
            EXPECT_LE(frames[i].updates, 1) << i;
            EXPECT_GE(frames[i].fraction, 0.0f) << i;
            EXPECT_LT(frames[i].fraction, 1.0f) << i;
            // Only the last 200 frames count, e.g. frames 400 to 599 of 600.
            if (i + 200 >= frames.size()) {
                lateUpdates += frames[i].updates;
                if (frames[i].updates == 0) {
                    fractionWithout += frames[i].fraction;
                    ++framesWithout;
                } else {
                    fractionWith += frames[i].fraction;
                }
            }
        }
        // Over the last 200 frames, once the smoothing has settled.
        if (std::string(c.name) == "120 fps") {
            // Every second frame updates, and a frame without an update is
            // drawn half a step further on than the one with it.
            EXPECT_NEAR(100, lateUpdates, 2);
            ASSERT_GT(framesWithout, 0);
            ASSERT_GT(lateUpdates, 0);
            // Average fraction of frames without an update minus that of frames with one.
            EXPECT_NEAR(0.5, fractionWithout / framesWithout - fractionWith / lateUpdates, 0.05);
        } else if (std::string(c.name) == "30 fps") {
            // At 30 fps a frame needs two steps, but updates stay at one per frame.
            for (const FrameRecord& f : frames)
                EXPECT_EQ(1, f.updates);
            // The fraction ends where the capped first frame put it.
            EXPECT_NEAR(0.25f, frames.back().fraction, 1e-3f);
        } else {
            // At 60 fps, 200 frames of about 1/60 s give about 200 updates.
            EXPECT_NEAR(200, lateUpdates, 2);
        }
        // Destroyed here, before the next case's startPlaying makes a new application.
        app.reset();
    }
}

TEST_F(TimingTest, StateSwitchResetsTheSmoothedFrameTimeButNotTheAccumulator) {
    startPlaying();
    // Runs 100 frames of 33 ms, long enough to raise the smoothed frame time above 30 ms.
    runFrames({"30 fps", {33}, 100, 5000});
    EXPECT_GT(app->getSmoothedFrameTime(), 0.03f);
    float accumulator = app->getAccumulator();
    app->changeState(L"Other", L"");
    // The switch puts the smoothed frame time back to one step of 1/60 s.
    EXPECT_EQ(1.0f / 60.0f, app->getSmoothedFrameTime());
    // The accumulated time carries over into the new state.
    EXPECT_EQ(accumulator, app->getAccumulator());
}

TEST_F(TimingTest, AStateThatSwitchesInItsUpdateIsNotDrawnInThatFrame) {
    TestGame::config.behaviour[L"TestStart"].switchInUpdate = L"Other";
    startPlaying();
    // One frame of 17 ms, whose update makes the start state switch to Other.
    runFrames({"one frame", {17}, 1, 5000});
    // The update, the destroy and the create, then the single draw.
    ASSERT_EQ(4u, events.size());
    EXPECT_EQ(
        std::vector<std::string>({"update TestStart", "destroyed TestStart", "created Other"}),
        std::vector<std::string>(events.begin(), events.begin() + 3));
    // The draw goes to Other at 0.25 of a step, the same fraction as the capped first frame,
    // printed just below it.
    EXPECT_EQ(0u, events[3].find("draw Other 0.2499"));
}

TEST_F(ApplicationTest, KeysReachOneHandlerCallPerBoundAction) {
    startPlaying();
    pushKey(SDL_KEYDOWN, SDLK_z, KMOD_NONE);
    // A repeated press of z that must not reach the state.
    pushKey(SDL_KEYDOWN, SDLK_z, KMOD_NONE, 1);
    pushKey(SDL_KEYDOWN, SDLK_F5, KMOD_NONE);
    pushKey(SDL_KEYUP, SDLK_F5, KMOD_NONE);
    pushKey(SDL_KEYUP, SDLK_z, KMOD_NONE);
    LogCapture log;
    runOneFrame();
    // Each entry gives the action, the key name and the modifier code; F5 has no binding, so its
    // action is empty.
    EXPECT_EQ(std::vector<std::string>({"pressed TestStart P1Blue z 0",
                                        "pressed TestStart Action z 0", "pressed TestStart  f5 0",
                                        "released TestStart  f5 0", "released TestStart P1Blue z 0",
                                        "released TestStart Action z 0"}),
              inputEvents());
    // The repeat is only logged.
    std::string text = log.text();
    // SDLK_z is the character code 122; a second log line for it shows the repeat was received
    // though no third press reached the state.
    std::size_t first = text.find("SDL2.0Application: Received key event: 122 : 0");
    ASSERT_NE(std::string::npos, first);
    EXPECT_NE(std::string::npos, text.find("Received key event: 122 : 0", first + 10));
}

TEST_F(ApplicationTest, ActionsAfterAStateSwitchGoToTheNewState) {
    // The P1Blue action of the start state switches to Other while z's press is being routed.
    TestGame::config.behaviour[L"TestStart"].switchOnAction[L"P1Blue"] = L"Other";
    startPlaying();
    pushKey(SDL_KEYDOWN, SDLK_z, KMOD_NONE);
    pushKey(SDL_KEYDOWN, SDLK_x, KMOD_NONE);
    runOneFrame();
    // Action, z's second binding, and the x press after it go to Other, and the update runs in
    // Other.
    EXPECT_EQ(std::vector<std::string>({"pressed TestStart P1Blue z 0", "destroyed TestStart",
                                        "created Other", "pressed Other Action z 0",
                                        "pressed Other P1Green x 0", "update Other"}),
              std::vector<std::string>(events.begin(), events.end() - 1));
    EXPECT_EQ(0u, events.back().find("draw Other "));
}

TEST_F(ApplicationTest, AReleaseReachesTheActionsOfItsPressWhateverTheModifiers) {
    // Binds Shift with the up arrow to P1Dash alongside the default binding of the plain up arrow.
    TestGame::config.bindings.push_back({L"P1Dash", L"shift-cursorup"});
    TestGame::config.bindings.push_back({L"Menu", L"ctrl-q"});
    startPlaying();
    // Pressed with Shift, released after Shift went up.
    pushKey(SDL_KEYDOWN, SDLK_UP, KMOD_LSHIFT);
    pushKey(SDL_KEYUP, SDLK_UP, KMOD_NONE);
    // Pressed plain, released while Shift is held.
    pushKey(SDL_KEYDOWN, SDLK_UP, KMOD_NONE);
    pushKey(SDL_KEYUP, SDLK_UP, KMOD_LSHIFT);
    // Ctrl down, q down, Ctrl up, q up: the press found "ctrl-q".
    pushKey(SDL_KEYDOWN, SDLK_q, KMOD_LCTRL);
    pushKey(SDL_KEYUP, SDLK_q, KMOD_NONE);
    // A release without a press seen uses its own name.
    pushKey(SDL_KEYUP, SDLK_c, KMOD_NONE);
    runOneFrame();
    // Each release reaches the action its press found, whatever modifiers were held at release.
    EXPECT_EQ(std::vector<std::string>(
                  {"pressed TestStart P1Dash cursorup 0", "released TestStart P1Dash cursorup 0",
                   "pressed TestStart P1Up cursorup 0", "released TestStart P1Up cursorup 0",
                   "pressed TestStart Menu q 0", "released TestStart Menu q 0",
                   "released TestStart P1Red c 0"}),
              inputEvents());
}

TEST_F(ApplicationTest, ModifierCodeComesFromTheKeyboardStateAndFocusClearsIt) {
    startPlaying();
    // The event's own bits name the input; the code comes from the keyboard.
    SDL_SetModState(KMOD_LSHIFT);
    pushKey(SDL_KEYDOWN, SDLK_a, KMOD_NONE);
    runOneFrame();
    // The event carries no modifier bits, yet the code comes from the keyboard state that
    // SDL_SetModState set.
    EXPECT_EQ(std::vector<std::string>({"pressed TestStart  a 2"}), inputEvents());

    restart();
    SDL_SetModState(static_cast<SDL_Keymod>(KMOD_CAPS | KMOD_LCTRL));
    pushKey(SDL_KEYDOWN, SDLK_b, KMOD_NONE);
    SDL_Event focus;
    SDL_zero(focus);
    focus.type = SDL_WINDOWEVENT;
    // Gaining focus clears the modifier state, so the c press after it gets code 0 and finds its
    // P1Red binding.
    focus.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    push(focus);
    pushKey(SDL_KEYDOWN, SDLK_c, KMOD_NONE);
    runOneFrame();
    EXPECT_EQ(std::vector<std::string>({"pressed TestStart  b 5", "pressed TestStart P1Red c 0"}),
              inputEvents());
    // The cleared state is left in SDL as well.
    EXPECT_EQ(KMOD_NONE, SDL_GetModState());
}

TEST_F(ApplicationTest, ControllerButtonsAndSticksReachTheirActions) {
    startPlaying();
    pushButton(SDL_CONTROLLERBUTTONDOWN, 0, SDL_CONTROLLER_BUTTON_A);
    pushButton(SDL_CONTROLLERBUTTONUP, 0, SDL_CONTROLLER_BUTTON_A);
    pushButton(SDL_CONTROLLERBUTTONDOWN, 1, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    pushAxis(0, SDL_CONTROLLER_AXIS_LEFTX, -32768);
    pushAxis(0, SDL_CONTROLLER_AXIS_LEFTX, 0);
    pushAxis(0, SDL_CONTROLLER_AXIS_LEFTY, 16384);
    pushAxis(2, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    runOneFrame();
    // Axis values are divided by 32768, so -32768 gives -1, 16384 gives 0.5 and 32767 gives
    // 0.999969482; the numbers after the value are the controller and the axis.
    EXPECT_EQ(std::vector<std::string>({"pressed TestStart P1Green joy0buttona 0",
                                        "released TestStart P1Green joy0buttona 0",
                                        "pressed TestStart  joy1padleft 0", "axis P1Left -1 0 0",
                                        "axis P1Left 0 0 0", "axis P1Down 0.5 0 1",
                                        "axis  0.999969482 2 5"}),
              inputEvents());
}

TEST_F(ApplicationTest, MousePositionsAreScaledToTheDrawingArea) {
    SDL_Event click;
    SDL_zero(click);
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.button = SDL_BUTTON_LEFT;
    click.button.x = 640;
    click.button.y = 360;

    startPlaying();
    auto* drawer = static_cast<TestGame::RecordingDrawer*>(app->getDrawer().get());
    // Equal window and drawing sizes leave positions unchanged.
    drawer->setSizes(TwoFloats(1280.0f, 720.0f), TwoFloats(1280.0f, 720.0f));
    push(click);
    runOneFrame();
    EXPECT_EQ(std::vector<std::string>({"mousedown 1 640 360"}), inputEvents());

    restart();
    drawer = static_cast<TestGame::RecordingDrawer*>(app->getDrawer().get());
    // The window is 1920 by 1080 for a 1280 by 720 drawing area, so 640 × 1280 / 1920 gives 426.67
    // and y 360 gives 240.
    drawer->setSizes(TwoFloats(1920.0f, 1080.0f), TwoFloats(1280.0f, 720.0f));
    push(click);
    SDL_Event event = click;
    event.type = SDL_MOUSEBUTTONUP;
    event.button.button = SDL_BUTTON_RIGHT;
    push(event);
    SDL_zero(event);
    event.type = SDL_MOUSEMOTION;
    event.motion.x = 960;
    event.motion.y = 540;
    push(event);
    SDL_zero(event);
    event.type = SDL_MOUSEWHEEL;
    event.wheel.y = 1;
    push(event);
    event.wheel.y = -2;
    push(event);
    // A wheel move of 0 is reported as down, the same as a negative one.
    event.wheel.y = 0;
    push(event);
    runOneFrame();
    EXPECT_EQ(std::vector<std::string>({"mousedown 1 426.666687 240", "mouseup 3 426.666687 240",
                                        "wheel up", "wheel down", "wheel down"}),
              inputEvents());
    // Motion is recorded apart from the other input; the find allows other motions around the
    // scaled 640, 360.
    EXPECT_NE(TestGame::motions.end(),
              std::find(TestGame::motions.begin(), TestGame::motions.end(), "mousemove 640 360"));
}

TEST_F(ApplicationTest, AQuitInABurstStillHandlesTheRestAndDrawsTheFrame) {
    startPlaying();
    pushKey(SDL_KEYDOWN, SDLK_z, KMOD_NONE);
    pushQuit();
    // A press after the quit in the same burst is still handled.
    pushKey(SDL_KEYDOWN, SDLK_x, KMOD_NONE);
    app->run();
    ASSERT_GE(events.size(), 4u);
    EXPECT_EQ("pressed TestStart P1Green x 0", inputEvents().back());
    EXPECT_EQ(0u, events.back().find("draw TestStart "));
    // The frame that handled the quit is drawn exactly once.
    EXPECT_EQ(1, static_cast<TestGame::RecordingDrawer*>(app->getDrawer().get())->frames);
}

TEST_F(ApplicationTest, WarpMouseMovesThePointerToTheWindowPixel) {
    startPlaying();
    auto* drawer = static_cast<TestGame::RecordingDrawer*>(app->getDrawer().get());
    // Half-size window: 641 × 640 / 1280 is 320.5 and 361 × 0.5 is 180.5, which land on pixel 320,
    // 180.
    drawer->setSizes(TwoFloats(640.0f, 360.0f), TwoFloats(1280.0f, 720.0f));
    // Other test programs share this X server, and one of their windows may
    // lie over ours, so the warp need not reach our window as motion.  The
    // server's own pointer position, taken relative to our window, is what
    // the warp set either way.  The warp is repeated in case another
    // program moved the shared pointer in between.
    SDL_Window* window = app->getWindow();
    ASSERT_NE(nullptr, window);
    int x = -1;
    int y = -1;
    // Tries for up to 120 × 25 ms, three seconds.
    for (int i = 0; i < 120; ++i) {
        app->warpMouse(TwoFloats(641.0f, 361.0f));
        SDL_PumpEvents();
        int rootX = 0;
        int rootY = 0;
        int windowX = 0;
        int windowY = 0;
        SDL_GetGlobalMouseState(&rootX, &rootY);
        SDL_GetWindowPosition(window, &windowX, &windowY);
        x = rootX - windowX;
        y = rootY - windowY;
        if (x == 320 && y == 180)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    EXPECT_EQ(320, x);
    EXPECT_EQ(180, y);
}

TEST_F(ApplicationTest, RumbleWithoutAHapticDeviceIsOnlyLogged) {
    startPlaying();
    EXPECT_EQ(0, app->getNumControllers());
    LogCapture log;
    app->rumble(0, 0.5f, 1.0f);
    // Neither a valid index with no controllers nor a negative one reaches a haptic device; both
    // only log.
    app->rumble(-1, 0.5f, 1.0f);
    std::string text = log.text();
    std::size_t first = text.find("No haptics object.");
    ASSERT_NE(std::string::npos, first);
    EXPECT_NE(std::string::npos, text.find("No haptics object.", first + 1));
}

TEST(Rumble, DurationsAreClampedBeforeTheyBecomeMilliseconds) {
    // Each case pairs seconds with the milliseconds expected back.
    const struct {
        float seconds;
        std::uint32_t milliseconds;
    } cases[] = {
        {1.0f, 1000u},
        {0.25f, 250u},
        {0.0015f, 1u},
        {0.0f, 0u},
        {-1.0f, 0u},
        {-std::numeric_limits<float>::infinity(), 0u},
        {std::numeric_limits<float>::quiet_NaN(), 0u},
        {1.0e9f, 4294967040u},
        {std::numeric_limits<float>::infinity(), 4294967040u},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.milliseconds, SDL2_0Application::rumbleMilliseconds(c.seconds)) << c.seconds;
}

// A fake joystick list: 0 opens, 1 is no game controller, 2 fails to open.
int fakeJoysticks() {
    return 3;
}
bool fakeIsController(int index) {
    return index != 1;
}
SDL_GameController* fakeOpen(int index) {
    // Index 0 gets the address of this static int as a non-null controller pointer; every other
    // index gets null.
    static int handle;
    return index == 0 ? reinterpret_cast<SDL_GameController*>(&handle) : nullptr;
}

TEST(Controllers, OnlyControllersThatOpenedAreKept) {
    TestGame::reset();
    LogCapture log;
    std::vector<SDL_GameController*> controllers;
    std::vector<SDL_Haptic*> haptics;
    // The three functions replace SDL's joystick count, controller check and open calls.
    SDL2_0Application::openControllers({fakeJoysticks, fakeIsController, fakeOpen}, controllers,
                                       haptics);
    ASSERT_EQ(1u, controllers.size());
    EXPECT_NE(nullptr, controllers[0]);
    // Only the controller that opened is kept, while the haptics list gets one entry per joystick,
    // three here.
    EXPECT_EQ(3u, haptics.size());
    EXPECT_TRUE(log.inOrder({"SDL2.0Application: Joystick is not a recognised GameController?",
                             "SDL2.0Application: Could not open game controller 2"}));
}

} // namespace
