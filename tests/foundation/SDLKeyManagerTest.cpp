/*
 * Checks how SDL2_0KeyManager turns SDL keyboard and game controller events into input names and
 * then into bound actions. Static helpers are tested against whole tables: a key code's base name,
 * the modifier rank that picks the single prefix of a key name, and stick, trigger and button
 * names built from "joy", the controller id and a part. Last, an instance with bindings shows each
 * event lookup filling the caller's vector with the actions bound to that event's name. The
 * helpers below build events as SDL would deliver them, with all other fields zero.
 */
#include "SDL2.0Backend/SDL2.0KeyManager.h"
#include "tests/common/TestFiles.h"

#include <gtest/gtest.h>
#include <map>
#include <set>

namespace {

using Actions = std::vector<std::wstring>;

// Takes the scancode from SDL's current key map, as a real event would carry it; with no modifier
// given the event has no prefix.
SDL_Keysym keysym(SDL_Keycode key, Uint16 mod = KMOD_NONE) {
    SDL_Keysym sym{};
    sym.sym = key;
    sym.scancode = SDL_GetScancodeFromKey(key);
    sym.mod = mod;
    return sym;
}

// A zero-initialised axis event whose which field is the controller id that appears after "joy" in
// the name.
SDL_ControllerAxisEvent axisEvent(SDL_JoystickID which, Uint8 axis, Sint16 value) {
    SDL_ControllerAxisEvent event{};
    event.type = SDL_CONTROLLERAXISMOTION;
    event.which = which;
    event.axis = axis;
    event.value = value;
    return event;
}

// type and state both follow down, so one helper makes a matching press or release.
SDL_ControllerButtonEvent buttonEvent(SDL_JoystickID which, Uint8 button, bool down) {
    SDL_ControllerButtonEvent event{};
    event.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    event.which = which;
    event.button = button;
    event.state = down ? SDL_PRESSED : SDL_RELEASED;
    return event;
}

// Every named key, by SDL key code.
std::map<SDL_Keycode, std::wstring> namedKeys() {
    // 27 fixed names; the loops below add 63 character keys, 15 function keys and 10 keypad
    // digits, 115 in all, which the test asserts.
    std::map<SDL_Keycode, std::wstring> keys = {
        {8, L"backspace"},
        {9, L"tab"},
        {13, L"return"},
        {27, L"escape"},
        {32, L"space"},
        {127, L"delete"},
        {SDLK_CAPSLOCK, L"capslock"},
        {SDLK_PRINTSCREEN, L"printscreen"},
        {SDLK_PAUSE, L"pause"},
        {SDLK_INSERT, L"insert"},
        {SDLK_HOME, L"home"},
        {SDLK_PAGEUP, L"pageup"},
        {SDLK_END, L"end"},
        {SDLK_PAGEDOWN, L"pagedown"},
        {SDLK_RIGHT, L"cursorright"},
        {SDLK_LEFT, L"cursorleft"},
        {SDLK_DOWN, L"cursordown"},
        {SDLK_UP, L"cursorup"},
        {SDLK_KP_DIVIDE, L"numpad/"},
        {SDLK_KP_MULTIPLY, L"numpad*"},
        {SDLK_KP_MINUS, L"numpad-"},
        {SDLK_KP_PLUS, L"numpad+"},
        {SDLK_KP_ENTER, L"numpadenter"},
        {SDLK_KP_PERIOD, L"numpad."},
        {SDLK_KP_EQUALS, L"numpad="},
        {SDLK_HELP, L"help"},
        {SDLK_CLEAR, L"clear"},
    };
    // SDL's code for a character key is the character itself, so each code names itself; '%' is
    // left out, and the test checks that it has no name.
    for (char c : std::string("0123456789abcdefghijklmnopqrstuvwxyz!\"#$&'()*+,-./:;<=>?[\\]^_@`"))
        keys[c] = std::wstring(1, static_cast<wchar_t>(c));
    const SDL_Keycode f[] = {SDLK_F1,  SDLK_F2,  SDLK_F3,  SDLK_F4,  SDLK_F5,
                             SDLK_F6,  SDLK_F7,  SDLK_F8,  SDLK_F9,  SDLK_F10,
                             SDLK_F11, SDLK_F12, SDLK_F13, SDLK_F14, SDLK_F15};
    // f1 to f15 by position; the keypad loop likewise gives numpad0 to numpad9.
    for (int i = 0; i < 15; ++i)
        keys[f[i]] = L"f" + std::to_wstring(i + 1);
    const SDL_Keycode pad[] = {SDLK_KP_0, SDLK_KP_1, SDLK_KP_2, SDLK_KP_3, SDLK_KP_4,
                               SDLK_KP_5, SDLK_KP_6, SDLK_KP_7, SDLK_KP_8, SDLK_KP_9};
    for (int i = 0; i < 10; ++i)
        keys[pad[i]] = L"numpad" + std::to_wstring(i);
    return keys;
}

// The fresh home keeps the KeyManager built in a test away from the binding files of the real
// home.
class SDLInput : public ::testing::Test {
protected:
    TestFiles::FreshHome fresh;
};

} // namespace

