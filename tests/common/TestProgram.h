#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// What a shell command printed on its standard output.
std::string commandOutput(const std::string& command);

// The Selvar program the tests run: SELVAR_BINARY_DIR/Selvar.
std::string programPath();

// One run of the Selvar program (from SELVAR_BINARY_DIR) under the test's X
// display, in a temporary home of its own that goes with the object (kept
// when SELVAR_KEEP_TEST_HOME is set). A program still running then is
// killed.
class TestProgram {
public:
    explicit TestProgram(const std::string& hint);
    ~TestProgram();

    TestProgram(const TestProgram&) = delete;
    TestProgram& operator=(const TestProgram&) = delete;

    std::string configFolder() const { return home + "/.config/Selvar"; }

    // Starts the program with HOME and XDG_CONFIG_HOME in its home, SDL's
    // dummy audio driver and no session bus (SDL's attempt to reach one only
    // leaks); then each "NAME=value" entry of environment is set, so an
    // entry overrides these, and each "NAME" entry without a value removes
    // that variable. Its standard output goes to stdout.txt in the home, and
    // its standard error too when captureStderr is set.
    void start(const std::vector<std::string>& arguments,
               const std::vector<std::string>& environment = {});

    // The exit code (128 + the signal when a signal ended it), or -1 when the
    // program did not end in time.
    int wait(int seconds = 120);
    bool running();

    // The debug log, its line ends as the program reads them (LF alone).
    std::string log() const;
    // True once the log holds the message; false when the program ended or
    // the time ran out without it.
    bool waitForLog(const std::string& message, int seconds = 180);

    // The program's window, found by its process. The window may be made a
    // little after the log says so (the X server is shared with other tests
    // running in parallel), so the search is tried for a while; "" when none
    // was found.
    std::string window() const;
    // Sends the key (an xdotool key name) to the program's window.
    void key(const std::string& name) const;

    // Presses Escape every two seconds until the program ends; its exit code,
    // or -1 when it was still running after the last press.
    int pressEscapeUntilEnded(int presses = 60);
    // Ends the program with Escape and expects a clean end: status 0 and no
    // sanitizer report in stdout.txt (which holds them only with
    // captureStderr). Under the leak checker, the OpenGL driver that SDL
    // unloads at exit can no longer be named, so its allocations count as
    // leaks and the status is 1; the program's own leaks are the in-process
    // tests' to find.
    void quitWithEscape();

    std::string home;
    pid_t pid = 0;
    bool captureStderr = false;
};
