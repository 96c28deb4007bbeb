// The settings file on Windows: replacement while others hold the file, paths in Japanese,
// missing folders, and the per-user fallback.
#include "FileTestSupport.h"

#include "toolkit/Exception.h"
#include "toolkit/FileStore.h"
#include "toolkit/IniFile.h"
#include "toolkit/SettingsLocation.h"
#include "toolkit/WideTextWin32.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace {

// Stands in for another program that has the file open. The handle is held for the object's
// lifetime, so a test's scopes decide when the file is released. Copying is ruled out because two
// copies would close the same handle.
class THeldFile {
public:
    // The share mode says what others may do meanwhile: without FILE_SHARE_DELETE nobody can
    // delete or rename the file, and with 0 nobody can open it at all. OPEN_EXISTING never creates
    // the file, so a wrong path shows in IsOpen.
    THeldFile(const std::string& path, DWORD share)
        : FHandle(CreateFileW(WideFromUtf8(path).c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr))
    {}
    ~THeldFile() { CloseHandle(FHandle); }
    THeldFile(const THeldFile&) = delete;
    THeldFile& operator=(const THeldFile&) = delete;

    bool IsOpen() const { return FHandle != INVALID_HANDLE_VALUE; }
    // What this handle reads from the start: the file it opened, whatever the name now names.
    std::string ReadAll() const
    {
        // Reading moves the handle's position, so without this a second call would go on where the
        // first one ended.
        SetFilePointer(FHandle, 0, nullptr, FILE_BEGIN);
        // Content beyond 4096 bytes is cut off; the tests' files are far shorter. A failed read
        // leaves count at 0 and gives an empty string.
        std::string content(4096, '\0');
        DWORD count = 0;
        ReadFile(FHandle, content.data(), DWORD(content.size()), &count, nullptr);
        content.resize(count);
        return content;
    }

private:
    HANDLE FHandle;
};

// Tries to save a changed setting and returns the system's error code, or 0 if the save went
// through. Only UpdateFile is inside the try, since that is where the refusal is expected. The
// message must name the path.
int WriteErrorOf(const std::string& path)
{
    TIniFile ini(path);
    ini.WriteInteger("Pref", "Pos", 515);
    try {
        ini.UpdateFile();
    } catch (const TFileWriteError& error) {
        EXPECT_STREQ(error.what(), (path + " に書き込めません").c_str());
        return error.SystemError;
    }
    return 0;
}

// Whoever holds the file open, and however they share it, the name ends up holding the
// whole old content or the whole new one, the result says which, and no temporary file is left.
TEST_F(TIniFileTest, AFileHeldOpenIsReplacedWhollyOrNotAtAll)
{
    const std::string name = PathOf("Vislamp.ini");
    const std::string oldContent = "[Pref]\r\nPos=1\r\n";
    const std::string newContent = "[Pref]\r\nPos=2\r\n";
    const std::vector<std::string> lines{"[Pref]\r\n", "Pos=2\r\n"};
    for (const DWORD share :
         {DWORD(FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE), DWORD(FILE_SHARE_READ), DWORD(0)}) {
        WriteBytes(name, oldContent);
        int result = 0;
        {
            // The inner block closes the holder before the content is read back: with a share mode
            // of 0, ReadBytes could not open the file while it is held.
            const THeldFile holder(name, share);
            ASSERT_TRUE(holder.IsOpen());
            result = ReplaceFileContent(name, lines);
            // A holder keeps reading what it opened.
            EXPECT_EQ(holder.ReadAll(), oldContent) << share;
        }
        // Either outcome passes for each share mode, but the content must agree with the returned
        // code.
        EXPECT_EQ(ReadBytes(name), result == 0 ? newContent : oldContent) << share;
        EXPECT_EQ(EntryNames(FDirectory), std::vector<std::string>{"Vislamp.ini"}) << share;
    }
}

