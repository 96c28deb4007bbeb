#include "toolkit/Exception.h"
#include "toolkit/SettingsLocation.h"
#include "toolkit/IniFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr uid_t NobodyId = 65534;
constexpr int CannotDropRoot = 77;

std::string ReadBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& path, std::string_view content)
{
    std::ofstream file(path, std::ios::binary);
    file.write(content.data(), std::streamsize(content.size()));
}

std::vector<std::string> EntryNames(const std::string& directory)
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(directory))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

mode_t PermissionBits(const std::string& path)
{
    struct stat status {};
    EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

// Runs check in a child process as user nobody, because root would pass every
// permission check; returns the child's exit code.
int ExitCodeAsNobody(const std::function<bool()>& check)
{
    const pid_t child = fork();
    if (child == 0) {
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(NobodyId) != 0 || setuid(NobodyId) != 0))
            _exit(CannotDropRoot);
        _exit(check() ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string WriteErrorOf(const TIniFile& ini)
{
    try {
        ini.UpdateFile();
    } catch (const TException& error) {
        return error.what();
    }
    return "no error";
}

class TIniFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "IniFileTest.XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        FDirectory = pattern + "/";
    }

    void TearDown() override
    {
        // Tests may leave read-only folders behind, which would stop the removal.
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(FDirectory))
            if (!entry.is_symlink() && entry.is_directory())
                fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(FDirectory);
    }

    std::string PathOf(const std::string& name) const { return FDirectory + name; }

    std::string FDirectory;
};

TEST(ParseProfileIntegerTest, AcceptsDecimalAndHexWithinInt32Only)
{
    const std::vector<std::pair<std::string_view, std::optional<int>>> cases{
        {"0x0A", 10}, {"0XfF", 255}, {"$A", 10}, {"36", 36}, {"-5", -5}, {"+5", 5}, {" 7 ", 7},
        {"\t8\t", 8}, {"-0x10", -16}, {"007", 7}, {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1}, {"0x7FFFFFFF", 2147483647}, {"", std::nullopt},
        {"   ", std::nullopt}, {"abc", std::nullopt}, {"12abc", std::nullopt}, {"1 2", std::nullopt},
        {"2147483648", std::nullopt}, {"-2147483649", std::nullopt}, {"0x80000000", std::nullopt},
        {"99999999999999999999", std::nullopt}, {"$", std::nullopt}, {"0x", std::nullopt},
        {"-", std::nullopt}, {"0xG", std::nullopt}, {"1.5", std::nullopt}, {"--1", std::nullopt},
        {std::string_view("1\0", 2), std::nullopt}};
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(ParseProfileInteger(text), expected) << '"' << text << '"';
}

TEST_F(TIniFileTest, ReadsByProfileRules)
{
    WriteBytes(PathOf("a.ini"), "Num=1\n"
                                "[Other]\nPos=2\n"
                                "  [ pREF ]  \n"
                                "; Pos=3\n"
                                "Color\n"
                                "\tpos\t=  4 \t\n"
                                "Pos=5\n"
                                "Rate=fast\n"
                                "[Pref]\nNum=6\n");
    const TIniFile ini(PathOf("a.ini"));
    EXPECT_EQ(ini.ReadString("Pref", "POS"), "4");
    EXPECT_EQ(ini.ReadInteger(" pref ", "Pos", -1), 4);
    EXPECT_EQ(ini.ReadString("Pref", "Color"), std::nullopt);
    EXPECT_EQ(ini.ReadInteger("Pref", "Rate", 6), 6);
    // Only the first of two sections with one name counts, and nothing before a section does.
    EXPECT_EQ(ini.ReadInteger("Pref", "Num", -1), -1);
    EXPECT_EQ(ini.ReadString("Missing", "Pos"), std::nullopt);
}

TEST_F(TIniFileTest, MissingOrUnreadablePlaceReadsAsEmpty)
{
    fs::create_directory(PathOf("folder"));
    ASSERT_EQ(mkfifo(PathOf("fifo").c_str(), 0600), 0);
    for (const std::string name : {"none.ini", "folder", "fifo"})
        EXPECT_EQ(TIniFile(PathOf(name)).ReadInteger("Pref", "Pos", 42), 42) << name;
}

