// The whole program under the test's X display: started with options in a
// home of its own, driven by key presses and quit requests, and checked
// through its exit code, its debug log, the files it writes and what its
// window shows.

#include "tests/common/TestFiles.h"
#include "tests/common/TestProgram.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

// In the sanitizer build the program's own exit leak check is off: Mesa
// unloads its software driver before the check runs, so the driver's few
// blocks kept until exit lose the stacks that the suppressions name. The
// application tests run the same start-up and shut-down in their own
// process with the check on.
std::vector<std::string> withoutExitLeakCheck(std::vector<std::string> environment = {}) {
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    environment.insert(environment.begin(), std::string("ASAN_OPTIONS=") +
                                                (sanitizer ? sanitizer : "") + ":detect_leaks=0");
    return environment;
}

bool inOrder(const std::string& text, const std::vector<std::string>& messages) {
    std::size_t at = 0;
    for (const std::string& message : messages) {
        std::size_t found = text.find(message, at);
        if (found == std::string::npos) {
            ADD_FAILURE() << "missing or out of order: " << message;
            return false;
        }
        at = found + message.size();
    }
    return true;
}

// The lines of standard output and error that begin with the program's
// name: the reports of a failed start. Libraries may print lines of their
// own on the way; they are not looked at.
std::vector<std::string> reportLines(const TestProgram& program) {
    std::vector<std::string> lines;
    std::istringstream in(TestFiles::readBytes(program.home + "/stdout.txt"));
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("Selvar", 0) == 0)
            lines.push_back(line);
    }
    return lines;
}

// The path of the debug log in the program's home; "" when none was written.
std::string logFile(const TestProgram& program) {
    for (const std::string& name : TestFiles::listFolder(program.home)) {
        if (name.rfind("BramoDebugFile-", 0) == 0)
            return program.home + "/" + name;
    }
    return std::string();
}

const char* const keyBindingFile = "\xEF\xBB\xBF"
                                   "P1Red c\r\n"
                                   "P1Down cursordown\r\n"
                                   "P1Left cursorleft\r\n"
                                   "P1Right cursorright\r\n"
                                   "P1Up cursorup\r\n"
                                   "Escape escape\r\n"
                                   "P1Green joy0buttona\r\n"
                                   "P1Red joy0buttonb\r\n"
                                   "P1Blue joy0buttonx\r\n"
                                   "P1Down joy0down\r\n"
                                   "P1Left joy0left\r\n"
                                   "P1Right joy0right\r\n"
                                   "P1Up joy0up\r\n"
                                   "Action space\r\n"
                                   "P1Green x\r\n"
                                   "P1Blue z\r\n"
                                   "Action z\r\n";

TEST(Program, HelpPrintsTheUsageAndEndsWithoutAWindow) {
    TestProgram program("help");
    program.start({"--help", "--debug"}, withoutExitLeakCheck());
    ASSERT_EQ(0, program.wait());
    std::string usage = TestFiles::readBytes(program.home + "/stdout.txt");
    EXPECT_EQ(0u,
              usage.find("\nSelvar\n\nUsage:\nSelvar.exe -help -w [val] -h [val] -win -m -d "
                         "[val] -a [val] -debug -help\n\nFlags:\n--width [val] | -w [val]:\tSet "
                         "the width of the window.\n"))
        << usage;
    EXPECT_NE(std::string::npos, usage.find("--help | -help:\t\t\t\tDisplay this help.\n"));
    std::string log = program.log();
    inOrder(log,
            {"SDL2.0Main: App started.", "SDL2.0Main: CmdLineParams initialised.",
             "SDL2.0Application: Initialised AppSettings.", "SDL2.0Application: quit() called.",
             "SDL2.0Main: Application initialised.", "SDL2.0Application: Event loop started.",
             "SDL2.0Application: Event loop finished.", "SDL2.0Main: Quitting."});
    EXPECT_EQ(std::string::npos, log.find("Window constructed."));
    // Even a run that only printed the help writes the bindings in force.
    EXPECT_EQ(keyBindingFile, TestFiles::readBytes(program.configFolder() + "/keyconfig1.txt"));
    EXPECT_NE(std::string::npos,
              TestFiles::readBytes(program.configFolder() + "/config.txt").find("-help 1\r\n"));
}

