#pragma once

// Tests in another language than the design language, and in a pseudo-language that no one
// ships: every text about 40 % longer than its English one and full of accents, so that a
// layout that clips or assumes the Japanese widths shows it before a translator does.

#include "texts/Catalogue.h"

#include <string>
#include <vector>

// "pseudo" for the pseudo-language; any shipped code otherwise.
inline constexpr const char* PseudoLanguage = "pseudo";

// Every shipped code and the pseudo-language: what a test over all languages runs through.
std::vector<std::string> LanguagesUnderTest();

// The pseudo-language's text made from an English one: placeholders and "&" kept as they are.
std::string PseudoText(std::string_view english);

// Speaks the language while it lives; the design language again afterwards.
class TLanguageScope {
public:
    explicit TLanguageScope(const std::string& code);
    ~TLanguageScope();
    TLanguageScope(const TLanguageScope&) = delete;
    TLanguageScope& operator=(const TLanguageScope&) = delete;
};
