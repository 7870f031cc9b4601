#pragma once

#include "application/KeyManager.h"

#include <SDL.h>

// The key manager of the SDL back end: turns key, stick and controller
// button events into input names ("cursorup", "shift-a", "joy0left",
// "joy0buttona") and looks up their actions. Every name it builds is
// lower-case, like the stored bindings.
class SDL2_0KeyManager : public KeyManager {
public:
    // 5 caps lock, 4 GUI, 3 Alt, 2 Shift, 1 Ctrl, else 0: the first that applies.
    static int getModifierCode(int modifierState);
    // The key's name, or "" for a key without one.
    static std::wstring getKeyName(SDL_Keycode key);
    // "", "ctrl-", "shift-", "alt-" or "meta-": one prefix, GUI ranking
    // highest, then Alt, Shift, Ctrl. Caps and num lock give none.
    static std::wstring getModifierPrefix(int modifierState);

    // The prefix from the event's own modifier bits, then the key's name.
    static std::wstring getKeyInputName(const SDL_Keysym& key);
    // "joy", the instance number and the stick or trigger part.
    static std::wstring getAxisInputName(const SDL_ControllerAxisEvent& event);
    // "joy", the instance number and the button's name.
    static std::wstring getButtonName(const SDL_ControllerButtonEvent& event);

    void getActionsForKeyEvent(const SDL_Keysym& key, std::vector<std::wstring>& actions) const;
    void getActionsForAxisEvent(const SDL_ControllerAxisEvent& event,
                                std::vector<std::wstring>& actions) const;
    void getActionsForButtonDown(const SDL_ControllerButtonEvent& event,
                                 std::vector<std::wstring>& actions) const;
    void getActionsForButtonUp(const SDL_ControllerButtonEvent& event,
                               std::vector<std::wstring>& actions) const;
};
