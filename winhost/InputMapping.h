#pragma once

#include "lightbar/Host.h"

#include "winhost/WindowsApi.h"

// Virtual-key codes and key states in the terms of the main window's handlers. Keys go
// by virtual-key code, so Ctrl+S is the S key whatever the keyboard layout.

// True for Ctrl, Shift, Alt and the like pressed on their own: the window sees only
// the key they modify.
bool IsModifierKey(WPARAM virtualKey);
TKey KeyOf(WPARAM virtualKey);
// From the keyboard state of the message being handled.
TShiftState CurrentShiftState();
// From a mouse message's key flags; Alt from the keyboard state, as mouse messages omit it.
TShiftState MouseShiftState(WPARAM keyFlags);
