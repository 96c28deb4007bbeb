// Reads the text catalogue (a gettext template and one .po file per language) and writes the
// table both hosts and the core take their texts from. It is also the catalogue's check: the
// build stops when a language lacks a text, carries one the template does not know, is
// translated from an older English text, or has a placeholder the template's text lacks (or
// lacks one it has). The installer's texts (ids that start with "Installer") also go into an
// include file for the NSIS script, and the executable's version record, a block per language,
// into one for the resource script.
//   textgen OUTPUT_DIR TEMPLATE.pot CODE=FILE.po...
#include "tools/textgen/PoFile.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

struct TLanguageFile {
    std::string Code;
    std::string Path;
};

// The names between braces: "{file}" in "Cannot write to {file}".
std::set<std::string> Placeholders(const std::string& text)
{
    std::set<std::string> names;
    for (std::size_t open = text.find('{'); open != std::string::npos; open = text.find('{', open + 1)) {
        const std::size_t close = text.find('}', open);
        if (close == std::string::npos)
            break;
        names.insert(text.substr(open, close - open + 1));
    }
    return names;
}

// The ids become the names of an enum.
bool IsIdentifier(const std::string& id)
{
    const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (id.empty() || !letter(id[0]))
        return false;
    for (char c : id)
        if (!letter(c) && !digit(c))
            return false;
    return true;
}

class TChecker {
public:
    void Fail(const std::string& where, const std::string& message)
    {
        std::fprintf(stderr, "%s: %s\n", where.c_str(), message.c_str());
        FFailed = true;
    }
    bool Failed() const { return FFailed; }

private:
    bool FFailed = false;
};

// The language's text for every id of the template, in the template's order.
std::vector<std::string> CheckLanguage(const std::vector<TPoEntry>& ids, const TLanguageFile& file, TChecker& checker)
{
    std::map<std::string, TPoEntry> entries;
    for (const TPoEntry& entry : ReadPoFile(file.Path))
        entries[entry.Context] = entry;
    std::vector<std::string> texts;
    for (const TPoEntry& id : ids) {
        const auto found = entries.find(id.Context);
        const std::string where = file.Path + ": " + id.Context;
        if (found == entries.end() || found->second.Translation.empty() || found->second.Fuzzy) {
            checker.Fail(where, "no text (missing, empty or fuzzy)");
        } else if (found->second.Source != id.Source) {
            checker.Fail(where, "translated from an older English text; merge the template and check it");
        } else if (Placeholders(found->second.Translation) != Placeholders(id.Source)) {
            checker.Fail(where, "its placeholders differ from the template's");
        }
        texts.push_back(found == entries.end() ? std::string() : found->second.Translation);
        entries.erase(id.Context);
    }
    for (const auto& [context, entry] : entries)
        checker.Fail(file.Path + ":" + std::to_string(entry.Line) + ": " + context, "not in the template");
    return texts;
}

// Non-ASCII bytes as three-digit octal escapes, which end where they should whatever follows.
std::string CppLiteral(const std::string& text)
{
    std::string literal = "\"";
    for (unsigned char c : text) {
        char escape[8];
        if (c == '"' || c == '\\') {
            literal += '\\';
            literal += char(c);
        } else if (c == '\n') {
            literal += "\\n";
        } else if (c < 0x20 || c >= 0x7F) {
            std::snprintf(escape, sizeof escape, "\\%03o", unsigned(c));
            literal += escape;
        } else {
            literal += char(c);
        }
    }
    return literal + "\"";
}

