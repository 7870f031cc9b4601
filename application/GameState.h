/*
 * Declares the interface the application drives: update and draw each frame, and the input
 * handlers on events, all of which a state may override. GameStateCreator<T> builds a T through
 * make_shared from the application and sounder, so T must derive from GameState and take exactly
 * those two arguments.
 */
#pragma once

#include "helper/TwoFloats.h"

#include <cstdint>
#include <memory>
#include <string>

class Application;
class Drawer;
class LoadList;
class Sounder;

// Base of every game state. A state that calls changeState is destroyed
// inside that call: it must touch nothing of itself afterwards.
class GameState {
public:
    // The application pointer is kept as given; quit, getLoadList and changeState dereference it
    // unchecked, so it must be non-null and outlive the state.
    GameState(Application* application, const std::shared_ptr<Sounder>& sounder);
    virtual ~GameState();

    // States are not copyable; creators hand them out through shared_ptr.
    GameState(const GameState&) = delete;
    GameState& operator=(const GameState&) = delete;

    virtual void update();
    // Every concrete state must supply draw and getName.
    virtual void draw(const std::shared_ptr<Drawer>& drawer, float stepFraction) = 0;
    virtual void actionPressed(const std::wstring& action, const std::wstring& inputName,
                               int modifierCode);
    virtual void actionReleased(const std::wstring& action, const std::wstring& inputName,
                                int modifierCode);
    virtual void mousePressed(std::uint8_t button, const TwoFloats& position);
    virtual void mouseReleased(std::uint8_t button, const TwoFloats& position);
    virtual void mouseMoved(const TwoFloats& position);
    virtual void mouseWheel(bool up);
    virtual void axisMoved(const std::wstring& action, float value, int controller, int axis);
    virtual std::wstring getName() = 0;

    void quit();
    LoadList* getLoadList();
    void changeState(const std::wstring& name, const std::wstring& parameter);

protected:
    // Protected so derived states can reach the application directly.
    Application* app;
};

// The factory of one state class; static instances are registered by name.
class GameStateCreatorBase {
public:
    virtual ~GameStateCreatorBase();
    virtual std::shared_ptr<GameState> create(Application* application,
                                              const std::shared_ptr<Sounder>& sounder);
};

template <typename T>
class GameStateCreator : public GameStateCreatorBase {
public:
    std::shared_ptr<GameState> create(Application* application,
                                      const std::shared_ptr<Sounder>& sounder) override {
        return std::make_shared<T>(application, sounder);
    }
};
