/*
 * Translates Win32 key codes and modifier flags into the types the form's handlers take, without
 * keeping any state.
 */
#include "winhost/InputMapping.h"

bool IsModifierKey(WPARAM virtualKey)
{
    switch (virtualKey) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_LSHIFT:
    case VK_RSHIFT:
    case VK_LCONTROL:
    case VK_RCONTROL:
    case VK_LMENU:
    case VK_RMENU:
    case VK_LWIN:
    case VK_RWIN:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL: return true;
    default: return false;
    }
}

TKey KeyOf(WPARAM virtualKey)
{
    switch (virtualKey) {
    case VK_UP: return TKey::Up;
    case VK_DOWN: return TKey::Down;
    // The virtual-key code of a letter is its capital's character code, with or without Shift.
    case 'O': return TKey::O;
    case 'Q': return TKey::Q;
    case 'R': return TKey::R;
    case 'S': return TKey::S;
    case 'V': return TKey::V;
    default: return TKey::Other;
    }
}

TShiftState CurrentShiftState()
{
    // The high bit of GetKeyState: the key was down when the current message was posted.
    return {GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_CONTROL) < 0, GetKeyState(VK_MENU) < 0};
}

TShiftState MouseShiftState(WPARAM keyFlags)
{
    // The fields are Shift, Ctrl and Alt in that order; VK_MENU is Alt, and a negative key state
    // means it is down.
    return {(keyFlags & MK_SHIFT) != 0, (keyFlags & MK_CONTROL) != 0, GetKeyState(VK_MENU) < 0};
}
