// The loading screen, the resource list and state switching, against a
// recording drawer and an application that was never started (neither needs
// a window).

#include "application/LoadingScreen.h"
#include "SDL2.0Backend/SDL2.0Application.h"
#include "application/LoadList.h"
#include "tests/common/TestFiles.h"
#include "tests/spine/TestGame.h"

#include <stb/stb_image_write.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using TestGame::events;
using TestGame::FillRect;
using TestGame::RecordingDrawer;

namespace {

// A w x h PNG file, opaque grey.
void writePng(const std::string& path, int width, int height) {
    // Four bytes per pixel, each set to 200, so a 4x2 picture needs 32 bytes; width * height is
    // multiplied as int before the cast.
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width * height * 4), 200);
    // stbi_write_png returns 0 on failure; the row stride is width * 4 bytes. An ASSERT inside a
    // void helper leaves only this helper, not the calling test.
    ASSERT_NE(0, stbi_write_png(path.c_str(), width, height, 4, pixels.data(), width * 4));
}

// An encoded picture kept in memory, as the game's built-in pictures are.
struct PictureBytes {
    // Encoded PNG bytes are obtained by writing a real file to a temporary folder and reading it
    // back. The bytes are copied out before the folder is removed.
    explicit PictureBytes(int width, int height) {
        std::string folder = TestFiles::makeTempFolder("png");
        writePng(folder + "/p.png", width, height);
        std::string read = TestFiles::readBytes(folder + "/p.png");
        bytes.assign(read.begin(), read.end());
        TestFiles::removeTree(folder);
    }
    // Atlas and NamedImage point into this buffer without copying it, so a PictureBytes must
    // outlive every object built from it.
    std::vector<unsigned char> bytes;
};

// Hands the loader the in-memory PNG through the inherited data and dataSize fields. The size is
// narrowed to int.
class Atlas : public TextureAtlas {
public:
    explicit Atlas(PictureBytes& picture) {
        data = picture.bytes.data();
        dataSize = static_cast<int>(picture.bytes.size());
    }
};

class NamedImage : public EmbeddedImage {
public:
    // Works like Atlas, and also gives the loader a name through getName; that name appears in the
    // "image logo 3x5" event.
    NamedImage(PictureBytes& picture, const std::wstring& imageName) : name(imageName) {
        data = picture.bytes.data();
        dataSize = static_cast<int>(picture.bytes.size());
    }
    std::wstring getName() override { return name; }
    std::wstring name;
};

class LoadingScreenTest : public ::testing::Test {
protected:
    // Each test resets the TestGame globals and the user folder, so events and config.resources
    // from an earlier test cannot leak in. A 1280x720 drawer gives cells of 80x72 in the 16x9 grid
    // used below.
    void SetUp() override {
        TestGame::reset();
        TestGame::clearUserFolder();
        drawer = std::make_shared<RecordingDrawer>();
        drawer->setSizes(TwoFloats(1280.0f, 720.0f), TwoFloats(1280.0f, 720.0f));
        sounder = std::make_shared<TestGame::TestSounder>();
    }

    // Makes the application (whose LoadList the resources fill) and the
    // loading screen on it.
    void start(std::function<void(LoadList&)> resources) {
        // Stored before the application is made, because a LoadList runs config.resources when it
        // is constructed, as the LoadList test below shows.
        TestGame::config.resources = std::move(resources);
        app = std::make_unique<SDL2_0Application>();
        // The loading screen hands over to the registered start state, and frame() detects the
        // hand-over by the name TestStart.
        app->registerState(L"TestStart", &TestGame::startStateCreator, true);
        screen = std::static_pointer_cast<LoadingScreen>(
            LoadingScreen::creator.create(app.get(), sounder));
        // Cleared so each test sees only events produced by frames, not those from construction.
        events.clear();
    }

    // One frame of the loading screen; false once it has handed over to the
    // start state.
    bool frame() {
        drawer->beginFrame();
        screen->draw(drawer, 0.0f);
        drawer->endFrame();
        // Returns false once a current state exists and is named TestStart. Before the hand-over
        // there is no current state, so the result is true.
        return !(app->getCurrentState() && app->getCurrentState()->getName() == L"TestStart");
    }

    // Frames until the hand-over; the count of frames drawn.
    int runToEnd(int limit = 1000) {
        int frames = 0;
        // The frame that hands over is counted. With a screen that never hands over, the loop
        // stops at limit and returns limit instead of hanging.
        while (frames < limit) {
            ++frames;
            if (!frame())
                break;
        }
        return frames;
    }

