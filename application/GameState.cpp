/*
 * Gives GameState its do-nothing update and input handlers and the helpers that pass quit, the
 * load list and state changes on to the owning Application. It also holds the out-of-line
 * destructors of Application and GlobalData, and a base factory that makes nothing.
 */
#include "application/GameState.h"

#include "application/Application.h"
#include "application/GlobalData.h"

Application::~Application() = default;
GlobalData::~GlobalData() = default;

// The base ignores the sounder; a derived state that needs it keeps its own copy.
GameState::GameState(Application* application, const std::shared_ptr<Sounder>&)
    : app(application) {}

GameState::~GameState() = default;

void GameState::update() {}
void GameState::actionPressed(const std::wstring&, const std::wstring&, int) {}
void GameState::actionReleased(const std::wstring&, const std::wstring&, int) {}
void GameState::mousePressed(std::uint8_t, const TwoFloats&) {}
void GameState::mouseReleased(std::uint8_t, const TwoFloats&) {}
void GameState::mouseMoved(const TwoFloats&) {}
void GameState::mouseWheel(bool) {}
void GameState::axisMoved(const std::wstring&, float, int, int) {}

void GameState::quit() {
    app->quit();
}

LoadList* GameState::getLoadList() {
    return app->getLoadList();
}

void GameState::changeState(const std::wstring& name, const std::wstring& parameter) {
    app->changeState(name, parameter);
}

GameStateCreatorBase::~GameStateCreatorBase() = default;

// Only GameStateCreator<T> overrides this to build a state; a bare base creator yields an empty
// pointer.
std::shared_ptr<GameState> GameStateCreatorBase::create(Application*,
                                                         const std::shared_ptr<Sounder>&) {
    return std::shared_ptr<GameState>();
}
