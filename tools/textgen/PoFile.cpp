/*
 * Reads .po text into a list of entries, line by line. ReadLine sorts each line into blank,
 * comment, continued string or keyword; the keyword selects a field of the entry being built, and
 * later string lines add to that field. A blank line, a new msgctxt after other fields, or the end
 * of the text closes the entry, and EndEntry then checks and stores it. The first error throws and
 * ends the parse, so no partial list is returned.
 */
#include "tools/textgen/PoFile.h"

#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

namespace {

class TPoParser {
public:
    TPoParser(const std::string& text, std::string fileName) : FInput(text), FFileName(std::move(fileName)) {}

    // Works once per parser: it uses up the input and moves the result out.
    std::vector<TPoEntry> Entries()
    {
        std::string line;
        while (std::getline(FInput, line)) {
            ++FLine;
            // Accepts files with CRLF line ends, since getline removes only the line feed.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            ReadLine(line);
        }
        // The last entry may have no blank line after it.
        EndEntry();
        return std::move(FEntries);
    }

private:
    void ReadLine(const std::string& line)
    {
        const std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos) {
            EndEntry();
        } else if (line[start] == '#') {
            // A comment; "#, fuzzy" flags the entry that follows.
            if (line.compare(start, 2, "#,") == 0 && line.find("fuzzy") != std::string::npos)
                StartEntry().Fuzzy = true;
        } else if (line[start] == '"') {
            if (FField == nullptr)
                Fail("a string continues no keyword");
            *FField += Unquote(line.substr(start));
        } else {
            ReadKeyword(line.substr(start));
        }
    }

    void ReadKeyword(const std::string& line)
    {
        const std::size_t space = line.find_first_of(" \t");
        const std::string keyword = line.substr(0, space);
        const std::string rest = space == std::string::npos ? "" : line.substr(line.find_first_not_of(" \t", space));
        if (keyword == "msgctxt") {
            // Without a blank line between entries, msgctxt itself starts the next one. An entry
            // opened only by a fuzzy flag has no field yet and is kept, so the flag is not lost.
            if (FHasField)
                EndEntry();
            FField = &StartEntry().Context;
        } else if (keyword == "msgid") {
            FField = &StartEntry().Source;
        } else if (keyword == "msgstr") {
            FField = &StartEntry().Translation;
        } else {
            Fail("unknown keyword " + keyword + " (plural forms are not used here)");
        }
        FHasField = true;
        *FField = Unquote(rest);
    }

    // Returns the open entry or starts a fresh one, whose line is that of its first keyword or
    // fuzzy flag.
    TPoEntry& StartEntry()
    {
        if (!FOpen) {
            FEntry = TPoEntry{};
            FEntry.Line = FLine;
            FOpen = true;
        }
        return FEntry;
    }

    void EndEntry()
    {
        // Drops the header, which has neither id nor source text, and a flag that no keyword
        // followed.
        if (FOpen && FHasField && !(FEntry.Source.empty() && FEntry.Context.empty())) {
            if (FEntry.Context.empty())
                Fail("an entry without msgctxt, the text's id", FEntry.Line);
            if (!FSeen.insert(FEntry.Context).second)
                Fail("the id " + FEntry.Context + " is given twice", FEntry.Line);
            FEntries.push_back(FEntry);
        }
        FOpen = FHasField = false;
        // A string after a blank line thus has no field to continue, and ReadLine reports it.
        FField = nullptr;
    }

    std::string Unquote(const std::string& quoted)
    {
        if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"')
            Fail("expected a string in double quotes");
        std::string text;
        // Runs between the outer quotes, leaving out the last character.
        for (std::size_t i = 1; i + 1 < quoted.size(); ++i) {
            char c = quoted[i];
            if (c == '\\') {
                // The character after this backslash is the closing quote, so there is nothing to
                // escape: in "a\" the backslash is at 2 and the size is 4.
                if (i + 2 >= quoted.size())
                    Fail("a backslash ends the string");
                c = Unescape(quoted[++i]);
            } else if (c == '"') {
                Fail("an unescaped quote inside the string");
            }
            text += c;
        }
        return text;
    }

    char Unescape(char c)
    {
        switch (c) {
        case 'n': return '\n';
        case 't': return '\t';
        case '"': return '"';
        case '\\': return '\\';
        default: Fail(std::string("unknown escape \\") + c);
        }
    }

    [[noreturn]] void Fail(const std::string& message, int line = 0)
    {
        throw TPoError(FFileName + ":" + std::to_string(line != 0 ? line : FLine) + ": " + message);
    }

    std::istringstream FInput;
    std::string FFileName;
    int FLine = 0;
    std::vector<TPoEntry> FEntries;
    std::set<std::string> FSeen;
    TPoEntry FEntry;
    // Set by a fuzzy flag or a keyword, while FHasField needs a keyword; EndEntry stores an entry
    // only when both are set.
    bool FOpen = false;
    bool FHasField = false;
    // Points into FEntry, at the field that continued strings extend; null between entries and
    // after a flag alone.
    std::string* FField = nullptr;
};

} // namespace

std::vector<TPoEntry> ParsePo(const std::string& text, const std::string& fileName)
{
    return TPoParser(text, fileName).Entries();
}

std::vector<TPoEntry> ReadPoFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw TPoError(path + ": cannot be read");
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return ParsePo(text, path);
}