    std::shared_ptr<RecordingDrawer> drawer;
    std::shared_ptr<TestGame::TestSounder> sounder;
    std::unique_ptr<SDL2_0Application> app;
    std::shared_ptr<LoadingScreen> screen;
};

// Three items load one per frame, so the spiral position is loaded/total: 1/3, 2/3 and then 1.
TEST_F(LoadingScreenTest, OneAtlasAndTwoFontsLoadInThreeFramesThenFadeForFifty) {
    PictureBytes picture(4, 2);
    Atlas atlas(picture);
    start([&](LoadList& list) {
        // The no-op deleter keeps the shared_ptr from deleting the stack-allocated atlas.
        list.addTextureAtlas(std::shared_ptr<TextureAtlas>(&atlas, [](TextureAtlas*) {}));
        list.addFont(std::make_shared<Font>(FilePath(L"/fonts/Prociono.ttf"), 72.0f, L"BigFont"));
        list.addFont(std::make_shared<Font>(FilePath(L"/fonts/Prociono.ttf"), 192.0f, L"HugeFont"));
    });
    TestGame::LogCapture log;

    ASSERT_TRUE(frame());
    // Only one item has been loaded by the end of the first frame.
    EXPECT_EQ(3, screen->getTotalItems());
    EXPECT_EQ(1, screen->getLoadedItems());
    EXPECT_EQ(std::vector<std::string>{"atlas 4x2"}, events);
    EXPECT_FLOAT_EQ(1.0f / 3.0f, screen->getSpiralPosition());
    EXPECT_EQ(0.0f, screen->getFade());
    // Background and the 144 squares; no fade yet.
    EXPECT_EQ(145u, drawer->rects.size());

    ASSERT_TRUE(frame());
    EXPECT_EQ("font Prociono 72 BigFont", events.back());
    EXPECT_FLOAT_EQ(2.0f / 3.0f, screen->getSpiralPosition());

    ASSERT_TRUE(frame());
    EXPECT_EQ("font Prociono 192 HugeFont", events.back());
    EXPECT_EQ(1.0f, screen->getSpiralPosition());
    // The fade begins in the frame that loads the last item.
    ASSERT_EQ(146u, drawer->rects.size());
    EXPECT_FLOAT_EQ(0.02f, drawer->rects.back().alpha);
    EXPECT_EQ(TwoFloats(1280.0f, 720.0f), drawer->rects.back().size);

    // 50 frames of fading from that one on, the last of which hands over.
    int fadeFrames = 1 + runToEnd();
    EXPECT_EQ(50, fadeFrames);
    EXPECT_EQ(std::wstring(L"TestStart"), app->getCurrentState()->getName());
    EXPECT_TRUE(log.contains("SDL2_0Application: New state created: TestStart"));
    // Nothing was loaded while fading.
    EXPECT_EQ(std::vector<std::string>({"atlas 4x2", "font Prociono 72 BigFont",
                                        "font Prociono 192 HugeFont", "created TestStart"}),
              events);
}

// With no resource callback nothing is loaded, yet getTotalItems still reports 1. The overlay is
// drawn in the very first frame.
TEST_F(LoadingScreenTest, EmptyListFadesFromTheFirstFrameAndSwitchesAfterFifty) {
    start(nullptr);
    ASSERT_TRUE(frame());
    ASSERT_EQ(146u, drawer->rects.size());
    EXPECT_FLOAT_EQ(0.02f, drawer->rects.back().alpha);
    EXPECT_EQ(1, screen->getTotalItems());
    std::vector<float> alphas{drawer->rects.back().alpha};
    int frames = 1;
    while (frames < 200) {
        ++frames;
        bool running = frame();
        alphas.push_back(drawer->rects.back().alpha);
        if (!running)
            break;
    }
    EXPECT_EQ(50, frames);
    // Frame k, counted from 1, draws the overlay at 0.02 * k, so frame 50 draws 1.0. Index 0 was
    // already checked above.
    for (std::size_t i = 1; i < alphas.size(); ++i)
        EXPECT_NEAR(0.02f * static_cast<float>(i + 1), alphas[i], 1e-5f) << i;
    // The fade colour's overlay: full size, white in this game's settings.
    EXPECT_EQ(TwoFloats(0.0f, 0.0f), drawer->rects.back().position);
    EXPECT_EQ(std::vector<std::string>{"created TestStart"}, events);
}

