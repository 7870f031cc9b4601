// The whole program with a font file of the user's own in place of the
// system's: a "Prociono.ttf" in ~/.fonts is found before the system's
// "Prociono.otf". Fonts whose capital A advances far beyond its ink (65535
// font units; about 8.5 em) get atlas pictures as small as their glyphs
// need, so the game starts as with the system font and draws its title.
#include "tests/common/TestFiles.h"
#include "tests/common/TestProgram.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

const int windowWidth = 640;
const int windowHeight = 360;

// Dark pixels (every channel at most 40) of the window's screenshot in the
// rectangle, given in drawing units (twice the window's pixels); -1 when no
// screenshot could be taken.
int darkPixels(const std::string& window, int left, int top, int right, int bottom) {
    const std::string rgb =
        commandOutput("import -window " + window + " -depth 8 rgb:- 2>/dev/null");
    if (rgb.size() != static_cast<std::size_t>(windowWidth) * windowHeight * 3)
        return -1;
    int dark = 0;
    for (int y = top / 2; y < bottom / 2; ++y)
        for (int x = left / 2; x < right / 2; ++x) {
            const std::size_t at = (static_cast<std::size_t>(y) * windowWidth + x) * 3;
            bool all = true;
            for (int c = 0; c < 3; ++c)
                all = all && static_cast<unsigned char>(rgb[at + c]) <= 40;
            dark += all ? 1 : 0;
        }
    return dark;
}

} // namespace

TEST(FontFileProgram, WideGlyphFontsInTheUsersFontFolderGiveTheTitleScreen) {
    for (const char* font : {"wide-glyph-65535.ttf", "wide-glyph-large.ttf"}) {
        SCOPED_TRACE(font);
        TestProgram program("font-file");
        program.captureStderr = true;
        TestFiles::makeFolder(program.home + "/.fonts");
        const std::string installed = program.home + "/.fonts/Prociono.ttf";
        TestFiles::writeBytes(installed,
                              TestFiles::readBytes(std::string(SELVAR_TEST_FONTS) + "/" + font));
        program.start({"--window", "--width", "640", "--height", "360", "--debug"});
        ASSERT_TRUE(program.waitForLog("SDL2_0Application: New state created: TitleScreen"))
            << program.log() << TestFiles::readBytes(program.home + "/stdout.txt");

        const std::string log = program.log();
        EXPECT_NE(log.find("FreetypeFontAtlas: Initialising atlas for " + installed),
                  std::string::npos);
        // Pictures the size the bitmaps need, as with the system font.
        EXPECT_NE(log.find("FreetypeFontAtlas: Font Prociono.ttf:72 atlasSize = 1024\n"),
                  std::string::npos)
            << log;
        EXPECT_NE(log.find("FreetypeFontAtlas: Font Prociono.ttf:192 atlasSize = 2048\n"),
                  std::string::npos);
        EXPECT_NE(log.find("GLESDrawer: Font BigFont loaded."), std::string::npos);
        EXPECT_NE(log.find("GLESDrawer: Font HugeFont loaded."), std::string::npos);
        EXPECT_EQ(log.find("too large"), std::string::npos);

        // The title's letters across the top, once the loading screen has
        // faded into the title. The window sits in the display's lower left
        // corner, clear of the other program tests' windows, and is raised
        // before each look.
        const std::string window = program.window();
        ASSERT_FALSE(window.empty());
        commandOutput("xdotool windowmove " + window + " 0 720");
        int titleInk = -1;
        for (int attempt = 0; attempt < 150 && titleInk <= 750; ++attempt) {
            commandOutput("xdotool windowraise " + window);
            titleInk = darkPixels(window, 330, 70, 950, 135);
            if (titleInk <= 750)
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        commandOutput("import -window " + window + " " + program.home + "/title.png 2>/dev/null");
        EXPECT_GT(titleInk, 750) << "the title's letters";

        program.quitWithEscape();
    }
}