TEST_F(TIniFileTest, RewriteKeepsEveryOtherByteAndTheKeysSpelling)
{
    const std::string name = PathOf("Vislamp.ini");
    WriteBytes(name, "; settings\r\n"
                     "[Pref]\r\n"
                     "  POS \t= 100 ; old\r\n"
                     "Color=2\n"
                     "\r\n"
                     "[Other]\r\n"
                     "Pos=9\r\n"
                     "\r\n");
    TIniFile ini(name);
    ini.WriteInteger("pref", "pos", 515);
    ini.WriteInteger("Pref", "Num", 38);
    ini.WriteInteger("Other", "Rate", 6);
    ini.WriteString("New", "Key", "value");
    ini.UpdateFile();
    EXPECT_EQ(ReadBytes(name), "; settings\r\n"
                               "[Pref]\r\n"
                               "  POS \t=515\r\n"
                               "Color=2\n"
                               "Num=38\r\n"
                               "\r\n"
                               "[Other]\r\n"
                               "Pos=9\r\n"
                               "Rate=6\r\n"
                               "\r\n"
                               "[New]\r\n"
                               "Key=value\r\n");
    EXPECT_EQ(TIniFile(name).ReadInteger("Pref", "Pos", 0), 515);
}

TEST_F(TIniFileTest, AppendsAfterALastLineWithoutLineEnding)
{
    const std::string name = PathOf("a.ini");
    WriteBytes(name, "[Pref]\nPos=1");
    TIniFile ini(name);
    ini.WriteInteger("Pref", "Rate", 6);
    ini.UpdateFile();
    EXPECT_EQ(ReadBytes(name), "[Pref]\nPos=1\nRate=6\n");

    WriteBytes(name, "[Pref]\nPos=1");
    TIniFile other(name);
    other.WriteInteger("Extra", "Num", 5);
    other.WriteInteger("Pref", "Pos", 2);
    other.UpdateFile();
    EXPECT_EQ(ReadBytes(name), "[Pref]\nPos=2\n[Extra]\nNum=5\n");
}

TEST_F(TIniFileTest, FirstWriteCreatesTheFileWithLfAndUmaskedMode)
{
    const std::string name = PathOf("Vislamp.ini");
    const mode_t oldMask = umask(027);
    TIniFile ini(name);
    for (const auto& [key, value] : {std::pair{"Pos", 515}, {"Color", 1}, {"Num", 38}, {"Rate", 6}})
        ini.WriteInteger("Pref", key, value);
    ini.UpdateFile();
    umask(oldMask);
    EXPECT_EQ(ReadBytes(name), "[Pref]\nPos=515\nColor=1\nNum=38\nRate=6\n");
    EXPECT_EQ(PermissionBits(name), 0640u);
    EXPECT_EQ(EntryNames(FDirectory), std::vector<std::string>{"Vislamp.ini"});
}

TEST_F(TIniFileTest, RewriteKeepsThePermissionBits)
{
    const std::string name = PathOf("a.ini");
    WriteBytes(name, "[Pref]\nPos=1\n");
    chmod(name.c_str(), 0604);
    TIniFile ini(name);
    ini.WriteInteger("Pref", "Pos", 2);
    ini.UpdateFile();
    EXPECT_EQ(PermissionBits(name), 0604u);
}

TEST_F(TIniFileTest, ForeignBytesPassThrough)
{
    using namespace std::string_literals;
    const std::string name = PathOf("a.ini");
    const std::string content = "[\x90\xdd\x92\xe8]\n"              // Shift-JIS section name
                                "\x83\x4c\x81\x5b=\xff\xfe\0x\n"s   // Shift-JIS key, invalid UTF-8 and NUL
                                "\xe8\xa8\xad\xe5\xae\x9a=\xc3\n"   // UTF-8 key, broken UTF-8 value
                                "\0\0\0\n"s
                                "[Pref]\nPos=1\n";
    WriteBytes(name, content);
    TIniFile ini(name);
    EXPECT_EQ(ini.ReadString("\x90\xdd\x92\xe8", "\x83\x4c\x81\x5b"), "\xff\xfe\0x"s);
    ini.WriteInteger("Pref", "Pos", 2);
    ini.UpdateFile();
    std::string expected = content;
    expected.replace(expected.rfind("Pos=1"), 5, "Pos=2");
    EXPECT_EQ(ReadBytes(name), expected);
}