std::string IdsHeader(const std::vector<TPoEntry>& ids, const std::vector<TLanguageFile>& languages)
{
    std::ostringstream out;
    out << "#pragma once\n// Written by tools/textgen from texts/vislamp.pot: the ids of the texts and the "
           "languages.\n\n"
        << "#include <array>\n#include <string_view>\n\nenum class TText {\n";
    for (const TPoEntry& id : ids)
        out << "    " << id.Context << ",\n";
    out << "};\ninline constexpr int TextCount = " << ids.size() << ";\n\n"
        << "inline constexpr std::array<std::string_view, " << languages.size() << "> LanguageCodes{";
    for (std::size_t i = 0; i < languages.size(); ++i)
        out << (i == 0 ? "" : ", ") << '"' << languages[i].Code << '"';
    out << "};\ninline constexpr int LanguageCount = int(LanguageCodes.size());\n\n"
        << "using TTextTable = std::array<std::string_view, TextCount>;\n"
        << "// One row per language, in the order of LanguageCodes.\n"
        << "extern const std::array<TTextTable, LanguageCount> ShippedTexts;\n";
    return out.str();
}

std::string TableSource(const std::vector<std::vector<std::string>>& texts)
{
    std::ostringstream out;
    out << "// Written by tools/textgen from the .po files in texts/.\n#include \"texts/TextIds.h\"\n\n"
        << "const std::array<TTextTable, LanguageCount> ShippedTexts{{\n";
    for (const auto& language : texts) {
        out << "    {{\n";
        for (const std::string& text : language)
            out << "        " << CppLiteral(text) << ",\n";
        out << "    }},\n";
    }
    out << "}};\n";
    return out.str();
}

// What Windows knows a catalogue language by: the installer's language constant and the
// language id of the version record's block. A new language needs a row here, and the installer
// script must load the language's file.
struct TWindowsLanguage {
    const char* Code;
    const char* Nsis;
    unsigned Id;
};
constexpr TWindowsLanguage WindowsLanguages[] = {
    {"ja", "JAPANESE", 0x0411}, {"en", "ENGLISH", 0x0409}, {"de", "GERMAN", 0x0407},
    {"nl", "DUTCH", 0x0413},    {"fr", "FRENCH", 0x040C},  {"es", "SPANISH", 0x0C0A},
};

const TWindowsLanguage& WindowsLanguage(const std::string& code)
{
    for (const TWindowsLanguage& language : WindowsLanguages)
        if (code == language.Code)
            return language;
    throw TPoError("textgen: no Windows language for the code " + code);
}

std::string NsisLanguage(const std::string& code)
{
    return std::string("${LANG_") + WindowsLanguage(code).Nsis + "}";
}

// An NSIS string: "$" and quotes escaped, a line break as the system's, and {file} the
// installed program.
std::string NsisLiteral(const std::string& text)
{
    std::string literal = "\"";
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 6, "{file}") == 0) {
            literal += "$INSTDIR\\vislamp.exe";
            i += 5;
        } else if (text[i] == '$') {
            literal += "$$";
        } else if (text[i] == '"') {
            literal += "$\\\"";
        } else if (text[i] == '\n') {
            literal += "$\\r$\\n";
        } else {
            literal += text[i];
        }
    }
    return literal + "\"";
}

bool IsInstallerText(const TPoEntry& id)
{
    return id.Context.starts_with("Installer");
}

std::string InstallerTexts(const std::vector<TPoEntry>& ids, const std::vector<TLanguageFile>& languages,
                           const std::vector<std::vector<std::string>>& texts)
{
    std::ostringstream out;
    out << "; Written by tools/textgen from the .po files in texts/: the installer's texts.\n";
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (!IsInstallerText(ids[i]))
            continue;
        for (std::size_t language = 0; language < languages.size(); ++language)
            out << "LangString " << ids[i].Context << ' ' << NsisLanguage(languages[language].Code) << ' '
                << NsisLiteral(texts[language][i]) << '\n';
    }
    return out.str();
}

// The version record's values that are texts, each with the id of its text. The resource script
// defines VislampVersionValues, the values every language shares (the version, the file's name).
const std::pair<const char*, const char*> VersionRecordTexts[] = {
    {"Comments", "VersionComments"},
    {"FileDescription", "VersionFileDescription"},
    {"LegalCopyright", "AboutCopyright"},
};

