#include "toolkit/IniFile.h"

#include "toolkit/Exception.h"
#include "toolkit/FileStore.h"

TIniFile::TIniFile(std::string fileName) : FFileName(std::move(fileName))
{
    const std::optional<std::string> content = ReadWholeFile(FFileName);
    FUnreadable = !content;
    if (content)
        FProfile = TProfile(*content);
}

void TIniFile::UpdateFile() const
{
    // Replacing a file we could not read would throw away whatever it holds.
    if (FUnreadable)
        throw TFileWriteError(FFileName, 0);
    if (const int error = ReplaceFileContent(FFileName, FProfile.Lines()); error != 0)
        throw TFileWriteError(FFileName, error);
}
