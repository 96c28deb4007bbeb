#pragma once

#include <xkbcommon/xkbcommon.h>

#include <cstdint>
#include <memory>
#include <optional>

// The letter a key stands for in the window's shortcuts, the way Windows names letter keys:
// a layout with Latin letters (QWERTY, AZERTY, Dvorak) gives its own letter, and a layout
// without them (Russian, Greek, Hebrew, Arabic) the US letter of the same physical key, so
// that Ctrl+S stays on the S key whatever the user types with.
class TShortcutLetters {
public:
    TShortcutLetters();

    // For a key event's native key code, from the X server's keymap and its active layout now.
    // Nothing where there is no X server (Wayland, offscreen) to ask; '\0' for a key that
    // stands for no letter.
    std::optional<char> LetterOfXKey(std::uint32_t keyCode);
    // 'a'..'z', or '\0' for a key that stands for no letter in that layout of the keymap.
    char LetterOf(xkb_keymap* keymap, xkb_layout_index_t layout, xkb_keycode_t keyCode);

    // A keymap compiled from the system's keyboard data, as setxkbmap would name it.
    std::unique_ptr<xkb_keymap, void (*)(xkb_keymap*)> CompileKeymap(const char* layouts, const char* variants) const;

private:
    // Compiled at the first key of a layout without Latin letters: it costs milliseconds,
    // which the program's start need not pay.
    xkb_keymap* LatinReference();

    std::unique_ptr<xkb_context, void (*)(xkb_context*)> FContext;
    // US QWERTY: which letter each physical key has where the active layout has none.
    std::unique_ptr<xkb_keymap, void (*)(xkb_keymap*)> FLatinReference{nullptr, xkb_keymap_unref};
};
