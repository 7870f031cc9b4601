// The whole program on the fixed-function drawer, started as a player would
// start it under the test's X display: chosen with "--drawer
// GLImmediateDrawer", and chosen for the player where the shader drawer is
// missing. Checked through the debug log and what the window shows.
#include "tests/common/TestFiles.h"
#include "tests/common/TestProgram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

// The window's pixels as 8-bit RGB, rows from the top.
struct Shot {
    int width = 0;
    int height = 0;
    std::string rgb;

    bool take(const std::string& window, int w, int h) {
        rgb = commandOutput("import -window " + window + " -depth 8 rgb:- 2>/dev/null");
        width = w;
        height = h;
        return rgb.size() == static_cast<std::size_t>(w) * h * 3;
    }
    int channel(int x, int y, int c) const {
        return static_cast<unsigned char>(rgb[(static_cast<std::size_t>(y) * width + x) * 3 + c]);
    }
    // Pixels of the rectangle whose three channels are all at most, or
    // all at least, the level.
    int count(int left, int top, int right, int bottom, int level, bool dark) const {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) {
                bool all = true;
                for (int c = 0; c < 3; ++c)
                    all = all && (dark ? channel(x, y, c) <= level : channel(x, y, c) >= level);
                n += all ? 1 : 0;
            }
        return n;
    }
};

// Half the drawing area's 1280 x 720, in the display's top-left corner,
// clear of the windows other program tests centre on the same display.
const int windowWidth = 640;
const int windowHeight = 360;

// Pixels of the rectangle (in drawing units) of the given darkness.
int countIn(const Shot& shot, int left, int top, int right, int bottom, int level, bool dark) {
    return shot.count(left / 2, top / 2, right / 2, bottom / 2, level, dark);
}

// What a screenshot shows of the title screen.
struct TitleMeasure {
    int titleInk = 0;
    int white = 0;
    int timeAttackInk = 0;
    int playgroundInk = 0;
    int quitInk = 0;
    int coloured = 0;

    TitleMeasure() = default;
    explicit TitleMeasure(const Shot& shot) {
        titleInk = countIn(shot, 330, 70, 950, 135, 40, true);
        white = shot.count(0, 0, windowWidth, windowHeight, 235, false);
        // The choices: "Time Attack" lower left, "Playground" lower right,
        // "Quit" at the bottom, all black letters.
        timeAttackInk = countIn(shot, 130, 470, 520, 535, 40, true);
        playgroundInk = countIn(shot, 790, 470, 1145, 545, 40, true);
        quitInk = countIn(shot, 570, 600, 710, 665, 40, true);
        // Creatures: saturated colour somewhere.
        for (int y = 0; y < windowHeight; y += 2)
            for (int x = 0; x < windowWidth; x += 2) {
                const int r = shot.channel(x, y, 0);
                const int g = shot.channel(x, y, 1);
                const int b = shot.channel(x, y, 2);
                if (std::max(r, std::max(g, b)) - std::min(r, std::min(g, b)) > 60)
                    ++coloured;
            }
    }

    bool complete() const {
        return titleInk > 750 && white > windowWidth * windowHeight / 4 && timeAttackInk > 500 &&
               playgroundInk > 500 && quitInk > 200 && coloured > 200;
    }
};

// The title screen as the fixed-function drawer draws it: white ground with
// coloured creatures, the title in black across the top, the three choices
// below; the screenshot is kept in the test's home for inspection.
void expectTitleScreenShown(TestProgram& program, const std::string& shotName) {
    const std::string window = program.window();
    ASSERT_FALSE(window.empty());
    commandOutput("xdotool windowmove " + window + " 0 0");
    Shot shot;
    TitleMeasure measure;
    // The loading screen fades into the title. The window is raised before
    // each look: other tests' windows on the same display may cover it.
    for (int attempt = 0; attempt < 150; ++attempt) {
        commandOutput("xdotool windowraise " + window);
        if (shot.take(window, windowWidth, windowHeight)) {
            measure = TitleMeasure(shot);
            if (measure.complete())
                break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    commandOutput("import -window " + window + " " + program.home + "/" + shotName +
                  " 2>/dev/null");
    EXPECT_GT(measure.titleInk, 750) << "the title's letters";
    EXPECT_GT(measure.white, windowWidth * windowHeight / 4) << "the white ground";
    EXPECT_GT(measure.timeAttackInk, 500);
    EXPECT_GT(measure.playgroundInk, 500);
    EXPECT_GT(measure.quitInk, 200);
    EXPECT_GT(measure.coloured, 200) << "the creatures";
}

const std::vector<std::string> windowed = {"--window", "--width", "640",
                                           "--height", "360",     "--debug"};

} // namespace

TEST(ProgramOnImmediateDrawer, DrawerOptionGivesTheFixedFunctionDrawer) {
    TestProgram program("immediate");
    // quitWithEscape looks for the sanitizers' reports in stdout.txt.
    program.captureStderr = true;
    std::vector<std::string> arguments = windowed;
    arguments.push_back("--drawer");
    arguments.push_back("GLImmediateDrawer");
    program.start(arguments);
    ASSERT_TRUE(program.waitForLog("SDL2_0Application: New state created: TitleScreen"))
        << program.log();
    expectTitleScreenShown(program, "title-immediate.png");
    program.quitWithEscape();

    const std::string log = program.log();
    EXPECT_NE(log.find("GLImmediateDrawer: Frame buffer initialised."), std::string::npos);
    EXPECT_NE(log.find("GLImmediateDrawer: Font BigFont loaded."), std::string::npos);
    EXPECT_NE(log.find("SDL2.0Application: Drawer initialised."), std::string::npos);
    // Asked for by name: the shader drawer is neither asked nor made.
    EXPECT_EQ(log.find("GLESDrawer: "), std::string::npos);
    EXPECT_EQ(log.find("Falling back"), std::string::npos);
    EXPECT_NE(log.find("SDL2.0Main: Quitting."), std::string::npos);
}

// Where the context lacks what the shader drawer needs (vertex array
// objects, OpenGL 3.2 with GLSL 1.50), the player gets this drawer.
TEST(ProgramOnImmediateDrawer, MissingShaderDrawerFallsBackToTheFixedFunctionDrawer) {
    TestProgram program("fallback");
    // quitWithEscape looks for the sanitizers' reports in stdout.txt.
    program.captureStderr = true;
    program.start(windowed, {"MESA_EXTENSION_OVERRIDE=-GL_ARB_vertex_array_object",
                             "MESA_GL_VERSION_OVERRIDE=2.1", "MESA_GLSL_VERSION_OVERRIDE=120"});
    ASSERT_TRUE(program.waitForLog("SDL2_0Application: New state created: TitleScreen"))
        << program.log();
    const std::string log = program.log();
    EXPECT_NE(log.find("GLESDrawer not supported. Falling back to GLImmediateDrawer"),
              std::string::npos);
    EXPECT_NE(log.find("GLImmediateDrawer: Frame buffer initialised."), std::string::npos);
    EXPECT_NE(log.find("GLImmediateDrawer: Font HugeFont loaded."), std::string::npos);
    expectTitleScreenShown(program, "title-fallback.png");
    program.quitWithEscape();
}
