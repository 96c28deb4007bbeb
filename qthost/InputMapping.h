#pragma once

#include "lightbar/Host.h"

#include <Qt>

#include <optional>

// Qt's key codes and modifiers in the terms of the main window's handlers.

// True for Ctrl, Shift, Alt and the like pressed on their own: the window sees
// only the key they modify.
bool IsModifierKey(int qtKey);
// The arrow keys by Qt's key code; the letter keys by the letter they stand for in shortcuts
// (TShortcutLetters), or by Qt's key code where that letter is not known.
TKey KeyOf(int qtKey, std::optional<char> shortcutLetter);
TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers);
// Buttons beyond the three the window knows give nothing.
std::optional<TMouseButton> MouseButtonOf(Qt::MouseButton button);
