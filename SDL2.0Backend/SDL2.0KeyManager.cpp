/*
 * Builds input names from SDL key, stick and controller-button events and passes each to the base
 * class's getActionsForKey to collect the bound actions. A key name joins one modifier prefix to a
 * name found first among a few control keys, then among characters that name themselves, then in
 * the table of special keys. A controller name joins "joy" and the event's instance number to a
 * button or axis part. A miss in any table gives an empty part, so the name is only the prefix,
 * such as "shift-" or "joy0".
 */
#include "SDL2.0Backend/SDL2.0KeyManager.h"

#include <cstring>

namespace {

// Printable keys whose SDL key code is the character itself. The percent
// sign has no name.
const char* const characterKeys = "0123456789abcdefghijklmnopqrstuvwxyz"
                                  "!\"#$&'()*+,-./:;<=>?[\\]^_@`";

// The tables read best one entry a line.
// clang-format off
const wchar_t* scancodeKeyName(SDL_Keycode key) {
    // Special keys without a printable character; every other key gets the empty name.
    switch (key) {
    case SDLK_CAPSLOCK: return L"capslock";
    case SDLK_F1: return L"f1";
    case SDLK_F2: return L"f2";
    case SDLK_F3: return L"f3";
    case SDLK_F4: return L"f4";
    case SDLK_F5: return L"f5";
    case SDLK_F6: return L"f6";
    case SDLK_F7: return L"f7";
    case SDLK_F8: return L"f8";
    case SDLK_F9: return L"f9";
    case SDLK_F10: return L"f10";
    case SDLK_F11: return L"f11";
    case SDLK_F12: return L"f12";
    case SDLK_F13: return L"f13";
    case SDLK_F14: return L"f14";
    case SDLK_F15: return L"f15";
    case SDLK_PRINTSCREEN: return L"printscreen";
    case SDLK_PAUSE: return L"pause";
    case SDLK_INSERT: return L"insert";
    case SDLK_HOME: return L"home";
    case SDLK_PAGEUP: return L"pageup";
    case SDLK_END: return L"end";
    case SDLK_PAGEDOWN: return L"pagedown";
    case SDLK_RIGHT: return L"cursorright";
    case SDLK_LEFT: return L"cursorleft";
    case SDLK_DOWN: return L"cursordown";
    case SDLK_UP: return L"cursorup";
    case SDLK_KP_DIVIDE: return L"numpad/";
    case SDLK_KP_MULTIPLY: return L"numpad*";
    case SDLK_KP_MINUS: return L"numpad-";
    case SDLK_KP_PLUS: return L"numpad+";
    case SDLK_KP_ENTER: return L"numpadenter";
    case SDLK_KP_0: return L"numpad0";
    case SDLK_KP_1: return L"numpad1";
    case SDLK_KP_2: return L"numpad2";
    case SDLK_KP_3: return L"numpad3";
    case SDLK_KP_4: return L"numpad4";
    case SDLK_KP_5: return L"numpad5";
    case SDLK_KP_6: return L"numpad6";
    case SDLK_KP_7: return L"numpad7";
    case SDLK_KP_8: return L"numpad8";
    case SDLK_KP_9: return L"numpad9";
    case SDLK_KP_PERIOD: return L"numpad.";
    case SDLK_KP_EQUALS: return L"numpad=";
    case SDLK_HELP: return L"help";
    case SDLK_CLEAR: return L"clear";
    default: return L"";
    }
}

// An unlisted button gives an empty part, so its whole name is only "joy" and the instance number.
const wchar_t* buttonPart(Uint8 button) {
    switch (button) {
    case SDL_CONTROLLER_BUTTON_A: return L"buttona";
    case SDL_CONTROLLER_BUTTON_B: return L"buttonb";
    case SDL_CONTROLLER_BUTTON_X: return L"buttonx";
    case SDL_CONTROLLER_BUTTON_Y: return L"buttony";
    case SDL_CONTROLLER_BUTTON_BACK: return L"buttonback";
    case SDL_CONTROLLER_BUTTON_GUIDE: return L"buttonguide";
    case SDL_CONTROLLER_BUTTON_START: return L"buttonstart";
    case SDL_CONTROLLER_BUTTON_LEFTSTICK: return L"buttonleftstick";
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return L"buttonrightstick";
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return L"buttonleftshoulder";
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return L"buttonrightshoulder";
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return L"padup";
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return L"paddown";
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return L"padleft";
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return L"padright";
    default: return L"";
    }
}

// The split is at 128, not 0: a stick at rest names the negative direction.
const wchar_t* axisPart(Uint8 axis, Sint16 value) {
    // Instance 0 moving axis LEFTY to 20000 gives "joy0down", and exactly 128 gives "joy0centre".
    // The trigger value is ignored, so pressing and releasing a trigger give the same name.
    switch (axis) {
    case SDL_CONTROLLER_AXIS_LEFTX:
        return value < 128 ? L"left" : value == 128 ? L"centre" : L"right";
    case SDL_CONTROLLER_AXIS_LEFTY:
        return value < 128 ? L"up" : value == 128 ? L"centre" : L"down";
    case SDL_CONTROLLER_AXIS_RIGHTX:
        return value < 128 ? L"left2" : value == 128 ? L"centre2" : L"right2";
    case SDL_CONTROLLER_AXIS_RIGHTY:
        return value < 128 ? L"up2" : value == 128 ? L"centre2" : L"down2";
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT: return L"lefttrigger";
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: return L"righttrigger";
    default: return L"";
    }
}

// clang-format on

std::wstring joystickPrefix(SDL_JoystickID instance) {
    // The number is the event's instance id as it stands: instance 2 gives "joy2".
    return L"joy" + std::to_wstring(instance);
}

} // namespace

