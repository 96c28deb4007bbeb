/*
 * Switches the program's texts for a test, either to a shipped language or to a table of pseudo
 * texts derived from the English ones. A TLanguageScope makes the switch when built and sets the
 * design language when destroyed, so scopes don't nest: the end of an inner one doesn't bring back
 * the outer one's language.
 */
#include "tests/support/Languages.h"

#include <array>
#include <stdexcept>

namespace {

// An accented letter for each plain one that has a common one.
std::string Accented(char c)
{
    switch (c) {
    case 'a': return "á";
    case 'e': return "é";
    case 'i': return "í";
    case 'o': return "ö";
    case 'u': return "ü";
    case 'c': return "ç";
    case 'n': return "ñ";
    case 'A': return "Å";
    case 'E': return "É";
    case 'O': return "Ø";
    case 'S': return "Š";
    default: return std::string(1, c);
    }
}

// Both tables are built once, on first use, and texts must come first because the table is filled
// from it.
const TTextTable& PseudoTexts()
{
    static const std::array<std::string, TextCount> texts = [] {
        std::array<std::string, TextCount> made;
        const TTextTable& english = ShippedTexts[std::size_t(*ShippedLanguage("en"))];
        for (int i = 0; i < TextCount; ++i)
            made[std::size_t(i)] = PseudoText(english[std::size_t(i)]);
        return made;
    }();
    static const TTextTable table = [] {
        TTextTable views;
        for (int i = 0; i < TextCount; ++i)
            views[std::size_t(i)] = texts[std::size_t(i)];
        return views;
    }();
    return table;
}

} // namespace

std::vector<std::string> LanguagesUnderTest()
{
    std::vector<std::string> codes(LanguageCodes.begin(), LanguageCodes.end());
    codes.emplace_back(PseudoLanguage);
    return codes;
}

std::string PseudoText(std::string_view english)
{
    std::string text;
    int letters = 0;
    bool inPlaceholder = false;
    for (char c : english) {
        // The closing brace already counts as outside, which is harmless as it isn't a letter.
        // Letters inside a placeholder stay plain but still count towards the added length.
        inPlaceholder = c == '{' || (inPlaceholder && c != '}');
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        letters += letter;
        text += inPlaceholder || !letter ? std::string(1, c) : Accented(c);
    }
    // Longer by 40 % of its letters, at its end, where a clipped text loses it first.
    for (int added = 0; added < (letters * 2 + 4) / 5; ++added)
        text += added % 2 == 0 ? "ẞ" : "ŵ";
    return text;
}

TLanguageScope::TLanguageScope(const std::string& code)
{
    // Handled before the lookup, which knows shipped codes only.
    if (code == PseudoLanguage) {
        UseTexts(PseudoTexts());
        return;
    }
    const std::optional<int> language = ShippedLanguage(code);
    if (!language)
        throw std::invalid_argument("no language " + code);
    UseLanguage(*language);
}

TLanguageScope::~TLanguageScope()
{
    UseLanguage(*ShippedLanguage(DesignLanguage));
}
