// The game's side of the settings object: the hooks the framework calls at
// start-up.

#include "application/Application.h"
#include "application/KeyManager.h"
#include "drawing/GLESDrawer.h"
#include "helper/DebugLog.h"
#include "helper/Random.h"
#include "src/AppSettings.h"
#include "src/GamePlayState.h"
#include "src/SelvarGlobalData.h"
#include "src/SelvarSounder.h"
#include "src/TitleScreen.h"

namespace {

// The default bindings: keyboard, then the first controller. "z" carries
// both "P1Blue" and "Action", in that order.
const wchar_t* const defaultBindings[][2] = {
    {L"P1Up", L"CursorUp"},       {L"P1Left", L"CursorLeft"},  {L"P1Right", L"CursorRight"},
    {L"P1Down", L"CursorDown"},   {L"P1Up", L"joy0up"},        {L"P1Left", L"joy0left"},
    {L"P1Right", L"joy0right"},   {L"P1Down", L"joy0down"},    {L"P1Red", L"c"},
    {L"P1Green", L"x"},           {L"P1Blue", L"z"},           {L"P1Red", L"joy0buttonb"},
    {L"P1Green", L"joy0buttona"}, {L"P1Blue", L"joy0buttonx"}, {L"Escape", L"Escape"},
    {L"Action", L"Space"},        {L"Action", L"z"},
};

} // namespace

void AppSettings::init(CmdLineParams*, Application* app, KeyManager* keyManager, std::wstring&) {
    // The drawing area is 1280 wide; its height follows the window's aspect.
    drawingWidth = 1280;
    drawingHeight = 720;
    ratioMode = KeepWidth;

    app->registerState(L"TitleScreen", &TitleScreen::creator, true);
    app->registerState(L"GamePlayState", &GamePlayState::creator, false);

    // A key-binding file that binds an action already keeps that action's
    // own keys.
    for (const auto& binding : defaultBindings)
        keyManager->addMapping(binding[0], binding[1], true);

    // The loading grid in two saturated colours of random hue on white.
    float unlitHue = Random::getInstance()->getFloat(1.0f);
    float litHue = Random::getInstance()->getFloat(1.0f);
    Colour unlit = Colour::hslToRgb(Colour(unlitHue, 1.0f, 0.5f));
    Colour lit = Colour::hslToRgb(Colour(litHue, 1.0f, 0.5f));
    setLoadingColours(Colour(1.0f, 1.0f, 1.0f), lit, unlit, Colour(1.0f, 1.0f, 1.0f));
}

std::shared_ptr<GlobalData> AppSettings::createGlobalData() {
    return std::make_shared<SelvarGlobalData>();
}

std::shared_ptr<Drawer> AppSettings::createDrawer(const std::wstring& drawerName) {
    if (drawerName == L"GLImmediateDrawer") {
        // The fixed-function drawer goes here: return std::make_shared<GLImmediateDrawer>();
        DEBUG_LOG(L"GLImmediateDrawer is not available. Using GLESDrawer");
        return std::make_shared<GLESDrawer>();
    }
    if (!GLESDrawer::isSupported()) {
        DEBUG_LOG(L"GLESDrawer not supported. Falling back to GLImmediateDrawer");
        // The fixed-function drawer goes here too, once it exists.
        return std::make_shared<GLESDrawer>();
    }
    return std::make_shared<GLESDrawer>();
}

std::shared_ptr<Sounder> AppSettings::createSounder() {
    return std::make_shared<SelvarSounder>();
}
