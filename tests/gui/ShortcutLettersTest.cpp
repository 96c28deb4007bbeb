// The letter a physical key stands for in shortcuts, from keymaps compiled out of the
// system's keyboard data: no X server needed, so every layout is cheap to try.
#include "qthost/ShortcutLetters.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct TLetterCase {
    const char* Layouts;
    const char* Variants;
    xkb_layout_index_t ActiveLayout;
    const char* KeyName; // where the key sits: AD01 is QWERTY's Q, AC02 its S
    char Letter;
};

std::ostream& operator<<(std::ostream& stream, const TLetterCase& letterCase)
{
    return stream << letterCase.Layouts << "(" << letterCase.Variants << ") layout " << letterCase.ActiveLayout << " "
                  << letterCase.KeyName;
}

class TShortcutLetterTest : public ::testing::TestWithParam<TLetterCase> {};

TEST_P(TShortcutLetterTest, KeyStandsForItsLetter)
{
    const TLetterCase& letterCase = GetParam();
    TShortcutLetters letters;
    const auto keymap = letters.CompileKeymap(letterCase.Layouts, letterCase.Variants);
    ASSERT_NE(keymap, nullptr) << "no keymap: is xkb-data installed?";
    const xkb_keycode_t key = xkb_keymap_key_by_name(keymap.get(), letterCase.KeyName);
    ASSERT_NE(key, XKB_KEYCODE_INVALID);
    EXPECT_EQ(std::string(1, letters.LetterOf(keymap.get(), letterCase.ActiveLayout, key)),
              std::string(1, letterCase.Letter));
}

INSTANTIATE_TEST_SUITE_P(Layouts, TShortcutLetterTest,
                         ::testing::Values(
                             // Layouts without Latin letters: the US letter of the same key, alone or beside US.
                             TLetterCase{"ru", "", 0, "AC02", 's'}, TLetterCase{"ru", "", 0, "AB04", 'v'},
                             TLetterCase{"gr,us", ",", 0, "AD01", 'q'}, // the Greek layout types ';' there
                             TLetterCase{"il,us", ",", 0, "AD01", 'q'}, // the Hebrew layout types '/' there
                             TLetterCase{"ara", "", 0, "AD09", 'o'},
                             // The second layout active: its own letters.
                             TLetterCase{"ru,us", ",", 1, "AD04", 'r'},
                             // Latin layouts keep their own letters, wherever the keys sit.
                             TLetterCase{"us", "dvorak", 0, "AC02", 'o'}, TLetterCase{"us", "dvorak", 0, "AC10", 's'},
                             TLetterCase{"us", "dvorak", 0, "AD01", '\0'}, TLetterCase{"fr", "", 0, "AD01", 'a'},
                             TLetterCase{"fr", "", 0, "AC01", 'q'}, TLetterCase{"fr", "", 0, "AE01", '\0'},
                             // Keys that are no letter anywhere stand for none.
                             TLetterCase{"ru", "", 0, "AE05", '\0'}, TLetterCase{"ru", "", 0, "UP", '\0'}));

} // namespace

#include "qthost/InputMapping.h"

namespace {

TEST(KeyOfTest, LetterKeysGoByTheirShortcutLetterArrowsByTheirKeyCode)
{
    EXPECT_EQ(KeyOf(0x44b, 's'), TKey::S);          // ru: the S key types "ы", which Qt has no name for
    EXPECT_EQ(KeyOf(Qt::Key_S, 'o'), TKey::O);      // the letter wins over Qt's key code
    EXPECT_EQ(KeyOf(Qt::Key_Q, '\0'), TKey::Other); // a key that stands for no letter
    EXPECT_EQ(KeyOf(Qt::Key_Up, '\0'), TKey::Up);
    EXPECT_EQ(KeyOf(Qt::Key_Down, std::nullopt), TKey::Down);
    EXPECT_EQ(KeyOf(Qt::Key_V, std::nullopt), TKey::V); // no keymap to ask: Qt's key code
}

} // namespace