TEST_F(TIniFileTest, MegabyteLinesWork)
{
    const std::string name = PathOf("a.ini");
    const std::string longValue(1 << 20, 'v');
    const std::string longLine(1 << 20, '=');
    WriteBytes(name, "[Pref]\nLong=" + longValue + "\n" + longLine + "\n");
    TIniFile ini(name);
    EXPECT_EQ(ini.ReadString("Pref", "Long"), longValue);
    ini.WriteInteger("Pref", "Pos", 1);
    ini.UpdateFile();
    EXPECT_EQ(ReadBytes(name), "[Pref]\nLong=" + longValue + "\n" + longLine + "\nPos=1\n");
}

TEST_F(TIniFileTest, LinksStayLinksAndTheirFinalTargetGetsTheContent)
{
    fs::create_directory(PathOf("real"));
    WriteBytes(PathOf("real/target.ini"), "[Pref]\nPos=1\n");
    fs::create_symlink("real/target.ini", PathOf("middle.ini"));
    fs::create_symlink(PathOf("middle.ini"), PathOf("Vislamp.ini"));
    TIniFile ini(PathOf("Vislamp.ini"));
    EXPECT_EQ(ini.ReadInteger("Pref", "Pos", 0), 1);
    ini.WriteInteger("Pref", "Pos", 2);
    ini.UpdateFile();
    EXPECT_TRUE(fs::is_symlink(PathOf("Vislamp.ini")));
    EXPECT_TRUE(fs::is_symlink(PathOf("middle.ini")));
    EXPECT_EQ(ReadBytes(PathOf("real/target.ini")), "[Pref]\nPos=2\n");
    EXPECT_EQ(EntryNames(PathOf("real")), std::vector<std::string>{"target.ini"});
}

TEST_F(TIniFileTest, DanglingLinksTargetIsCreated)
{
    fs::create_symlink("missing.ini", PathOf("Vislamp.ini"));
    TIniFile ini(PathOf("Vislamp.ini"));
    ini.WriteInteger("Pref", "Pos", 3);
    ini.UpdateFile();
    EXPECT_TRUE(fs::is_symlink(PathOf("Vislamp.ini")));
    EXPECT_EQ(ReadBytes(PathOf("missing.ini")), "[Pref]\nPos=3\n");
}

TEST_F(TIniFileTest, RefusedPlacesThrowAndChangeNothing)
{
    fs::create_directory(PathOf("folder.ini"));
    fs::create_symlink("loop2.ini", PathOf("loop1.ini"));
    fs::create_symlink("loop1.ini", PathOf("loop2.ini"));
    ASSERT_EQ(mkfifo(PathOf("fifo.ini").c_str(), 0600), 0);
    const std::vector<std::string> before = EntryNames(FDirectory);
    for (const std::string name : {"folder.ini", "loop1.ini", "fifo.ini", "absent/a.ini", "folder.ini/"}) {
        TIniFile ini(PathOf(name));
        ini.WriteInteger("Pref", "Pos", 1);
        EXPECT_EQ(WriteErrorOf(ini), PathOf(name) + " に書き込めません");
    }
    EXPECT_EQ(EntryNames(FDirectory), before);
    EXPECT_TRUE(fs::is_empty(PathOf("folder.ini")));
    EXPECT_EQ(fs::read_symlink(PathOf("loop1.ini")), "loop2.ini");
}

TEST_F(TIniFileTest, AWriteErrorKeepsTheSystemsReason)
{
    ASSERT_EQ(mkfifo(PathOf("fifo.ini").c_str(), 0600), 0);
    const auto reasonOf = [this](const std::string& name) {
        TIniFile ini(PathOf(name));
        ini.WriteInteger("Pref", "Pos", 1);
        try {
            ini.UpdateFile();
        } catch (const TFileWriteError& error) {
            return error.SystemError;
        }
        return -1;
    };
    EXPECT_EQ(reasonOf("absent/a.ini"), ENOENT);
    // Nothing was written: the program would not replace what it could not read.
    EXPECT_EQ(reasonOf("fifo.ini"), 0);
}