TEST_F(TIniFileTest, AFileHeldWithoutDeleteSharingIsRefusedWithTheSystemsReason)
{
    const std::string name = PathOf("Vislamp.ini");
    WriteBytes(name, "[Pref]\r\nPos=1\r\n");
    // Sharing for reading still lets the settings be loaded; it is the replacement of the file
    // that the missing delete sharing blocks.
    const THeldFile holder(name, FILE_SHARE_READ);
    ASSERT_TRUE(holder.IsOpen());
    const int error = WriteErrorOf(name);
    // The refusal may carry either code, so the test accepts both.
    EXPECT_TRUE(error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED) << error;
}

TEST_F(TIniFileTest, AReadOnlyFileIsRefusedAndKeptAsItWas)
{
    const std::string name = PathOf("Vislamp.ini");
    const std::string content = "[Pref]\r\nPos=1\r\n";
    WriteBytes(name, content);
    const std::wstring wide = WideFromUtf8(name);
    ASSERT_TRUE(SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_READONLY));
    // The read-only attribute alone causes this refusal, as nobody holds the file open.
    EXPECT_EQ(WriteErrorOf(name), ERROR_ACCESS_DENIED);
    EXPECT_EQ(ReadBytes(name), content);
    EXPECT_EQ(EntryNames(FDirectory), std::vector<std::string>{"Vislamp.ini"});
    // Writable again, it is replaced as any other.
    ASSERT_TRUE(SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(WriteErrorOf(name), 0);
}

TEST_F(TIniFileTest, ReplacingAClosedFileLeavesOnlyTheNewContent)
{
    const std::string name = PathOf("Vislamp.ini");
    // The comment line has to come through the save: only the line of the changed value may differ
    // afterwards.
    WriteBytes(name, "[Pref]\r\nPos=1\r\n; kept\r\n");
    TIniFile ini(name);
    ini.WriteInteger("Pref", "Pos", 2);
    ini.UpdateFile();
    EXPECT_EQ(ReadBytes(name), "[Pref]\r\nPos=2\r\n; kept\r\n");
    EXPECT_EQ(EntryNames(FDirectory), std::vector<std::string>{"Vislamp.ini"});
}

TEST_F(TIniFileTest, JapaneseFolderAndFileNamesWorkAndANewFileHasCrlfLineEnds)
{
    const std::string folder = PathOf("設定フォルダー");
    // Made with the system's own call, so that the name on disk is right whatever the code under
    // test does with it.
    ASSERT_TRUE(CreateDirectoryW(WideFromUtf8(folder).c_str(), nullptr));
    EXPECT_TRUE(IsWritableDirectory(folder));
    const std::string name = SettingsFileName(folder);
    EXPECT_EQ(name, folder + "\\Vislamp.ini");
    TIniFile ini(name);
    ini.WriteString("Pref", "名前", "輝点");
    ini.UpdateFile();
    EXPECT_EQ(ReadWholeFile(name), "[Pref]\r\n名前=輝点\r\n");
    // A new TIniFile has to get the value from the disk, not from the memory of the one that wrote
    // it.
    EXPECT_EQ(TIniFile(name).ReadString("Pref", "名前"), "輝点");
    // Also shows that the check for a writable folder left no trial file behind.
    EXPECT_EQ(EntryNames(folder), std::vector<std::string>{"Vislamp.ini"});
}

TEST_F(TIniFileTest, AMissingFolderReadsAsEmptyAndRefusesWritesWithTheSystemsReason)
{
    const std::string name = PathOf("absent\\Vislamp.ini");
    // A file that is not there reads as empty, like settings never saved. Something that is there
    // but cannot be read as a file, such as the folder below, gives no value instead.
    EXPECT_EQ(ReadWholeFile(name), "");
    EXPECT_EQ(WriteErrorOf(name), ERROR_PATH_NOT_FOUND);
    EXPECT_FALSE(IsWritableDirectory(PathOf("absent")));
    EXPECT_EQ(ReadWholeFile(FDirectory), std::nullopt);
    // The refused write must not have created the missing folder or left a temporary file.
    EXPECT_TRUE(EntryNames(FDirectory).empty());
}