// The checks run from caps lock down and the first set bit wins: caps lock with left Ctrl gives 5,
// Ctrl alone gives 1, and num lock or no bits give 0.
int SDL2_0KeyManager::getModifierCode(int modifierState) {
    if (modifierState & KMOD_CAPS)
        return 5;
    if (modifierState & (KMOD_LGUI | KMOD_RGUI))
        return 4;
    if (modifierState & (KMOD_LALT | KMOD_RALT))
        return 3;
    if (modifierState & (KMOD_LSHIFT | KMOD_RSHIFT))
        return 2;
    if (modifierState & (KMOD_LCTRL | KMOD_RCTRL))
        return 1;
    return 0;
}

std::wstring SDL2_0KeyManager::getKeyName(SDL_Keycode key) {
    // clang-format off
    switch (key) {
    // These keys are matched by their character codes and get words, not their characters, as
    // names.
    case 8: return L"backspace";
    case 9: return L"tab";
    case 13: return L"return";
    case 27: return L"escape";
    case 32: return L"space";
    case 127: return L"delete";
    default: break;
    }
    // clang-format on
    if (key > 32 && key < 127 && std::strchr(characterKeys, static_cast<char>(key)) != nullptr)
        return std::wstring(1, static_cast<wchar_t>(key));
    // Reached by codes outside 33 to 126 or absent from characterKeys. The range check before it
    // keeps strchr from matching code 0 against the string's terminator and keeps a large code
    // from being cut down to a printable char.
    return scancodeKeyName(key);
}

std::wstring SDL2_0KeyManager::getModifierPrefix(int modifierState) {
    // Each later check overwrites the earlier prefix, so the last group set wins: Ctrl with Shift
    // gives "shift-", and any GUI bit gives "meta-".
    const wchar_t* prefix = L"";
    if (modifierState & (KMOD_LCTRL | KMOD_RCTRL))
        prefix = L"ctrl-";
    if (modifierState & (KMOD_LSHIFT | KMOD_RSHIFT))
        prefix = L"shift-";
    if (modifierState & (KMOD_LALT | KMOD_RALT))
        prefix = L"alt-";
    if (modifierState & (KMOD_LGUI | KMOD_RGUI))
        prefix = L"meta-";
    return prefix;
}

std::wstring SDL2_0KeyManager::getKeyInputName(const SDL_Keysym& key) {
    // Left Shift with key a gives "shift-a"; with no modifier bits it is just "a".
    return getModifierPrefix(key.mod) + getKeyName(key.sym);
}

std::wstring SDL2_0KeyManager::getAxisInputName(const SDL_ControllerAxisEvent& event) {
    return joystickPrefix(event.which) + axisPart(event.axis, event.value);
}

std::wstring SDL2_0KeyManager::getButtonName(const SDL_ControllerButtonEvent& event) {
    return joystickPrefix(event.which) + buttonPart(event.button);
}

void SDL2_0KeyManager::getActionsForKeyEvent(const SDL_Keysym& key,
                                             std::vector<std::wstring>& actions) const {
    getActionsForKey(getKeyInputName(key), actions);
}

void SDL2_0KeyManager::getActionsForAxisEvent(const SDL_ControllerAxisEvent& event,
                                              std::vector<std::wstring>& actions) const {
    getActionsForKey(getAxisInputName(event), actions);
}

void SDL2_0KeyManager::getActionsForButtonDown(const SDL_ControllerButtonEvent& event,
                                               std::vector<std::wstring>& actions) const {
    getActionsForKey(getButtonName(event), actions);
}

// Down and up build the same name and so return the same actions; telling press from release is
// left to the caller.
void SDL2_0KeyManager::getActionsForButtonUp(const SDL_ControllerButtonEvent& event,
                                             std::vector<std::wstring>& actions) const {
    getActionsForKey(getButtonName(event), actions);
}
