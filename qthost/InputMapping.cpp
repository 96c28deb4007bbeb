/*
 * Translates Qt key codes, modifiers and mouse buttons into the lamp's own input types. The
 * functions are independent lookups that keep no state, and a key or button without a counterpart
 * gives TKey::Other or an empty optional.
 */
#include "qthost/InputMapping.h"

bool IsModifierKey(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Control:
    case Qt::Key_Shift:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock: return true;
    default: return false;
    }
}

namespace {

// Every key the window acts on; Letter is '\0' for the keys that are not letters.
struct TKeyBinding {
    TKey Key;
    int QtKey;
    char Letter;
};

constexpr TKeyBinding KeyBindings[] = {
    {TKey::Up, Qt::Key_Up, '\0'}, {TKey::Down, Qt::Key_Down, '\0'}, {TKey::O, Qt::Key_O, 'o'},
    {TKey::Q, Qt::Key_Q, 'q'},    {TKey::R, Qt::Key_R, 'r'},        {TKey::S, Qt::Key_S, 's'},
    {TKey::V, Qt::Key_V, 'v'},
};

} // namespace

TKey KeyOf(int qtKey, std::optional<char> shortcutLetter)
{
    for (const TKeyBinding& binding : KeyBindings) {
        // A known letter overrides the key code for letter bindings: Key_A with 'q' gives TKey::Q,
        // while Key_Q with 'a' gives Other. The comparison is exact, so the letter must be lower
        // case. The arrows carry '\0' and are matched by code whatever the letter.
        const bool byLetter = binding.Letter != '\0' && shortcutLetter.has_value();
        if (byLetter ? binding.Letter == *shortcutLetter : binding.QtKey == qtKey)
            return binding.Key;
    }
    return TKey::Other;
}

TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers)
{
    // The flags go in by position: shift, control, alt.
    return {modifiers.testFlag(Qt::ShiftModifier), modifiers.testFlag(Qt::ControlModifier),
            modifiers.testFlag(Qt::AltModifier)};
}

std::optional<TMouseButton> MouseButtonOf(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton: return TMouseButton::Left;
    case Qt::RightButton: return TMouseButton::Right;
    case Qt::MiddleButton: return TMouseButton::Middle;
    default: return std::nullopt;
    }
}