// With 50 items each loaded item advances the spiral by 1/50 = 0.02.
TEST_F(LoadingScreenTest, SpiralStartsAtTheCentreCellAndSquaresFade) {
    // Fifty items make each loading frame one spiral step of 0.02.
    start([](LoadList& list) {
        for (int i = 0; i < 50; ++i) {
            auto shader = std::make_shared<ShaderSource>();
            shader->name = L"s" + std::to_wstring(i);
            list.addShader(shader);
        }
    });
    screen->setColours(0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0);
    ASSERT_TRUE(frame());
    // The shader event carries the name and both sources; empty sources leave two trailing spaces.
    EXPECT_EQ("shader s0  ", events.back());
    EXPECT_FLOAT_EQ(0.02f, screen->getSpiralPosition());
    // Column 8, row 4 lit (and already one decay step down), its four
    // neighbours at half light less one step.
    EXPECT_FLOAT_EQ(0.98f, screen->getCell(8, 4));
    EXPECT_FLOAT_EQ(0.48f, screen->getCell(8, 3));
    EXPECT_FLOAT_EQ(0.48f, screen->getCell(8, 5));
    EXPECT_FLOAT_EQ(0.48f, screen->getCell(7, 4));
    EXPECT_FLOAT_EQ(0.48f, screen->getCell(9, 4));
    EXPECT_EQ(0.0f, screen->getCell(0, 0));
    // Every square of the first frame was dark: zero-sized and transparent.
    for (std::size_t i = 1; i <= 144; ++i) {
        EXPECT_EQ(0.0f, drawer->rects[i].alpha);
        EXPECT_EQ(TwoFloats(0.0f, 0.0f), drawer->rects[i].size);
    }

    ASSERT_TRUE(frame());
    // The lit square is drawn at its light, centred on its cell, in the mix
    // of unlit (blue) and lit (red) colours.
    const FillRect& lit = drawer->rects[1 + 4 * 16 + 8];
    float w = 1280.0f / 16.0f;
    float h = 720.0f / 9.0f;
    EXPECT_FLOAT_EQ(0.98f, lit.alpha);
    EXPECT_FLOAT_EQ(0.98f * w, lit.size.x);
    EXPECT_FLOAT_EQ(0.98f * h, lit.size.y);
    // The square is centred on its cell centre (8.5 * 80 = 680) with half-width 0.49 * 80 = 39.2,
    // giving x = 640.8.
    EXPECT_FLOAT_EQ(8.5f * w - 0.49f * w, lit.position.x);
    EXPECT_FLOAT_EQ(4.5f * h - 0.49f * h, lit.position.y);
    // The colour is light * lit + (1 - light) * unlit. With red lit and blue unlit at light 0.98,
    // this gives r 0.98 and b 0.02.
    EXPECT_FLOAT_EQ(0.98f, lit.colour.r);
    EXPECT_EQ(0.0f, lit.colour.g);
    EXPECT_NEAR(0.02f, lit.colour.b, 1e-6f);
    EXPECT_FLOAT_EQ(0.04f, screen->getSpiralPosition());

    // Once everything is loaded the spiral stops, and each square loses 0.02
    // of its light per frame under the fade.
    while (screen->getFade() <= 0.0f)
        ASSERT_TRUE(frame());
    std::vector<float> before;
    // Cell i maps to column i % 16 and row i / 16.
    for (int i = 0; i < LoadingScreen::cellCount; ++i)
        before.push_back(screen->getCell(i % 16, i / 16));
    ASSERT_TRUE(frame());
    int decayed = 0;
    for (int i = 0; i < LoadingScreen::cellCount; ++i) {
        // Decay stops at zero and never goes negative.
        float expected = std::max(0.0f, before[static_cast<std::size_t>(i)] - 0.02f);
        EXPECT_NEAR(expected, screen->getCell(i % 16, i / 16), 1e-6f) << i;
        if (before[static_cast<std::size_t>(i)] > 0.02f)
            ++decayed;
    }
    // Requiring more than ten cells above 0.02 makes sure the check saw real decay and not only
    // cells that were already dark.
    EXPECT_GT(decayed, 10);
}