TEST(Program, WindowedRunLoadsShowsTheGameAndEndsOnEscape) {
    TestProgram program("window");
    program.start({"--window", "--width", "640", "--height", "360", "--debug"},
                  withoutExitLeakCheck());
    ASSERT_TRUE(program.waitForLog("SDL2_0Application: New state created: TitleScreen"))
        << program.log();
    std::string window = program.window();
    ASSERT_FALSE(window.empty());
    std::string geometry = commandOutput("xdotool getwindowgeometry " + window);
    EXPECT_NE(std::string::npos, geometry.find("Geometry: 640x360")) << geometry;

    // The game's first screen draws into the window: it holds more than one
    // colour.
    std::string colours;
    for (int i = 0; i < 100; ++i) {
        colours = commandOutput("import -window " + window +
                                " png:- 2>/dev/null | identify -format %k -");
        if (std::atoi(colours.c_str()) > 1)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_GT(std::atoi(colours.c_str()), 1) << colours;

    EXPECT_EQ(0, program.pressEscapeUntilEnded(30));
    std::string log = program.log();
    inOrder(log, {"SDL2.0Main: App started.",
                  "SDL2.0Main: CmdLineParams initialised.",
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
                  "SDL2.0Application: Audio device samplerate: 44100\n",
                  "SDL2.0Application: Initialisation complete.",
                  "SDL2.0Main: Application initialised.",
                  "SDL2.0Application: Event loop started.",
                  "SDL2_0Application: New state created: TitleScreen",
                  "SDL2.0Application: Received key event: 27 : 0",
                  "SDL2.0Application: quit() called.",
                  "SDL2.0Application: Event loop finished.",
                  "SDL2.0Main: Quitting."});
    EXPECT_EQ(keyBindingFile, TestFiles::readBytes(program.configFolder() + "/keyconfig1.txt"));
    EXPECT_EQ("\xEF\xBB\xBF-a SDL\r\n-d 0\r\n-debug 1\r\n-h 360\r\n-help 0\r\n-m 0\r\n-w "
              "640\r\n-win 1\r\n",
              TestFiles::readBytes(program.configFolder() + "/config.txt"));
}

TEST(Program, QuitRequestEndsARunWithoutAudioAndWithABadSavedWidth) {
    TestProgram program("quit");
    // A saved width of 0, as a hand-edited options file may hold.
    ASSERT_EQ(0, mkdir((program.home + "/.config").c_str(), 0755));
    ASSERT_EQ(0, mkdir(program.configFolder().c_str(), 0755));
    TestFiles::writeBytes(program.configFolder() + "/config.txt", "\xEF\xBB\xBF-w 0\r\n-h 200\r\n");
    program.start({"--window", "--debug"},
                  withoutExitLeakCheck({"SDL_AUDIODRIVER=no-such-driver"}));
    ASSERT_TRUE(program.waitForLog("SDL2_0Application: New state created: TitleScreen"))
        << program.log();
    // SDL turns the termination signal into a quit request.
    kill(program.pid, SIGTERM);
    EXPECT_EQ(0, program.wait());
    std::string log = program.log();
    inOrder(log, {"SDL2.0Application: Window width 0 is too small; using the desktop width.",
                  "; Screen height = 200", "SDL2.0Application: SDL Initialised",
                  "SDL2.0Application: Could not initialise SDL audio: ",
                  "SDL2.0Application: Window constructed.",
                  "SDL2.0Application: Could not start audio device.",
                  "SDL2.0Application: Initialisation complete.",
                  "SDL2.0Application: Event loop finished.", "SDL2.0Main: Quitting."});
    EXPECT_EQ(std::string::npos, log.find("Screen width = 0;"));
    EXPECT_EQ(std::string::npos, log.find("quit() called."));
}

// No display, no video driver, a window SDL refuses: each start ends at
// once with status 1 and says why on one line, naming the debug log when it
// is written. The run leaves the same files behind as any first run. The
// leak check stays on, since none of these starts loads the OpenGL driver.
TEST(Program, AFailedStartEndsWithStatusOneAndOneLineNamingTheReason) {
    const std::vector<std::string> noDisplay = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
    const struct {
        const char* hint;
        std::vector<std::string> arguments;
        std::vector<std::string> environment;
        const char* logMessage;
        const char* reason;
    } cases[] = {
        {"nodisplay",
         {"--window", "--debug"},
         noDisplay,
         "SDL2.0Application: No display: SDL chose its offscreen video driver by itself.",
         "no display"},
        {"nodisplay-nolog", {"--window"}, noDisplay, "", "no display"},
        {"nodriver",
         {"--window", "--debug"},
         {"SDL_VIDEODRIVER=no-such-driver"},
         "SDL2.0Application: Could not initialise SDL.",
         "could not initialise SDL: no-such-driver not available"},
        {"hugewindow",
         {"--window", "--width", "100000", "--height", "100000", "--debug"},
         {},
         "SDL2.0Application: Could not create window: Window is too large.",
         "could not create window: Window is too large."},
    };
    for (const auto& failure : cases) {
        SCOPED_TRACE(failure.hint);
        TestProgram program(failure.hint);
        program.captureStderr = true;
        program.start(failure.arguments, failure.environment);
        ASSERT_EQ(1, program.wait(60));

        const std::string log = logFile(program);
        std::string expected = std::string("Selvar: could not start: ") + failure.reason;
        if (*failure.logMessage != '\0') {
            ASSERT_FALSE(log.empty());
            expected += "; see " + log;
            inOrder(program.log(), {"SDL2.0Application: Screen width = ", failure.logMessage,
                                    "SDL2.0Application: quit() called.", "SDL2.0Main: Quitting."});
            EXPECT_EQ(std::string::npos, program.log().find("Window constructed."));
        } else {
            EXPECT_EQ("", log);
        }
        EXPECT_EQ(std::vector<std::string>{expected}, reportLines(program));

        EXPECT_EQ(keyBindingFile, TestFiles::readBytes(program.configFolder() + "/keyconfig1.txt"));
        EXPECT_NE(std::string::npos,
                  TestFiles::readBytes(program.configFolder() + "/config.txt").find("-win 1\r\n"));
    }
}

// A driver that shows nothing is no failure when it was asked for.
TEST(Program, AnOffscreenDriverAskedForRunsAndEndsOnATerminationSignal) {
    TestProgram program("offscreen");
    program.captureStderr = true;
    program.start(
        {"--window", "--width", "320", "--height", "200", "--debug"},
        withoutExitLeakCheck({"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER=offscreen"}));
    ASSERT_TRUE(program.waitForLog("SDL2.0Application: Initialisation complete.")) << program.log();
    kill(program.pid, SIGTERM);
    EXPECT_EQ(0, program.wait());
    EXPECT_TRUE(reportLines(program).empty());
    std::string log = program.log();
    inOrder(log, {"SDL2.0Application: SDL Initialised", "SDL2.0Application: Window constructed.",
                  "SDL2.0Application: Initialisation complete.", "SDL2.0Main: Quitting."});
    EXPECT_EQ(std::string::npos, log.find("No display"));
}

TEST(Program, AValueWithALineBreakAddsNoLineToTheSavedOptions) {
    TestProgram program("linebreak");
    program.start({"--width", "800\n-a ALSA", "--help", "--debug"}, withoutExitLeakCheck());
    ASSERT_EQ(0, program.wait());
    EXPECT_EQ("\xEF\xBB\xBF-a SDL\r\n-d 0\r\n-debug 1\r\n-h -1\r\n-help 1\r\n-m 0\r\n-w "
              "-1\r\n-win 0\r\n",
              TestFiles::readBytes(program.configFolder() + "/config.txt"));
    EXPECT_NE(std::string::npos,
              program.log().find(
                  "CmdLineParams: Ignored the value given to --width: it holds a line break."))
        << program.log();
}

} // namespace
