/*
 * Keeps one process-wide table of texts and finds which shipped language a code names. Codes are
 * cut down to a lower-case language part and turned into an index that serves both LanguageCodes
 * and ShippedTexts, so the two must keep the same order. ChooseLanguage only returns such an
 * index; nothing changes until UseLanguage or UseTexts sets the table and the index together, and
 * later Text calls read from that table. Both are plain globals without a lock.
 */
#include "texts/Catalogue.h"

#include <algorithm>

namespace {

constexpr int IndexOf(std::string_view code)
{
    // A code not in the list gives the end position, which callers compare with LanguageCount.
    return int(std::ranges::find(LanguageCodes, code) - LanguageCodes.begin());
}

constexpr int DesignLanguageIndex = IndexOf(DesignLanguage);
constexpr int EnglishIndex = IndexOf("en");
static_assert(DesignLanguageIndex < LanguageCount && EnglishIndex < LanguageCount,
              "the design language and English are always shipped");

const TTextTable* CurrentTexts = &ShippedTexts[DesignLanguageIndex];
int CurrentLanguage = DesignLanguageIndex;

// "de_DE.UTF-8@euro", "de-DE" and "DE" all name "de".
std::string LanguagePart(std::string_view code)
{
    std::string language(code.substr(0, code.find_first_of("-_.@")));
    // Only A to Z are changed, by adding 32 ('D' 68 becomes 'd' 100), so the result does not
    // depend on the C locale in force.
    std::ranges::transform(language, language.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; });
    return language;
}

bool NamesNoLanguage(std::string_view code)
{
    // "C.UTF-8" is cut to "c" first, so it counts as naming none, as an empty code does.
    const std::string language = LanguagePart(code);
    return language.empty() || language == "c" || language == "posix";
}

} // namespace

std::optional<int> ShippedLanguage(std::string_view code)
{
    const int index = IndexOf(LanguagePart(code));
    if (NamesNoLanguage(code) || index == LanguageCount)
        return std::nullopt;
    return index;
}

void UseLanguage(int language)
{
    // An index out of range leaves the language in use as it was.
    if (language < 0 || language >= LanguageCount)
        return;
    CurrentLanguage = language;
    CurrentTexts = &ShippedTexts[std::size_t(language)];
}

void UseTexts(const TTextTable& texts)
{
    // No shipped index is -1, so UsesDesignedLayout turns false and the code reads as empty.
    CurrentLanguage = -1;
    CurrentTexts = &texts;
}

std::string_view CurrentLanguageCode()
{
    return CurrentLanguage < 0 ? std::string_view() : LanguageCodes[std::size_t(CurrentLanguage)];
}

bool UsesDesignedLayout()
{
    return CurrentLanguage == DesignLanguageIndex;
}

std::string_view Text(TText id)
{
    return (*CurrentTexts)[std::size_t(id)];
}

std::string Text(TText id, std::initializer_list<TTextArgument> arguments)
{
    std::string text(Text(id));
    for (const TTextArgument& argument : arguments) {
        const std::string placeholder = "{" + std::string(argument.Name) + "}";
        // Past each value put in, so that a value holding braces is never read as a placeholder.
        for (std::size_t at = text.find(placeholder); at != std::string::npos;
             at = text.find(placeholder, at + argument.Value.size())) {
            text.replace(at, placeholder.size(), argument.Value);
        }
    }
    return text;
}

std::string LanguageCodeList()
{
    std::string list;
    for (std::string_view code : LanguageCodes)
        list += (list.empty() ? "" : ", ") + std::string(code);
    return list;
}

int ChooseLanguage(std::string_view commandLine, std::string_view settingsFile, std::span<const std::string> desktop)
{
    // An unshipped code here is passed over without setting anyNamed, so it cannot bring up
    // English by itself.
    for (std::string_view chosen : {commandLine, settingsFile})
        if (const std::optional<int> language = ShippedLanguage(chosen))
            return *language;
    bool anyNamed = false;
    for (const std::string& code : desktop) {
        if (const std::optional<int> language = ShippedLanguage(code))
            return *language;
        anyNamed = anyNamed || !NamesNoLanguage(code);
    }
    return anyNamed ? EnglishIndex : DesignLanguageIndex;
}
