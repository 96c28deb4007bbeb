#pragma once

#include "lightbar/Host.h"

#include <Qt>

#include <optional>

// Qt's key codes and modifiers in the terms of the main window's handlers.

// True for Ctrl, Shift, Alt and the like pressed on their own: the window sees
// only the key they modify.
bool IsModifierKey(int qtKey);
TKey KeyOf(int qtKey);
TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers);
// Buttons beyond the three the window knows give nothing.
std::optional<TMouseButton> MouseButtonOf(Qt::MouseButton button);