TEST(SDLKeyNames, ExactlyTheTableIsNamed) {
    const std::map<SDL_Keycode, std::wstring> expected = namedKeys();
    // Asserted rather than expected, so the sweep below never runs against a table of the wrong
    // size.
    ASSERT_EQ(expected.size(), 115u);
    for (const auto& key : expected)
        EXPECT_EQ(SDL2_0KeyManager::getKeyName(key.first), key.second) << key.first;

    // Every other key code SDL can deliver has the empty name: all
    // character codes, and every scancode-based code.
    std::set<std::wstring> names;
    // Any code outside the table must give the empty name; every non-empty name is collected to
    // check that no two codes share one.
    auto check = [&](SDL_Keycode key) {
        std::wstring name = SDL2_0KeyManager::getKeyName(key);
        if (expected.count(key) == 0) {
            EXPECT_EQ(name, L"") << "key code " << key;
        }
        if (!name.empty())
            names.insert(name);
    };
    // Every code below 0x11000, then every code SDL derives from a scancode.
    for (SDL_Keycode key = 0; key < 0x11000; ++key)
        check(key);
    for (int scancode = 0; scancode < SDL_NUM_SCANCODES; ++scancode)
        check(SDL_SCANCODE_TO_KEYCODE(scancode));
    // 115 distinct names match the table's 115 entries, so no two codes share a name.
    EXPECT_EQ(names.size(), 115u) << "every name differs";
    EXPECT_EQ(SDL2_0KeyManager::getKeyName(SDLK_PERCENT), L"");
    EXPECT_EQ(SDL2_0KeyManager::getKeyName('A'), L"") << "SDL's letter codes are lower-case";
    // Modifier and lock keys, function keys past F15, and other keys SDL knows all stay unnamed.
    for (SDL_Keycode key :
         {SDLK_SCROLLLOCK, SDLK_NUMLOCKCLEAR, SDLK_LSHIFT, SDLK_RCTRL, SDLK_LALT, SDLK_RGUI,
          SDLK_F16, SDLK_F24, SDLK_MENU, SDLK_KP_00, SDLK_AUDIOPLAY, SDLK_UNKNOWN})
        EXPECT_EQ(SDL2_0KeyManager::getKeyName(key), L"") << key;
}

TEST(SDLKeyNames, OnePrefixFromTheEventsOwnModifiers) {
    struct Case {
        const char* what;
        SDL_Keycode key;
        Uint16 mod;
        std::wstring name;
    };
    // Only one prefix is ever written, that of the highest-ranked held modifier: GUI as "meta",
    // then Alt, Shift, Ctrl; either side of a modifier gives the same prefix. Caps lock, num lock
    // and mode add none, and an unnamed key with Shift keeps just the prefix.
    const Case cases[] = {
        {"Ctrl+S", SDLK_s, KMOD_LCTRL, L"ctrl-s"},
        {"right Ctrl", SDLK_s, KMOD_RCTRL, L"ctrl-s"},
        {"Shift+1 names the key, not '!'", SDLK_1, KMOD_LSHIFT, L"shift-1"},
        {"Ctrl+Alt+X: Alt outranks Ctrl", SDLK_x, KMOD_LCTRL | KMOD_LALT, L"alt-x"},
        {"Shift+Alt: Alt outranks Shift", SDLK_x, KMOD_RSHIFT | KMOD_RALT, L"alt-x"},
        {"Ctrl+Shift: Shift outranks Ctrl", SDLK_x, KMOD_LCTRL | KMOD_LSHIFT, L"shift-x"},
        {"GUI outranks everything", SDLK_x, KMOD_LCTRL | KMOD_LALT | KMOD_LSHIFT | KMOD_RGUI,
         L"meta-x"},
        {"caps lock gives no prefix", SDLK_a, KMOD_CAPS, L"a"},
        {"num lock and mode neither", SDLK_a, KMOD_NUM | KMOD_MODE, L"a"},
        {"caps lock with Shift", SDLK_a, KMOD_CAPS | KMOD_LSHIFT, L"shift-a"},
        {"Up arrow", SDLK_UP, KMOD_NONE, L"cursorup"},
        {"keypad 5", SDLK_KP_5, KMOD_NUM, L"numpad5"},
        {"Enter", SDLK_RETURN, KMOD_NONE, L"return"},
        {"keypad Enter", SDLK_KP_ENTER, KMOD_NONE, L"numpadenter"},
        {"scroll lock has no name", SDLK_SCROLLLOCK, KMOD_NONE, L""},
        {"and with Shift only the prefix", SDLK_SCROLLLOCK, KMOD_LSHIFT, L"shift-"},
    };
    // The prefix comes from the keysym's own mod bits.
    for (const Case& c : cases)
        EXPECT_EQ(SDL2_0KeyManager::getKeyInputName(keysym(c.key, c.mod)), c.name) << c.what;
}

