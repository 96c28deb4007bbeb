#pragma once

// The part of gettext's .po format the catalogue uses: entries of msgctxt (the text's id),
// msgid (the English text) and msgstr (the language's), strings continued over lines, the
// usual escapes, and the "fuzzy" flag that marks a translation as still to be checked.

#include <stdexcept>
#include <string>
#include <vector>

struct TPoEntry {
    std::string Context;
    std::string Source;
    std::string Translation;
    bool Fuzzy = false;
    int Line = 0; // where the entry starts, for messages
};

class TPoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The entries in file order, without the header entry (the one with an empty msgid). Throws
// TPoError, naming the file and line, on what it cannot read, on an entry without msgctxt and
// on an id given twice.
std::vector<TPoEntry> ReadPoFile(const std::string& path);
std::vector<TPoEntry> ParsePo(const std::string& text, const std::string& fileName);
