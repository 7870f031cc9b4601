/*
 * Checks AppSettings' hooks against a FakeApplication and a real KeyManager: init sets the drawing
 * area, registers the two game states, fills in key bindings and picks loading colours, and the
 * create methods hand back the game's own global data, sounder and drawer. Each binding test
 * rebuilds KeyManager's folder with prepareBindingFolder before it builds its KeyManager, so init
 * finds either no file or exactly the one given. The colour test peeks the shared Random sequence
 * before init so it can predict the hues init draws.
 */
#include "application/KeyManager.h"
#include "helper/DebugLog.h"
#include "helper/Random.h"
#include "src/AppSettings.h"
#include "src/GamePlayState.h"
#include "src/SelvarGlobalData.h"
#include "src/SelvarSounder.h"
#include "src/TitleScreen.h"
#include "tests/common/TestFiles.h"
#include "tests/game/GameTestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

// Gathers whatever getActionsForKey appends for one input into a fresh vector, so an unbound input
// yields an empty vector. Tests compare whole vectors, so the order KeyManager gives matters: z
// yields P1Blue before Action.
std::vector<std::wstring> actionsFor(const KeyManager& keys, const std::wstring& input) {
    std::vector<std::wstring> actions;
    keys.getActionsForKey(input, actions);
    return actions;
}

// A fresh binding folder, holding the given file when there is one.
void prepareBindingFolder(const std::string& fileContents) {
    std::string folder = KeyManager::getFolder().getUTF8Path();
    // Removing the whole tree first means no binding file from an earlier test survives; with
    // empty contents no folder is left at all, which the tests treat as a first run.
    TestFiles::removeTree(folder);
    if (fileContents.empty())
        return;
    std::filesystem::create_directories(folder);
    // The text is written after a UTF-8 byte order mark, under the name keyconfig1.txt inside
    // KeyManager's folder.
    TestFiles::writeBytes(folder + "/keyconfig1.txt", "\xEF\xBB\xBF" + fileContents);
}

// Each test gets a fresh FakeApplication, whose registrations list records what init registers,
// and a fresh AppSettings; unused is passed as init's last argument and never inspected.
struct HooksFixture : ::testing::Test {
    FakeApplication app;
    AppSettings settings;
    std::wstring unused;
};

} // namespace

TEST_F(HooksFixture, InitSetsTheDrawingAreaAndRegistersTheStates) {
    prepareBindingFolder("");
    KeyManager keys;
    settings.init(nullptr, &app, &keys, unused);
    EXPECT_EQ(settings.drawingWidth, 1280);
    EXPECT_EQ(settings.drawingHeight, 720);
    EXPECT_EQ(settings.ratioMode, 1);
    EXPECT_FALSE(settings.grabMouse);
    ASSERT_EQ(app.registrations.size(), 2u);
    EXPECT_EQ(app.registrations[0].name, L"TitleScreen");
    EXPECT_EQ(app.registrations[0].creator, &TitleScreen::creator);
    EXPECT_TRUE(app.registrations[0].isStart);
    EXPECT_EQ(app.registrations[1].name, L"GamePlayState");
    EXPECT_EQ(app.registrations[1].creator, &GamePlayState::creator);
    EXPECT_FALSE(app.registrations[1].isStart);
}

