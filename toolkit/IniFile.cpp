/*
 * Decodes an INI file into a profile on construction and encodes it back in UpdateFile, where the
 * text form and read failure noted by the constructor decide how, and whether, the file is
 * written.
 */
#include "toolkit/IniFile.h"

#include "toolkit/Exception.h"
#include "toolkit/FileStore.h"

#include <span>

TIniFile::TIniFile(std::string fileName) : FFileName(std::move(fileName))
{
    const std::optional<std::string> content = ReadWholeFile(FFileName);
    // A missing file yields an empty string, not nullopt, so a later save may create it.
    FUnreadable = !content;
    TDecodedText decoded = DecodeText(content.value_or(std::string()));
    FProfile = TProfile(decoded.Text, NativeLineEnding());
    FForm = std::move(decoded.Form);
}

void TIniFile::UpdateFile() const
{
    // Replacing a file we could not read would throw away whatever it holds.
    if (FUnreadable)
        throw TFileWriteError(FFileName, 0);
    std::string text;
    for (const std::string& line : FProfile.Lines())
        text += line;
    const std::string content = EncodeText(text, FForm);
    if (const int error = ReplaceFileContent(FFileName, std::span(&content, 1)); error != 0)
        throw TFileWriteError(FFileName, error);
}