TEST(SDLKeyNames, TheModifierCodeRanksCapsLockFirst) {
    struct Case {
        int mod;
        int code;
    };
    // Ranks are 1 Ctrl, 2 Shift, 3 Alt, 4 GUI, 5 caps lock and 0 for none; the highest held rank
    // wins, so caps lock with every other modifier is still 5. Num lock and mode count as none.
    // getKeyInputName still writes no prefix for caps lock, as the previous test shows.
    const Case cases[] = {
        {KMOD_NONE, 0},
        {KMOD_LCTRL, 1},
        {KMOD_RCTRL, 1},
        {KMOD_LSHIFT, 2},
        {KMOD_RSHIFT | KMOD_LCTRL, 2},
        {KMOD_LALT, 3},
        {KMOD_RALT | KMOD_LSHIFT | KMOD_RCTRL, 3},
        {KMOD_LGUI, 4},
        {KMOD_RGUI | KMOD_LALT, 4},
        {KMOD_CAPS, 5},
        {KMOD_CAPS | KMOD_LGUI | KMOD_LALT | KMOD_LSHIFT | KMOD_LCTRL, 5},
        {KMOD_NUM, 0},
        {KMOD_MODE, 0},
        {KMOD_NUM | KMOD_LCTRL, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SDL2_0KeyManager::getModifierCode(c.mod), c.code) << std::hex << c.mod;
}

TEST(SDLControllerNames, SticksSplitAt128AndTriggersNeverSplit) {
    struct Case {
        Uint8 axis;
        Sint16 value;
        std::wstring part;
    };
    // Stick values below 128 name the negative direction, 128 alone is "centre", and above it the
    // positive one: 127 gives left, 128 centre, 129 right, so a resting stick at 0 reads as left
    // or up. The right stick adds "2"; triggers name only themselves whatever the value;
    // SDL_CONTROLLER_AXIS_MAX and 200 give an empty part, leaving just "joy0".
    const Case cases[] = {
        {SDL_CONTROLLER_AXIS_LEFTX, -32768, L"left"},
        {SDL_CONTROLLER_AXIS_LEFTX, 0, L"left"},
        {SDL_CONTROLLER_AXIS_LEFTX, 127, L"left"},
        {SDL_CONTROLLER_AXIS_LEFTX, 128, L"centre"},
        {SDL_CONTROLLER_AXIS_LEFTX, 129, L"right"},
        {SDL_CONTROLLER_AXIS_LEFTX, 32767, L"right"},
        {SDL_CONTROLLER_AXIS_LEFTY, -1, L"up"},
        {SDL_CONTROLLER_AXIS_LEFTY, 128, L"centre"},
        {SDL_CONTROLLER_AXIS_LEFTY, 5000, L"down"},
        {SDL_CONTROLLER_AXIS_RIGHTX, 0, L"left2"},
        {SDL_CONTROLLER_AXIS_RIGHTX, 128, L"centre2"},
        {SDL_CONTROLLER_AXIS_RIGHTX, 32767, L"right2"},
        {SDL_CONTROLLER_AXIS_RIGHTY, -32768, L"up2"},
        {SDL_CONTROLLER_AXIS_RIGHTY, 128, L"centre2"},
        {SDL_CONTROLLER_AXIS_RIGHTY, 200, L"down2"},
        {SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0, L"lefttrigger"},
        {SDL_CONTROLLER_AXIS_TRIGGERLEFT, 128, L"lefttrigger"},
        {SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767, L"lefttrigger"},
        {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768, L"righttrigger"},
        {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 128, L"righttrigger"},
        {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767, L"righttrigger"},
        {SDL_CONTROLLER_AXIS_MAX, 32767, L""},
        {200, -5, L""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SDL2_0KeyManager::getAxisInputName(axisEvent(0, c.axis, c.value)),
                  L"joy0" + c.part)
            << int(c.axis) << " " << c.value;
    }
    // The controller id is written in decimal, here 17.
    EXPECT_EQ(SDL2_0KeyManager::getAxisInputName(axisEvent(17, SDL_CONTROLLER_AXIS_LEFTY, -32768)),
              L"joy17up");
}

TEST(SDLControllerNames, Buttons) {
    // Face, menu, stick, shoulder and pad buttons have names; MISC1, TOUCHPAD and MAX give an
    // empty part, so their name is the bare prefix.
    const std::pair<Uint8, std::wstring> buttons[] = {
        {SDL_CONTROLLER_BUTTON_A, L"buttona"},
        {SDL_CONTROLLER_BUTTON_B, L"buttonb"},
        {SDL_CONTROLLER_BUTTON_X, L"buttonx"},
        {SDL_CONTROLLER_BUTTON_Y, L"buttony"},
        {SDL_CONTROLLER_BUTTON_BACK, L"buttonback"},
        {SDL_CONTROLLER_BUTTON_GUIDE, L"buttonguide"},
        {SDL_CONTROLLER_BUTTON_START, L"buttonstart"},
        {SDL_CONTROLLER_BUTTON_LEFTSTICK, L"buttonleftstick"},
        {SDL_CONTROLLER_BUTTON_RIGHTSTICK, L"buttonrightstick"},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, L"buttonleftshoulder"},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, L"buttonrightshoulder"},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, L"padup"},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, L"paddown"},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, L"padleft"},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, L"padright"},
        {SDL_CONTROLLER_BUTTON_MISC1, L""},
        {SDL_CONTROLLER_BUTTON_TOUCHPAD, L""},
        {SDL_CONTROLLER_BUTTON_MAX, L""},
    };
    for (const auto& button : buttons) {
        EXPECT_EQ(SDL2_0KeyManager::getButtonName(buttonEvent(0, button.first, true)),
                  L"joy0" + button.second)
            << int(button.first);
    }
    // A release is named like a press, here on controller 1.
    EXPECT_EQ(
        SDL2_0KeyManager::getButtonName(buttonEvent(1, SDL_CONTROLLER_BUTTON_DPAD_LEFT, false)),
        L"joy1padleft");
}