TEST_F(HooksFixture, FirstRunGetsTheSeventeenDefaultBindings) {
    prepareBindingFolder("");
    KeyManager keys;
    settings.init(nullptr, &app, &keys, unused);
    // Seventeen bindings for sixteen inputs in the table below: z is bound twice, to P1Blue and to
    // Action.
    EXPECT_EQ(keys.getBindings().size(), 17u);
    struct Case {
        const wchar_t* input;
        std::vector<std::wstring> actions;
    };
    const Case cases[] = {
        {L"cursorup", {L"P1Up"}},
        {L"cursorleft", {L"P1Left"}},
        {L"cursorright", {L"P1Right"}},
        {L"cursordown", {L"P1Down"}},
        {L"joy0up", {L"P1Up"}},
        {L"joy0left", {L"P1Left"}},
        {L"joy0right", {L"P1Right"}},
        {L"joy0down", {L"P1Down"}},
        {L"c", {L"P1Red"}},
        {L"x", {L"P1Green"}},
        {L"z", {L"P1Blue", L"Action"}},
        {L"joy0buttonb", {L"P1Red"}},
        {L"joy0buttona", {L"P1Green"}},
        {L"joy0buttonx", {L"P1Blue"}},
        {L"escape", {L"Escape"}},
        {L"space", {L"Action"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(actionsFor(keys, c.input), c.actions) << std::string(c.input, c.input + 3);
}

// The file binds only w to P1Up, and the expectations show that it replaces both default P1Up
// bindings while every other default stays: 17 - 2 + 1 gives the 16 bindings checked below.
TEST_F(HooksFixture, ABindingFileKeepsTheActionsItBinds) {
    prepareBindingFolder("P1Up w\r\n");
    KeyManager keys;
    settings.init(nullptr, &app, &keys, unused);
    EXPECT_EQ(actionsFor(keys, L"w"), std::vector<std::wstring>{L"P1Up"});
    EXPECT_TRUE(actionsFor(keys, L"cursorup").empty());
    EXPECT_TRUE(actionsFor(keys, L"joy0up").empty());
    EXPECT_EQ(actionsFor(keys, L"cursorleft"), std::vector<std::wstring>{L"P1Left"});
    EXPECT_EQ(actionsFor(keys, L"z"), (std::vector<std::wstring>{L"P1Blue", L"Action"}));
    EXPECT_EQ(keys.getBindings().size(), 16u);
    // Leaves no binding file behind for the tests that do not prepare the folder themselves.
    prepareBindingFolder("");
}

TEST_F(HooksFixture, LoadingColoursAreTwoRandomSaturatedHuesOnWhite) {
    prepareBindingFolder("");
    KeyManager keys;
    std::int32_t counter = Random::getInstance()->getCounter();
    // Peeks the next two draws from the current counter; the expectations show init uses the first
    // for colour 2 and the second for colour 1, each as a hue at full saturation and half
    // lightness, with white at both ends.
    std::vector<float> r = peekDraws(counter, 2);
    settings.init(nullptr, &app, &keys, unused);
    const Colour white(1, 1, 1);
    EXPECT_EQ(settings.loadingColours[0], white);
    EXPECT_EQ(settings.loadingColours[1], Colour::hslToRgb(Colour(r[1], 1.0f, 0.5f)));
    EXPECT_EQ(settings.loadingColours[2], Colour::hslToRgb(Colour(r[0], 1.0f, 0.5f)));
    EXPECT_EQ(settings.loadingColours[3], white);
    // A second run draws other hues.
    AppSettings again;
    // This init continues from the counter the first one advanced, so it draws different hues.
    again.init(nullptr, &app, &keys, unused);
    EXPECT_NE(again.loadingColours[1], settings.loadingColours[1]);
}

TEST_F(HooksFixture, GlobalDataAndSounder) {
    // Neither this test nor the next prepares the binding folder or calls init; they call the
    // create methods on a fresh AppSettings.
    std::shared_ptr<GlobalData> data = settings.createGlobalData();
    auto game = std::dynamic_pointer_cast<SelvarGlobalData>(data);
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->mode, 0);
    std::shared_ptr<Sounder> sounder = settings.createSounder();
    EXPECT_NE(std::dynamic_pointer_cast<SelvarSounder>(sounder), nullptr);
}

TEST_F(HooksFixture, WithoutTheShaderDrawerTheChoiceFallsBackAndSaysSo) {
    // No OpenGL context here, so the shader drawer reports itself
    // unsupported.
    DebugLog* log = DebugLog::getInstance();
    log->setEnabled(true);
    std::shared_ptr<Drawer> drawer = settings.createDrawer(L"");
    EXPECT_NE(drawer, nullptr);
    std::string text = TestFiles::readBytes(log->getFilePath().getUTF8Path());
    log->setEnabled(false);
    EXPECT_NE(text.find("GLESDrawer not supported. Falling back to GLImmediateDrawer"),
              std::string::npos);
}