// A resource script's string: quotes doubled, backslashes escaped, UTF-8 as it is (the script
// says its code page).
std::string RcLiteral(const std::string& text)
{
    std::string literal = "\"";
    for (const char c : text) {
        if (c == '"')
            literal += "\"\"";
        else if (c == '\\')
            literal += "\\\\";
        else if (c == '\n')
            literal += "\\n";
        else
            literal += c;
    }
    return literal + "\"";
}

std::size_t IdIndex(const std::vector<TPoEntry>& ids, const std::string& id)
{
    for (std::size_t i = 0; i < ids.size(); ++i)
        if (ids[i].Context == id)
            return i;
    throw TPoError("textgen: the version record needs the text " + id + ", which the template lacks");
}

// The inside of the VERSIONINFO resource: a string block per language, Unicode (1200), and the
// list of them that Windows picks the user's language from, the first language the fallback.
std::string VersionRecord(const std::vector<TPoEntry>& ids, const std::vector<TLanguageFile>& languages,
                          const std::vector<std::vector<std::string>>& texts)
{
    std::ostringstream out;
    out << "// Written by tools/textgen from the .po files in texts/: the version record's blocks.\n"
        << "BLOCK \"StringFileInfo\"\nBEGIN\n";
    std::ostringstream translations;
    for (std::size_t language = 0; language < languages.size(); ++language) {
        char block[16];
        const unsigned id = WindowsLanguage(languages[language].Code).Id;
        std::snprintf(block, sizeof block, "%04X04B0", id);
        out << "  BLOCK \"" << block << "\"\n  BEGIN\n";
        for (const auto& [name, text] : VersionRecordTexts)
            out << "    VALUE \"" << name << "\", " << RcLiteral(texts[language][IdIndex(ids, text)]) << '\n';
        out << "    VislampVersionValues\n  END\n";
        std::snprintf(block, sizeof block, "0x%04X", id);
        translations << (language == 0 ? "" : ", ") << block << ", 1200";
    }
    out << "END\nBLOCK \"VarFileInfo\"\nBEGIN\n  VALUE \"Translation\", " << translations.str() << "\nEND\n";
    return out.str();
}

// Unchanged files keep their time, so a build after an unrelated change recompiles nothing.
bool WriteIfChanged(const std::string& path, const std::string& content)
{
    std::ifstream old(path, std::ios::binary);
    const std::string current((std::istreambuf_iterator<char>(old)), std::istreambuf_iterator<char>());
    if (old && current == content)
        return true;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    return bool(out);
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 4) {
        std::fputs("usage: textgen OUTPUT_DIR TEMPLATE.pot CODE=FILE.po...\n", stderr);
        return 2;
    }
    try {
        const std::string outputDir = argv[1];
        const std::vector<TPoEntry> ids = ReadPoFile(argv[2]);
        for (const TPoEntry& id : ids)
            if (!IsIdentifier(id.Context))
                throw TPoError(std::string(argv[2]) + ":" + std::to_string(id.Line) + ": the id " + id.Context
                               + " is not a C++ name");
        std::vector<TLanguageFile> languages;
        for (int i = 3; i < argc; ++i) {
            const std::string argument = argv[i];
            const std::size_t equals = argument.find('=');
            if (equals == std::string::npos)
                throw TPoError(argument + ": expected CODE=FILE.po");
            languages.push_back({argument.substr(0, equals), argument.substr(equals + 1)});
        }
        TChecker checker;
        std::vector<std::vector<std::string>> texts;
        for (const TLanguageFile& language : languages)
            texts.push_back(CheckLanguage(ids, language, checker));
        if (checker.Failed())
            return 1;
        if (!WriteIfChanged(outputDir + "/texts/TextIds.h", IdsHeader(ids, languages))
            || !WriteIfChanged(outputDir + "/TextTable.cpp", TableSource(texts))
            || !WriteIfChanged(outputDir + "/installer-texts.nsh", InstallerTexts(ids, languages, texts))
            || !WriteIfChanged(outputDir + "/version-record.rc", VersionRecord(ids, languages, texts))) {
            std::fprintf(stderr, "textgen: cannot write into %s\n", outputDir.c_str());
            return 1;
        }
    } catch (const TPoError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