TEST_F(TIniFileTest, AnUnwritableExecutableFolderFallsBackToApplicationData)
{
    // A folder that does not exist cannot be written to, which is enough to bring on the fallback.
    const std::string name = SettingsFileName(PathOf("absent"));
    EXPECT_TRUE(name.ends_with("\\Vislamp\\Vislamp.ini")) << name;
    EXPECT_TRUE(IsWritableDirectory(UserConfigDirectory()));
    // UserConfigDirectory ends in a separator, so the file name is appended directly.
    EXPECT_EQ(name, UserConfigDirectory() + "Vislamp.ini");
}

TEST_F(TIniFileTest, TemporaryFilesOfKilledSavesGoButThoseOfRunningSavesStay)
{
    const std::string name = PathOf("Vislamp.ini");
    WriteBytes(PathOf(".Vislamp.ini.aB3dE9"), "left by a killed save");
    WriteBytes(PathOf(".Vislamp.ini.Zz0000"), "being written");
    // Deletion is shared, so simply deleting the file would succeed. It stays only if the cleanup
    // notices that someone has it open, and the holder must therefore outlive the save below.
    const THeldFile running(PathOf(".Vislamp.ini.Zz0000"), FILE_SHARE_READ | FILE_SHARE_DELETE);
    WriteBytes(PathOf(".Vislamp.ini.keep"), "not a temporary name");
    const std::vector<std::string> lines{"[Pref]\n"};
    EXPECT_EQ(ReplaceFileContent(name, lines), 0);
    EXPECT_EQ(EntryNames(FDirectory),
              (std::vector<std::string>{".Vislamp.ini.Zz0000", ".Vislamp.ini.keep", "Vislamp.ini"}));
}

// The system reads a file without a signature in the ANSI code page, and so does the program when
// the bytes are not UTF-8: its names and values read as the characters they are, and what is
// written into it is written in that code page too.
TEST_F(TIniFileTest, AnAnsiFileReadsInTheCodePageAndStaysInIt)
{
    // Turns the text into the code page's bytes, or into an empty string if a character has no
    // place there. WC_NO_BEST_FIT_CHARS keeps the system from quietly putting a plain e for é,
    // which would not be reported as lossy.
    const auto ansi = [](const wchar_t* text) {
        BOOL lossy = FALSE;
        std::string bytes(64, '\0');
        // The length of -1 makes the returned count include the terminating null, which the
        // subtraction takes off again.
        bytes.resize(std::size_t(WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text, -1, bytes.data(),
                                                     int(bytes.size()), nullptr, &lossy)
                                 - 1));
        return lossy ? std::string() : bytes;
    };
    const std::string section = ansi(L"Caf\u00E9"), key = ansi(L"cr\u00E8me"), value = ansi(L"br\u00FBl\u00E9e");
    if (section.empty() || key.empty() || value.empty() || GetACP() == CP_UTF8)
        GTEST_SKIP() << "the ANSI code page " << GetACP() << " has no accented Latin letters";
    const std::string name = PathOf("Vislamp.ini");
    const std::string before = "[" + section + "]\r\n" + key + "=" + value + "\r\n";
    WriteBytes(name, before);
    TIniFile ini(name);
    // The caller asks in UTF-8 while the file holds code page bytes, so names and value must both
    // be converted for this to match.
    EXPECT_EQ(ini.ReadString("Café", "crème"), "brûlée");
    ini.WriteString("Pref", "Note", "é");
    ini.UpdateFile();
    // The old bytes must be untouched and the new é written as the code page has it: in code page
    // 1252 that is the single byte E9, where UTF-8 would take two.
    EXPECT_EQ(ReadBytes(name), before + "[Pref]\r\nNote=" + ansi(L"\u00E9") + "\r\n");
}

} // namespace
