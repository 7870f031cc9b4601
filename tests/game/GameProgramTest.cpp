// The whole game as a player meets it: started windowed on an X server of
// the test's own (so no other test's window covers it), driven by key
// presses, and checked through its debug log, screenshots of its window and
// the sound SDL's disk audio driver writes.

#include "tests/common/TestFiles.h"
#include "tests/common/TestProgram.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sstream>
#include <stb/stb_image.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const int width = 1280;
const int height = 720;

void sleepFor(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

int run(const std::string& command) {
    return std::system(command.c_str());
}

// An X server with one 1280 x 720 screen, on a display number it picks
// itself.
class OwnXServer {
public:
    OwnXServer() {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        pid = fork();
        if (pid == 0) {
            close(fds[0]);
            int quiet = open("/dev/null", O_WRONLY);
            if (quiet >= 0) {
                dup2(quiet, 1);
                dup2(quiet, 2);
            }
            std::string fd = std::to_string(fds[1]);
            std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
                   "-nolisten", "tcp", "+extension", "GLX", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        char c;
        // Xvfb writes the display number and a line end once it is ready.
        while (read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (!number.empty())
            display = ":" + number;
    }
    ~OwnXServer() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }

    std::string display;

private:
    pid_t pid = -1;
};

struct Picture {
    int w = 0;
    int h = 0;
    std::vector<unsigned char> rgb;

    const unsigned char* at(int x, int y) const { return &rgb[(y * w + x) * 3]; }

    // Pixels in the rectangle for which the test holds.
    template <typename Test>
    int count(int x0, int y0, int x1, int y1, Test test) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += test(at(x, y)) ? 1 : 0;
        return n;
    }
};

bool nearWhite(const unsigned char* p) {
    return p[0] > 235 && p[1] > 235 && p[2] > 235;
}
bool nearBlack(const unsigned char* p) {
    return p[0] < 60 && p[1] < 60 && p[2] < 60;
}

class Game {
public:
    Game() : home(TestFiles::makeTempFolder("game")) {}
    ~Game() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (std::getenv("SELVAR_KEEP_TEST_HOME") == nullptr)
            TestFiles::removeTree(home);
    }

    std::string audioFile() const { return home + "/audio.raw"; }

    void start(const std::string& display) {
        this->display = display;
        std::string program = programPath();
        pid = fork();
        if (pid == 0) {
            setenv("HOME", home.c_str(), 1);
            setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
            setenv("DISPLAY", display.c_str(), 1);
            setenv("SDL_AUDIODRIVER", "disk", 1);
            setenv("SDL_DISKAUDIOFILE", audioFile().c_str(), 1);
            // Under the sanitizers the program runs without leak detection:
            // the system's D-Bus library, which SDL's video start uses, has
            // no frame pointers, so its leaks cannot be told apart with the
            // fast unwinder, and the slow one deadlocks in libgcc while the
            // software renderer registers the code it compiles. The game's
            // own objects are leak-checked by the unit tests.
            const char* sanitizer = std::getenv("ASAN_OPTIONS");
            std::string options = sanitizer ? sanitizer : "";
            setenv("ASAN_OPTIONS", (options + ":detect_leaks=0").c_str(), 1);
            int out = open((home + "/output.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (out >= 0) {
                dup2(out, 1);
                dup2(out, 2);
            }
            execl(program.c_str(), program.c_str(), "--window", "--width", "1280", "--height",
                  "720", "--debug", static_cast<char*>(nullptr));
            _exit(127);
        }
    }

    int wait(int seconds) {
        for (int i = 0; i < seconds * 20; ++i) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = 0;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            sleepFor(50);
        }
        return -1;
    }

    bool running() { return pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0; }

    std::string log() const {
        for (const std::string& name : TestFiles::listFolder(home)) {
            if (name.rfind("BramoDebugFile-", 0) == 0)
                return TestFiles::readBytes(home + "/" + name);
        }
        return std::string();
    }

    // Waits until the log holds the message count times.
    bool waitForLog(const std::string& message, int count = 1, int seconds = 120) {
        for (int i = 0; i < seconds * 20; ++i) {
            if (occurrences(message) >= count)
                return true;
            if (!running())
                break;
            sleepFor(50);
        }
        return occurrences(message) >= count;
    }

    int occurrences(const std::string& message) const {
        std::string text = log();
        int n = 0;
        for (std::size_t at = text.find(message); at != std::string::npos;
             at = text.find(message, at + 1))
            ++n;
        return n;
    }

    std::string xdotool(const std::string& arguments) const {
        return commandOutput("DISPLAY=" + display + " xdotool " + arguments + " 2>/dev/null");
    }

    // Focuses the window and presses the key as a real (XTEST) key press.
    void press(const std::string& key) {
        std::string window = windowId();
        xdotool("windowfocus --sync " + window);
        xdotool("key --delay 60 " + key);
    }

    std::string windowId() {
        std::istringstream in(xdotool("search --name '^Selvar$'"));
        std::string first;
        in >> first;
        return first;
    }

    Picture screenshot(const std::string& name) const {
        std::string file = home + "/" + name + ".png";
        run("DISPLAY=" + display + " import -window root '" + file + "' 2>/dev/null");
        if (const char* keep = std::getenv("SELVAR_SCREENSHOT_DIR"))
            run("cp '" + file + "' '" + std::string(keep) + "/'");
        Picture picture;
        int channels = 0;
        unsigned char* pixels = stbi_load(file.c_str(), &picture.w, &picture.h, &channels, 3);
        if (pixels) {
            picture.rgb.assign(pixels, pixels + picture.w * picture.h * 3);
            stbi_image_free(pixels);
        }
        return picture;
    }

    // Takes screenshots until one passes the check (the frame rate of a
    // software renderer under load decides how long fades and the first
    // frames take), at most for the given time; returns the last one.
    template <typename Check>
    Picture waitForPicture(const std::string& name, Check check, int seconds = 90) {
        Picture picture;
        for (int i = 0; i < seconds * 2; ++i) {
            picture = screenshot(name);
            if (picture.w == width && picture.h == height && check(picture))
                return picture;
            if (!running())
                break;
            sleepFor(500);
        }
        return picture;
    }

    // Bytes of sound written so far.
    long audioBytes() const { return static_cast<long>(TestFiles::readBytes(audioFile()).size()); }

    // The loudest sample in the sound written from byte offset on, up to
    // byte offset end (or to the end of what is written).
    float peakFrom(long offset, long end = -1) const {
        std::string bytes = TestFiles::readBytes(audioFile());
        std::size_t last = bytes.size();
        if (end >= 0)
            last = std::min(last, static_cast<std::size_t>(end));
        float peak = 0.0f;
        for (std::size_t at = static_cast<std::size_t>(offset) & ~std::size_t(3); at + 4 <= last;
             at += 4) {
            float sample;
            std::memcpy(&sample, bytes.data() + at, 4);
            if (std::isfinite(sample))
                peak = std::max(peak, std::fabs(sample));
        }
        return peak;
    }

    std::string home;
    std::string display;
    pid_t pid = -1;
};