TEST_F(TIniFileTest, UnwritableDirectoryThrowsAndLeavesNoTemporaryFile)
{
    fs::create_directory(PathOf("locked"));
    WriteBytes(PathOf("locked/Vislamp.ini"), "[Pref]\nPos=1\n");
    chmod(FDirectory.c_str(), 0755);
    chmod(PathOf("locked").c_str(), 0555);
    const std::string name = PathOf("locked/Vislamp.ini");
    const int exitCode = ExitCodeAsNobody([&name] {
        TIniFile ini(name);
        ini.WriteInteger("Pref", "Pos", 2);
        return ini.ReadInteger("Pref", "Pos", 0) == 2 && WriteErrorOf(ini) == name + " に書き込めません";
    });
    if (exitCode == CannotDropRoot)
        GTEST_SKIP() << "cannot switch to an unprivileged user";
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(ReadBytes(name), "[Pref]\nPos=1\n");
    EXPECT_EQ(EntryNames(PathOf("locked")), std::vector<std::string>{"Vislamp.ini"});
}

class TSettingsFileNameTest : public TIniFileTest {
protected:
    void SetUp() override
    {
        TIniFileTest::SetUp();
        for (const char* variable : {"XDG_CONFIG_HOME", "HOME"})
            if (const char* value = std::getenv(variable))
                FSavedEnvironment.emplace_back(variable, value);
        setenv("HOME", PathOf("home").c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
    }

    void TearDown() override
    {
        unsetenv("XDG_CONFIG_HOME");
        for (const auto& [variable, value] : FSavedEnvironment)
            setenv(variable.c_str(), value.c_str(), 1);
        TIniFileTest::TearDown();
    }

    std::vector<std::pair<std::string, std::string>> FSavedEnvironment;
};

TEST_F(TSettingsFileNameTest, BesideTheExecutableWhenWritable)
{
    EXPECT_EQ(SettingsFileName(FDirectory), FDirectory + "Vislamp.ini");
    const std::string withoutSlash = FDirectory.substr(0, FDirectory.size() - 1);
    EXPECT_EQ(SettingsFileName(withoutSlash), FDirectory + "Vislamp.ini");
    EXPECT_FALSE(fs::exists(PathOf("home")));
}

TEST_F(TSettingsFileNameTest, FallsBackToAPrivateConfigDirectory)
{
    EXPECT_EQ(SettingsFileName(PathOf("absent")), PathOf("home/.config/Vislamp/Vislamp.ini"));
    EXPECT_EQ(PermissionBits(PathOf("home/.config/Vislamp")), 0700u);

    setenv("XDG_CONFIG_HOME", PathOf("xdg/").c_str(), 1);
    EXPECT_EQ(UserConfigDirectory(), PathOf("xdg/Vislamp/"));
    EXPECT_TRUE(fs::is_directory(PathOf("xdg/Vislamp")));

    // Relative and empty values are not valid XDG directories.
    for (const char* invalid : {"relative", ""}) {
        setenv("XDG_CONFIG_HOME", invalid, 1);
        EXPECT_EQ(UserConfigDirectory(), PathOf("home/.config/Vislamp/")) << invalid;
    }
}

TEST_F(TSettingsFileNameTest, SystemWideInstallationUsesTheConfigDirectory)
{
    // The executable's folder is read-only to its user, who has a home of its own.
    fs::create_directory(PathOf("bin"));
    fs::create_directory(PathOf("nobodyhome"));
    chmod(FDirectory.c_str(), 0755);
    chmod(PathOf("bin").c_str(), 0555);
    if (geteuid() == 0) {
        ASSERT_EQ(chown(PathOf("nobodyhome").c_str(), NobodyId, NobodyId), 0);
    }
    setenv("HOME", PathOf("nobodyhome").c_str(), 1);
    const std::string bin = PathOf("bin/");
    const int exitCode = ExitCodeAsNobody([&bin, this] {
        return !IsWritableDirectory(bin) && SettingsFileName(bin) == PathOf("nobodyhome/.config/Vislamp/Vislamp.ini");
    });
    if (exitCode == CannotDropRoot)
        GTEST_SKIP() << "cannot switch to an unprivileged user";
    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(fs::is_directory(PathOf("nobodyhome/.config/Vislamp")));
}

} // namespace