// When the lit and unlit colours are both white, every mix of them is white, whatever the light.
TEST_F(LoadingScreenTest, WhiteLitAndUnlitGiveWhiteSquares) {
    start([](LoadList& list) {
        for (int i = 0; i < 4; ++i)
            list.addShader(std::make_shared<ShaderSource>());
    });
    screen->setColours(0, 0, 0, 1, 1, 1, 1, 1, 1, 0, 0, 0);
    ASSERT_TRUE(frame());
    ASSERT_TRUE(frame());
    int litSquares = 0;
    for (std::size_t i = 1; i <= 144; ++i) {
        const FillRect& square = drawer->rects[i];
        EXPECT_FLOAT_EQ(1.0f, square.colour.r);
        EXPECT_FLOAT_EQ(1.0f, square.colour.g);
        EXPECT_FLOAT_EQ(1.0f, square.colour.b);
        if (square.alpha > 0.0f)
            ++litSquares;
    }
    // Counting visible squares shows the colour check covered squares that were actually drawn,
    // not only transparent ones.
    EXPECT_GT(litSquares, 5);
}

// Items load in list order: atlases, images, image folders, shaders, fonts, sound files, then
// sound folders.
TEST_F(LoadingScreenTest, EveryListLoadsInOrderOneItemPerFrame) {
    PictureBytes atlasPicture(8, 4);
    PictureBytes imagePicture(3, 5);
    Atlas atlas(atlasPicture);
    std::string root = TestFiles::makeTempFolder("lists");
    std::string emptyImages = root + "/empty";
    std::string images = root + "/images";
    std::string sounds = root + "/sounds";
    std::string none = root + "/nosounds";
    for (const std::string& folder : {emptyImages, images, sounds, none})
        ASSERT_TRUE(FilePath(std::wstring(folder.begin(), folder.end())).createDirectory());
    writePng(images + "/b.png", 2, 2);
    writePng(images + "/a.png", 1, 3);
    // A file that is not a picture still counts as one item and loads as a 0x0 image marked empty.
    TestFiles::writeBytes(images + "/c.png", "this is no picture");
    TestFiles::writeBytes(sounds + "/tune.ogg", "this is no Ogg stream");
    // .wav and .xyz get no loader, but each still takes one item and one frame as "sound empty".
    TestFiles::writeBytes(sounds + "/noise.wav", "RIFF");
    auto path = [](const std::string& text) {
        return FilePath(std::wstring(text.begin(), text.end()));
    };

    start([&](LoadList& list) {
        list.addTextureAtlas(std::shared_ptr<TextureAtlas>(&atlas, [](TextureAtlas*) {}));
        list.addImage(std::make_shared<NamedImage>(imagePicture, L"logo"));
        list.addImageFolder(path(emptyImages));
        list.addImageFolder(path(images));
        auto shader = std::make_shared<ShaderSource>();
        shader->name = L"glow";
        shader->vertexSource = L"v";
        shader->fragmentSource = L"f";
        list.addShader(shader);
        list.addFont(std::make_shared<Font>(FilePath(L"Some.ttf"), 12.0f, L"Small"));
        list.addSoundFile(path(root + "/missing.xyz"));
        list.addSoundFolder(path(none));
        list.addSoundFolder(path(sounds));
    });

    std::vector<std::string> perFrame;
    int frames = 0;
    // Only the first event of each frame is recorded, or "-" if there was none. The loop stops at
    // the first fade frame or after 12 frames.
    while (frames < 12) {
        ++frames;
        std::size_t before = events.size();
        frame();
        perFrame.push_back(events.size() > before ? events[before] : std::string("-"));
        if (screen->getFade() > 0.0f)
            break;
    }
    // The empty folders add no items, so the total is 1 + 1 + 3 + 1 + 1 + 1 + 2 = 10. Folder
    // entries come in name order: a before b, even though b was written first.
    EXPECT_EQ(10, screen->getTotalItems());
    EXPECT_EQ(
        std::vector<std::string>({"atlas 8x4", "image logo 3x5", "image a 1x3", "image b 2x2",
                                  "image c 0x0 empty", "shader glow v f", "font Some 12 Small",
                                  "sound empty", "sound empty", "sound tune"}),
        perFrame);
    EXPECT_EQ(LoadingScreen::NoPhase, screen->getPhase());
    EXPECT_EQ(10, screen->getLoadedItems());
    // The file no loader reads reached the sounder as an empty loader.
    ASSERT_EQ(3u, sounder->soundFiles.size());
    EXPECT_FALSE(sounder->soundFiles[0]);
    EXPECT_FALSE(sounder->soundFiles[1]);
    EXPECT_TRUE(sounder->soundFiles[2]);
    screen.reset();
    app.reset();
    TestFiles::removeTree(root);
}

