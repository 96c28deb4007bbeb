#include "qthost/ShortcutLetters.h"

#include <QGuiApplication>

#include <xkbcommon/xkbcommon-x11.h>

#include <bitset>

namespace {

// Fewer Latin letters than this on a layout's base level are strays on a non-Latin layout.
constexpr std::size_t LatinLayoutLetters = 13;

// The letter on the key's base level, lower case; '\0' when it has none.
char BaseLetter(xkb_keymap* keymap, xkb_layout_index_t layout, xkb_keycode_t keyCode)
{
    const xkb_layout_index_t layouts = xkb_keymap_num_layouts_for_key(keymap, keyCode);
    if (layouts == 0)
        return '\0';
    const xkb_keysym_t* symbols = nullptr;
    if (xkb_keymap_key_get_syms_by_level(keymap, keyCode, layout % layouts, 0, &symbols) != 1)
        return '\0';
    const xkb_keysym_t lower = xkb_keysym_to_lower(symbols[0]);
    return lower >= XKB_KEY_a && lower <= XKB_KEY_z ? char('a' + (lower - XKB_KEY_a)) : '\0';
}

bool IsLatinLayout(xkb_keymap* keymap, xkb_layout_index_t layout)
{
    std::bitset<26> letters;
    for (xkb_keycode_t key = xkb_keymap_min_keycode(keymap); key <= xkb_keymap_max_keycode(keymap); ++key) {
        if (const char letter = BaseLetter(keymap, layout, key))
            letters.set(std::size_t(letter - 'a'));
    }
    return letters.count() >= LatinLayoutLetters;
}

xcb_connection_t* XConnection()
{
    auto* x11 = qGuiApp == nullptr ? nullptr : qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 == nullptr ? nullptr : x11->connection();
}

} // namespace

TShortcutLetters::TShortcutLetters() : FContext(xkb_context_new(XKB_CONTEXT_NO_FLAGS), xkb_context_unref)
{}

xkb_keymap* TShortcutLetters::LatinReference()
{
    if (!FLatinReference)
        FLatinReference = CompileKeymap("us", "");
    return FLatinReference.get();
}

std::unique_ptr<xkb_keymap, void (*)(xkb_keymap*)> TShortcutLetters::CompileKeymap(const char* layouts,
                                                                                   const char* variants) const
{
    if (!FContext)
        return {nullptr, xkb_keymap_unref};
    const xkb_rule_names names{"evdev", "pc105", layouts, variants, nullptr};
    return {xkb_keymap_new_from_names(FContext.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS), xkb_keymap_unref};
}

char TShortcutLetters::LetterOf(xkb_keymap* keymap, xkb_layout_index_t layout, xkb_keycode_t keyCode)
{
    if (IsLatinLayout(keymap, layout))
        return BaseLetter(keymap, layout, keyCode);
    // Key names (<AD01> ...) say where a key sits, whichever key codes the server numbers them by.
    const char* name = xkb_keymap_key_get_name(keymap, keyCode);
    xkb_keymap* reference = LatinReference();
    if (name == nullptr || reference == nullptr)
        return '\0';
    const xkb_keycode_t referenceKey = xkb_keymap_key_by_name(reference, name);
    return referenceKey == XKB_KEYCODE_INVALID ? '\0' : BaseLetter(reference, 0, referenceKey);
}

// Asked afresh for every key: the user may switch layouts or load another keymap at any time,
// and keys come at a person's pace.
std::optional<char> TShortcutLetters::LetterOfXKey(std::uint32_t keyCode)
{
    xcb_connection_t* connection = XConnection();
    if (connection == nullptr || !FContext)
        return std::nullopt;
    const std::int32_t device = xkb_x11_get_core_keyboard_device_id(connection);
    if (device < 0)
        return std::nullopt;
    const std::unique_ptr<xkb_keymap, void (*)(xkb_keymap*)> keymap(
        xkb_x11_keymap_new_from_device(FContext.get(), connection, device, XKB_KEYMAP_COMPILE_NO_FLAGS),
        xkb_keymap_unref);
    if (!keymap)
        return std::nullopt;
    const std::unique_ptr<xkb_state, void (*)(xkb_state*)> state(
        xkb_x11_state_new_from_device(keymap.get(), connection, device), xkb_state_unref);
    if (!state)
        return std::nullopt;
    const xkb_layout_index_t layout = xkb_state_serialize_layout(state.get(), XKB_STATE_LAYOUT_EFFECTIVE);
    return LetterOf(keymap.get(), layout, keyCode);
}