TEST_F(SDLInput, EventsLookUpTheirBoundActions) {
    SDL2_0KeyManager keys;
    // Mapped without the check, so each addMapping adds; "joy0buttona" gets two actions to show
    // that a lookup returns every one in the order added.
    keys.addMapping(L"Save", L"ctrl-s", false);
    keys.addMapping(L"Fire", L"a", false);
    keys.addMapping(L"Grab", L"ctrl-a", false);
    keys.addMapping(L"P1Left", L"joy0left", false);
    keys.addMapping(L"P1Green", L"joy0buttona", false);
    keys.addMapping(L"Also", L"joy0buttona", false);
    // Each lookup must replace the vector's contents; the empty results below show the previous
    // lookup's action is gone.
    Actions actions{L"stale"};

    keys.getActionsForKeyEvent(keysym(SDLK_s, KMOD_LCTRL), actions);
    EXPECT_EQ(actions, Actions{L"Save"});
    // Plain "s" is a different name from "ctrl-s" and is unbound.
    keys.getActionsForKeyEvent(keysym(SDLK_s), actions);
    EXPECT_EQ(actions, Actions{});

    // Ctrl down, A down, Ctrl up, A up: each event carries its own bits.
    keys.getActionsForKeyEvent(keysym(SDLK_a, KMOD_LCTRL), actions);
    EXPECT_EQ(actions, Actions{L"Grab"});
    // The same key released after Ctrl carries no Ctrl bit, so it names plain "a".
    keys.getActionsForKeyEvent(keysym(SDLK_a, KMOD_NONE), actions);
    EXPECT_EQ(actions, Actions{L"Fire"});
    // Caps lock adds no prefix.
    keys.getActionsForKeyEvent(keysym(SDLK_a, KMOD_CAPS), actions);
    EXPECT_EQ(actions, Actions{L"Fire"});

    // Value 0 is below the 128 split, so it names joy0left.
    keys.getActionsForAxisEvent(axisEvent(0, SDL_CONTROLLER_AXIS_LEFTX, 0), actions);
    EXPECT_EQ(actions, Actions{L"P1Left"}) << "a stick at rest names the negative direction";
    keys.getActionsForAxisEvent(axisEvent(1, SDL_CONTROLLER_AXIS_LEFTX, -32768), actions);
    EXPECT_EQ(actions, Actions{}) << "controller 1 is not bound";

    keys.getActionsForButtonDown(buttonEvent(0, SDL_CONTROLLER_BUTTON_A, true), actions);
    EXPECT_EQ(actions, (Actions{L"P1Green", L"Also"}));
    // Reseeded so the release lookup is shown to produce the list itself.
    actions = {L"stale"};
    keys.getActionsForButtonUp(buttonEvent(0, SDL_CONTROLLER_BUTTON_A, false), actions);
    EXPECT_EQ(actions, (Actions{L"P1Green", L"Also"})) << "a release reaches its press's actions";
}