TEST_F(LoadingScreenTest, AnEmptyImageFolderAloneGoesStraightToTheFade) {
    std::string root = TestFiles::makeTempFolder("emptyfolder");
    start([&](LoadList& list) {
        list.addImageFolder(FilePath(std::wstring(root.begin(), root.end())));
    });
    ASSERT_TRUE(frame());
    EXPECT_TRUE(events.empty());
    EXPECT_FLOAT_EQ(0.04f, screen->getFade());
    EXPECT_EQ(146u, drawer->rects.size());
    TestFiles::removeTree(root);
}

// Building a LoadList directly runs config.resources. Both paths are stored, but only the
// lowercase ".ogg" one yields a loader; its name drops the folder and the extension.
TEST(LoadList, RegistersTheOggLoaderAndGuardsItsIndices) {
    TestGame::reset();
    TestGame::config.resources = [](LoadList& list) {
        list.addSoundFile(FilePath(L"/nowhere/a.ogg"));
        list.addSoundFile(FilePath(L"/nowhere/a.OGG"));
    };
    LoadList list;
    ASSERT_EQ(2u, list.soundFiles.size());
    std::shared_ptr<SoundFileLoader> loader = list.loadSound(0);
    ASSERT_TRUE(loader);
    EXPECT_EQ(std::wstring(L"a"), loader->getName());
    // The extension is compared exactly.
    EXPECT_FALSE(list.loadSound(1));
    // An index past the end, a negative index, or any index into an empty list gives an empty
    // pointer.
    EXPECT_FALSE(list.loadSound(2));
    EXPECT_FALSE(list.loadSound(-1));
    EXPECT_FALSE(list.getTextureAtlas(0));
    EXPECT_FALSE(list.getFont(-1));
    EXPECT_FALSE(list.getImage(3));
    EXPECT_FALSE(list.getShader(0));
}

// The state registry and the switch, on an application that never started.
class StateSwitchTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestGame::reset();
        TestGame::clearUserFolder();
    }
};

// A second registration of a name leaves the first creator in place. The latest registration
// marked as a start state is the one "-start state-" resolves to.
TEST_F(StateSwitchTest, FirstRegistrationOfANameWinsAndTheLastStartStateCounts) {
    SDL2_0Application app;
    app.registerState(L"A", &TestGame::startStateCreator, true);
    app.registerState(L"A", &TestGame::otherStateCreator, false);
    app.changeState(L"A", L"");
    ASSERT_TRUE(app.getCurrentState());
    EXPECT_EQ(std::wstring(L"TestStart"), app.getCurrentState()->getName());

    app.registerState(L"B", &TestGame::otherStateCreator, true);
    TestGame::LogCapture log;
    app.changeState(L"-start state-", L"ignored");
    EXPECT_EQ(std::wstring(L"Other"), app.getCurrentState()->getName());
    // The log line carries the registered name B, not the state's own name, Other.
    EXPECT_TRUE(log.contains("SDL2_0Application: New state created: B"));
}

TEST_F(StateSwitchTest, OldStateIsDestroyedBeforeTheNewOneIsMade) {
    SDL2_0Application app;
    app.registerState(L"TestStart", &TestGame::startStateCreator, true);
    app.changeState(L"TestStart", L"");
    events.clear();
    app.changeState(L"TestStart", L"");
    // The old state's destruction is recorded before the new one's creation, even when both share
    // a name.
    EXPECT_EQ(std::vector<std::string>({"destroyed TestStart", "created TestStart"}), events);
}

TEST_F(StateSwitchTest, UnknownNamesLogAndKeepTheCurrentState) {
    SDL2_0Application app;
    TestGame::LogCapture log;
    // No start state registered yet: "-start state-" names nothing.
    app.changeState(L"-start state-", L"");
    EXPECT_FALSE(app.getCurrentState());
    // With no start state registered, the lookup name is empty, so the message ends right after
    // "for ".
    EXPECT_TRUE(log.contains("SDL2_0Application: Could not find a GameStateCreator for \n"));

    app.registerState(L"TestStart", &TestGame::startStateCreator, true);
    app.changeState(L"-start state-", L"");
    std::shared_ptr<GameState> current = app.getCurrentState();
    events.clear();
    app.changeState(L"Nowhere", L"");
    // An unknown name leaves the same state object in place and neither creates nor destroys a
    // state.
    EXPECT_EQ(current, app.getCurrentState());
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(log.contains("SDL2_0Application: Could not find a GameStateCreator for Nowhere"));
}

} // namespace
