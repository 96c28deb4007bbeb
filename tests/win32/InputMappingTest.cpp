/*
 * Checks how Windows virtual keys and mouse message flags turn into the program's own keys and
 * shift states.
 */
#include "winhost/InputMapping.h"

#include <gtest/gtest.h>

namespace {

TEST(InputMappingTest, KeysGoByVirtualKeyAndModifiersAloneAreDropped)
{
    // Letter keys have the code of their capital letter, hence the character literals. Keys
    // without a meaning of their own must give Other.
    const std::pair<WPARAM, TKey> keys[] = {
        {VK_UP, TKey::Up}, {VK_DOWN, TKey::Down}, {'O', TKey::O},     {'Q', TKey::Q},         {'R', TKey::R},
        {'S', TKey::S},    {'V', TKey::V},        {'A', TKey::Other}, {VK_LEFT, TKey::Other}, {VK_F4, TKey::Other}};
    for (const auto& [virtualKey, key] : keys) {
        EXPECT_EQ(KeyOf(virtualKey), key) << virtualKey;
        EXPECT_FALSE(IsModifierKey(virtualKey)) << virtualKey;
    }
    for (const WPARAM modifier : {VK_CONTROL, VK_SHIFT, VK_MENU, VK_LWIN, VK_RWIN, VK_CAPITAL})
        EXPECT_TRUE(IsModifierKey(modifier)) << modifier;
}

TEST(InputMappingTest, MouseKeyFlagsGiveShiftAndCtrl)
{
    // The left button's flag is set in both cases and must not count as a modifier.
    const TShiftState both = MouseShiftState(MK_SHIFT | MK_CONTROL | MK_LBUTTON);
    EXPECT_TRUE(both.Shift && both.Ctrl);
    const TShiftState none = MouseShiftState(MK_LBUTTON);
    EXPECT_FALSE(none.Shift || none.Ctrl);
}

} // namespace