// The title, black on white, once the fade-in has ended.
bool titleShown(const Picture& p) {
    return p.count(320, 60, 960, 145, nearBlack) > 1500;
}

auto blue = [](const unsigned char* p) { return p[2] > p[0] + 60 && p[2] > 150; };
auto redPixel = [](const unsigned char* p) { return p[0] > p[1] + 80 && p[0] > p[2] + 60; };

bool bluePlayerShown(const Picture& p) {
    return p.count(590, 310, 690, 410, blue) > 1500;
}

const char* const titleCreated = "SDL2_0Application: New state created: TitleScreen";
const char* const playCreated = "SDL2_0Application: New state created: GamePlayState";

} // namespace

TEST(GameProgram, TitleBothModesSoundAndAQuietExit) {
    OwnXServer server;
    ASSERT_FALSE(server.display.empty()) << "Xvfb did not start";
    Game game;
    game.start(server.display);

    // Loading, then the title screen, which fades in from white.
    ASSERT_TRUE(game.waitForLog(titleCreated)) << game.log();
    EXPECT_NE(game.log().find("GLESDrawer: Font BigFont loaded."), std::string::npos);
    EXPECT_NE(game.log().find("GLESDrawer: TextureAtlas image MainAtlas loaded."),
              std::string::npos);
    Picture title = game.waitForPicture("title", titleShown);
    ASSERT_EQ(title.w, width);
    ASSERT_EQ(title.h, height);
    // A white field with the black title across the top.
    EXPECT_GT(title.count(0, 0, width, height, nearWhite), width * height / 4);
    EXPECT_TRUE(titleShown(title));
    // The menu's words sit in the lower part.
    EXPECT_GT(title.count(0, 460, width, 545, nearBlack), 1500);

    // Time Attack: the first menu entry is selected from the start.
    game.press("space");
    ASSERT_TRUE(game.waitForLog(playCreated)) << game.log();
    Picture play = game.waitForPicture("time-attack", bluePlayerShown);
    EXPECT_GT(play.count(0, 0, width, height, nearWhite), width * height / 3);
    // The player's blue gem in the middle of the field.
    EXPECT_TRUE(bluePlayerShown(play));
    // The clock's shadowed white text at the top: grey shadow pixels.
    auto shadow = [](const unsigned char* p) {
        return p[0] < 200 && std::abs(p[0] - p[1]) < 8 && std::abs(p[1] - p[2]) < 8;
    };
    EXPECT_GT(play.count(540, 20, 740, 95, shadow), 300);

    // Red: a note sounds and the player turns into the red heart.
    long before = game.audioBytes();
    game.press("c");
    Picture red = game.waitForPicture(
        "red", [](const Picture& p) { return p.count(560, 280, 720, 440, redPixel) > 1500; });
    EXPECT_GT(red.count(560, 280, 720, 440, redPixel), 1500);
    // The disk driver writes the mix as it is played: a second of it.
    for (int i = 0; i < 100 && game.audioBytes() < before + 44100 * 8; ++i)
        sleepFor(100);
    EXPECT_GT(game.audioBytes(), before);
    EXPECT_GT(game.peakFrom(before), 0.01f);

    // Back to the title screen, then Playground.
    game.press("Escape");
    ASSERT_TRUE(game.waitForLog(titleCreated, 2)) << game.log();
    EXPECT_TRUE(titleShown(game.waitForPicture("title-again", titleShown)));
    game.press("Right");
    sleepFor(300);
    game.press("space");
    ASSERT_TRUE(game.waitForLog(playCreated, 2)) << game.log();
    Picture playground = game.waitForPicture("playground", bluePlayerShown);
    EXPECT_TRUE(bluePlayerShown(playground));
    // No clock in Playground.
    EXPECT_LT(playground.count(540, 20, 740, 95, nearBlack), 50);

    // Escape leaves to the title screen; Escape there, once it has faded in,
    // fades the music and the screen out and ends the program.
    game.press("Escape");
    ASSERT_TRUE(game.waitForLog(titleCreated, 3)) << game.log();
    auto fadedIn = [](const Picture& p) {
        return p.count(320, 60, 960, 145, [](const unsigned char* c) {
            return c[0] < 8 && c[1] < 8 && c[2] < 8;
        }) > 1500;
    };
    EXPECT_TRUE(fadedIn(game.waitForPicture("title-last", fadedIn)));
    sleepFor(500);
    const long quitPressed = game.audioBytes();
    game.press("Escape");
    EXPECT_EQ(game.wait(60), 0) << TestFiles::readBytes(game.home + "/output.txt");
    std::string log = game.log();
    EXPECT_NE(log.find("SDL2.0Main: Quitting."), std::string::npos);
    // The music faded out with the screen: the last of the sound is at
    // least 26 dB below the music of the second before the key. (On a busy
    // machine the audio thread can fall a little behind the screen's fade,
    // so the fade's long, quiet tail may not be quite over when the program
    // ends; on a quiet one the end is silent.)
    long end = game.audioBytes();
    ASSERT_GT(end, 8192L * 8);
    ASSERT_GT(quitPressed, 44100L * 8);
    const float music = game.peakFrom(quitPressed - 44100L * 8, quitPressed);
    EXPECT_GT(music, 0.01f);
    EXPECT_LT(game.peakFrom(end - 8192L * 8), music * 0.05f);
    // The states came in the order the keys asked for.
    std::size_t first = log.find(titleCreated);
    std::size_t second = log.find(playCreated, first);
    std::size_t third = log.find(titleCreated, second);
    std::size_t fourth = log.find(playCreated, third);
    EXPECT_NE(fourth, std::string::npos);
}
