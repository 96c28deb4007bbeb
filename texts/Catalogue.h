#pragma once

// Every text the user sees, by id, in the language chosen for this run. The texts come from
// the .po files beside this header, turned into a table at build time (tools/textgen), so both
// hosts and the core read the same catalogue and need nothing of a platform to do it.

#include "texts/TextIds.h"

#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// The language the menu and the dialogs were drawn for: with it they keep their designed
// sizes to the pixel; every other language sizes them to its texts.
inline constexpr std::string_view DesignLanguage = "ja";

// The shipped language a code names ("de", "de-DE", "de_DE.UTF-8", "DE"); nothing for a code
// that names none, or for the C and POSIX locales.
std::optional<int> ShippedLanguage(std::string_view code);

// Process-wide and chosen once, at the start, before any window or dialog exists. Until then
// the design language is in use.
void UseLanguage(int language);
// A table that is not shipped (the tests' pseudo-language), laid out as any language but the
// design language; the table must outlive its use.
void UseTexts(const TTextTable& texts);

// "" while a table of UseTexts is in use.
std::string_view CurrentLanguageCode();
bool UsesDesignedLayout();

std::string_view Text(TText id);

// A placeholder's name, as written between braces in the text, and what stands there.
struct TTextArgument {
    std::string_view Name;
    std::string_view Value;
};
// The text with each "{name}" replaced by its argument's value.
std::string Text(TText id, std::initializer_list<TTextArgument> arguments);

// The shipped languages' codes, "ja, en, de, ...", for the usage text and its errors.
std::string LanguageCodeList();

// Which language a run speaks: the command line's code, else the settings file's, else the
// first of the desktop's user-interface languages (best first, as the platform names them)
// that is shipped; English when the desktop names languages but none is shipped, and the
// design language when it names none at all (the C or POSIX locale, nothing set), so that a
// bare environment shows the program as it was drawn. A code that names no shipped language
// is passed over.
int ChooseLanguage(std::string_view commandLine, std::string_view settingsFile, std::span<const std::string> desktop);
