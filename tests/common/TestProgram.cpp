/*
 * Runs the Selvar executable as a child process and drives it from outside for end-to-end tests.
 * start forks, and the child sets its environment and output redirection before execv. wait,
 * running and waitForLog poll the child with waitpid every 50 ms, while window and key find its X
 * window and send keys by running xdotool through popen. The pid field ties these together: wait
 * sets it to 0 once the child is reaped, and the destructor kills and reaps any child still
 * recorded before removing the temporary home.
 */
#include "tests/common/TestProgram.h"

#include "tests/common/TestFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Without SELVAR_BINARY_DIR the program is looked for in the current directory.
std::string programPath() {
    const char* binary = std::getenv("SELVAR_BINARY_DIR");
    return std::string(binary ? binary : ".") + "/Selvar";
}

std::string commandOutput(const std::string& command) {
    std::string out;
    // The command runs through the shell; its output is read in 4096-byte pieces until end of
    // file, and a failed popen gives the empty string.
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t got;
        while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, got);
        pclose(pipe);
    }
    return out;
}

TestProgram::TestProgram(const std::string& hint) : home(TestFiles::makeTempFolder(hint)) {}

TestProgram::~TestProgram() {
    if (pid > 0) {
        // SIGKILL cannot be caught, and waitpid then reaps the child so it does not stay behind as
        // a zombie.
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    if (std::getenv("SELVAR_KEEP_TEST_HOME") == nullptr)
        TestFiles::removeTree(home);
}

void TestProgram::start(const std::vector<std::string>& arguments,
                        const std::vector<std::string>& environment) {
    const std::string program = programPath();
    pid = fork();
    // The parent returns here, and so does a failed fork with its -1; only the child goes on.
    if (pid != 0)
        return;
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    // Set after the defaults, so an entry can replace any of them. putenv keeps a pointer to the
    // string rather than a copy, which stays valid because the child execs while the vector still
    // holds it.
    for (const std::string& entry : environment) {
        if (entry.find('=') == std::string::npos)
            unsetenv(entry.c_str());
        else
            putenv(const_cast<char*>(entry.c_str()));
    }
    // Truncated on each start, so stdout.txt only holds the latest run.
    const int out = open((home + "/stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out >= 0) {
        dup2(out, 1);
        if (captureStderr)
            dup2(out, 2);
        close(out);
    }
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    // Reached only when execv fails. _exit skips the atexit handlers and stdio flushes inherited
    // from the test process, and 127 is the shell's code for a command that could not run.
    _exit(127);
}

int TestProgram::wait(int seconds) {
    // seconds * 20 polls 50 ms apart: wait(2) tries 40 times, about two seconds. A child killed by
    // SIGKILL, signal 9, reports 137.
    for (int i = 0; i < seconds * 20; ++i) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            pid = 0;
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return -1;
}

bool TestProgram::running() {
    return pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0;
}

std::string TestProgram::log() const {
    for (const std::string& name : TestFiles::listFolder(home)) {
        // rfind with position 0 tests for the prefix; the first matching name in sorted order is
        // read, and CR bytes are dropped so searches need only LF.
        if (name.rfind("BramoDebugFile-", 0) == 0) {
            std::string plain;
            for (char c : TestFiles::readBytes(home + "/" + name)) {
                if (c != '\r')
                    plain += c;
            }
            return plain;
        }
    }
    return std::string();
}

bool TestProgram::waitForLog(const std::string& message, int seconds) {
    for (int i = 0; i < seconds * 20; ++i) {
        if (log().find(message) != std::string::npos)
            return true;
        // One last check after the end, since the message may have been written between the check
        // above and the exit.
        if (!running())
            return log().find(message) != std::string::npos;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

std::string TestProgram::window() const {
    // Up to 100 searches 100 ms apart, about ten seconds plus the commands' own time. With no
    // child pid, the empty result returns at once.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::istringstream in(commandOutput("xdotool search --all --pid " + std::to_string(pid) +
                                            " --name '^Selvar$'"));
        std::string first;
        if (in >> first || pid <= 0)
            return first;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return std::string();
}

void TestProgram::key(const std::string& name) const {
    const std::string id = window();
    if (!id.empty())
        commandOutput("xdotool key --window " + id + " " + name);
}

int TestProgram::pressEscapeUntilEnded(int presses) {
    int code = -1;
    // Stops at the first press after which wait sees an exit, so a run that ends early takes no
    // further presses.
    for (int attempt = 0; attempt < presses && code < 0; ++attempt) {
        key("Escape");
        code = wait(2);
    }
    return code;
}

void TestProgram::quitWithEscape() {
    const int code = pressEscapeUntilEnded();
    const std::string output = TestFiles::readBytes(home + "/stdout.txt");
    EXPECT_EQ(output.find("ERROR: AddressSanitizer"), std::string::npos) << output;
    EXPECT_EQ(output.find("runtime error"), std::string::npos) << output;
    // Exit code 1 is expected exactly when the output holds a LeakSanitizer report, and 0
    // otherwise.
    EXPECT_EQ(code, output.find("ERROR: LeakSanitizer") != std::string::npos ? 1 : 0) << output;
}
