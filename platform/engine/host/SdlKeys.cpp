/*
 * Translates SDL key codes to the engine's own: ranges that run in the same order are computed,
 * the rest go through a switch. Several SDL keys may give one engine key, so the mapping cannot be
 * reversed.
 */
#include "platform/engine/host/SdlKeys.h"

#include <SDL.h>

namespace vesko::engine {

KeyCode KeyFromSdl(int32_t a_nSdlKey) {
    // Letters, digits and the ASCII control keys share their codes.
    if ((a_nSdlKey >= SDLK_a && a_nSdlKey <= SDLK_z) || (a_nSdlKey >= SDLK_0 && a_nSdlKey <= SDLK_9))
        return static_cast<KeyCode>(a_nSdlKey);
    // Holds as long as F1 to F12 are consecutive in both enums: SDLK_F5 is 4 past SDLK_F1 and so
    // becomes KeyCode::F1 + 4.
    if (a_nSdlKey >= SDLK_F1 && a_nSdlKey <= SDLK_F12)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (a_nSdlKey - SDLK_F1));
    switch (a_nSdlKey) {
        case SDLK_BACKSPACE:
            return KeyCode::Backspace;
        case SDLK_TAB:
            return KeyCode::Tab;
        case SDLK_RETURN:
        // The engine sees no difference between the main and the keypad Enter.
        case SDLK_KP_ENTER:
            return KeyCode::Return;
        case SDLK_ESCAPE:
        // The back button of an Android device arrives as this code and acts as Escape.
        case SDLK_AC_BACK:
            return KeyCode::Escape;
        case SDLK_SPACE:
            return KeyCode::Space;
        case SDLK_DELETE:
            return KeyCode::Delete;
        case SDLK_UP:
            return KeyCode::UpArrow;
        case SDLK_DOWN:
            return KeyCode::DownArrow;
        case SDLK_RIGHT:
            return KeyCode::RightArrow;
        case SDLK_LEFT:
            return KeyCode::LeftArrow;
        case SDLK_INSERT:
            return KeyCode::Insert;
        case SDLK_HOME:
            return KeyCode::Home;
        case SDLK_END:
            return KeyCode::End;
        case SDLK_PAGEUP:
            return KeyCode::PageUp;
        case SDLK_PAGEDOWN:
            return KeyCode::PageDown;
        case SDLK_RSHIFT:
            return KeyCode::RightShift;
        case SDLK_LSHIFT:
            return KeyCode::LeftShift;
        case SDLK_RCTRL:
            return KeyCode::RightControl;
        case SDLK_LCTRL:
            return KeyCode::LeftControl;
        case SDLK_RALT:
            return KeyCode::RightAlt;
        case SDLK_LALT:
            return KeyCode::LeftAlt;
        default:
            return KeyCode::None;
    }
}

}  // namespace vesko::engine
