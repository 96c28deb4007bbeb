// The settings file as a hostile world leaves it: junk bytes, huge files, odd encodings, a
// directory or links in its place, no read permission, a full disk. The window must come up
// with the file's values or the defaults, and closing it must either save completely or
// refuse with the usual message, never touching any file but the settings file's target.
// Each case runs in a child process, so a crash or a hang is reported rather than taken.
#include "FormFixture.h"

#include "toolkit/IniFile.h"
#include "toolkit/SettingsLocation.h"

#include <map>
#include <optional>
#include <random>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr uid_t NobodyId = 65534;
// Only a hang should trip it: the fifty-megabyte case under the sanitizers takes over a minute
// on a busy machine.
constexpr unsigned CaseTimeLimitSeconds = 600;
constexpr std::string_view SkipMark = "skip: ";

struct TValues {
    int Pos;
    int Color;
    int Num;
    int Rate;

    friend bool operator==(const TValues&, const TValues&) = default;
};

constexpr TValues Defaults{515, 1, 38, 6}; // on a 1920x1080 screen

std::string Describe(const TValues& values)
{
    return "Pos " + std::to_string(values.Pos) + ", Color " + std::to_string(values.Color) + ", Num "
        + std::to_string(values.Num) + ", Rate " + std::to_string(values.Rate);
}

// The file's bytes: Before, then "[Pref]" with Pref when there is one, then After. A save may
// change the Pref section only, so the saved file must still begin with Before and end with After.
struct TFileParts {
    std::string Before;
    std::optional<std::string> Pref;
    std::string After;

    std::string Content() const { return Before + (Pref ? "[Pref]\n" + *Pref : "") + After; }
};

// The executable's directory, and another one beside it.
struct TPlaces {
    std::string Root;
    std::string Bin;
    std::string Elsewhere;
};

enum class TIsolation { None, Unprivileged, SmallDisk };

struct THostileCase {
    const char* Name;
    std::function<TFileParts()> Parts;
    // Puts the content at (or behind) the settings file's place; by default the file itself.
    std::function<void(const TPlaces&, const std::string&)> Place;
    TValues Expected;
    const char* WrittenFile; // relative to the root; nullptr when the close must be refused
    TIsolation Isolation = TIsolation::None;
};

void PrintTo(const THostileCase& hostile, std::ostream* out)
{
    *out << hostile.Name;
}

void WriteFile(const std::string& path, const std::string& content)
{
    std::ofstream file(path, std::ios::binary);
    file.write(content.data(), std::streamsize(content.size()));
}

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return std::move(content).str();
}

std::string DescribeEntry(const fs::directory_entry& entry)
{
    if (entry.is_symlink())
        return "link to " + fs::read_symlink(entry.path()).string();
    if (entry.is_directory())
        return "directory";
    if (!entry.is_regular_file())
        return "special file";
    const std::string content = ReadFile(entry.path());
    return std::to_string(content.size()) + " bytes, hash " + std::to_string(std::hash<std::string>{}(content));
}

// Every entry under root, links not followed.
std::map<std::string, std::string> Snapshot(const std::string& root)
{
    std::map<std::string, std::string> entries;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root))
        entries[entry.path().lexically_relative(root).string()] = DescribeEntry(entry);
    return entries;
}

std::string RandomLines(unsigned seed, std::size_t size)
{
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& byte : bytes) {
        byte = char(std::uniform_int_distribution<int>(0, 255)(random));
        if (byte == '[') // no sections: the lines must stay foreign to the profile rules
            byte = '{';
    }
    bytes.back() = '\n';
    return bytes;
}

std::string ManyLines(std::size_t totalSize)
{
    const std::string line = "Key=" + std::string(1019, 'v') + "\n";
    std::string lines;
    lines.reserve(totalSize);
    while (lines.size() < totalSize)
        lines += line;
    return lines;
}

void AsSettingsFile(const TPlaces& places, const std::string& content)
{
    WriteFile(places.Bin + "Vislamp.ini", content);
}

void AsDirectory(const TPlaces& places, const std::string& content)
{
    fs::create_directory(places.Bin + "Vislamp.ini");
    WriteFile(places.Bin + "Vislamp.ini/inside.ini", content);
}

void AsFifo(const TPlaces& places, const std::string&)
{
    mkfifo((places.Bin + "Vislamp.ini").c_str(), 0644);
}

void BehindRelativeLink(const TPlaces& places, const std::string& content)
{
    WriteFile(places.Elsewhere + "target.ini", content);
    fs::create_symlink("../elsewhere/target.ini", places.Bin + "Vislamp.ini");
}

void BehindDanglingLink(const TPlaces& places, const std::string&)
{
    fs::create_symlink(places.Elsewhere + "new.ini", places.Bin + "Vislamp.ini");
}

void BehindLinkLoop(const TPlaces& places, const std::string&)
{
    fs::create_symlink("loop.ini", places.Bin + "Vislamp.ini");
    fs::create_symlink("Vislamp.ini", places.Bin + "loop.ini");
}

void BehindLinkToDirectory(const TPlaces& places, const std::string&)
{
    fs::create_symlink(places.Elsewhere, places.Bin + "Vislamp.ini");
}

// The owner may write the file and its directory but not read the file.
void AsWriteOnlyFile(const TPlaces& places, const std::string& content)
{
    const std::string name = places.Bin + "Vislamp.ini";
    WriteFile(name, content);
    chmod(name.c_str(), 0200);
    chmod(places.Root.c_str(), 0755);
    if (geteuid() == 0
        && (chown(places.Bin.c_str(), NobodyId, NobodyId) != 0 || chown(name.c_str(), NobodyId, NobodyId) != 0))
        throw std::runtime_error("cannot give the directory to nobody");
}

// On a 64 KB disk: the old file, then a filler that takes the rest of the space.
void OnFullDisk(const TPlaces& places, const std::string& content)
{
    WriteFile(places.Bin + "Vislamp.ini", content);
    const int filler = open((places.Bin + "filler").c_str(), O_WRONLY | O_CREAT, 0644);
    const std::string block(4096, 'f');
    while (write(filler, block.data(), block.size()) > 0) {}
    while (write(filler, block.data(), 1) > 0) {}
    close(filler);
}

class HostileFileTest : public FormTest, public ::testing::WithParamInterface<THostileCase> {
protected:
    void SetUp() override
    {
        FPlaces = {Dir.Path(), Dir.File("bin/"), Dir.File("elsewhere/")};
        fs::create_directory(FPlaces.Bin);
        fs::create_directory(FPlaces.Elsewhere);
    }

    // The whole case, in a child process; returns what went wrong, empty when nothing did.
    std::string RunIsolated();
    std::string RunCaseCatching();
    std::string RunCase();
    std::string Isolate(TIsolation isolation);
    std::string OpenAndClose(TValues& values, std::optional<std::string>& error);
    std::string CheckSaved(const TValues& values, const TFileParts& parts,
                           const std::map<std::string, std::string>& before);
    std::string CheckRefused(const std::string& error, const std::map<std::string, std::string>& before);

    TPlaces FPlaces;
};

std::string ReadToEnd(int descriptor)
{
    std::string text;
    char buffer[4096];
    for (ssize_t count; (count = read(descriptor, buffer, sizeof buffer)) > 0;)
        text.append(buffer, std::size_t(count));
    return text;
}

std::string HostileFileTest::RunIsolated()
{
    int channel[2];
    if (pipe(channel) != 0)
        return "no pipe";
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        alarm(CaseTimeLimitSeconds);
        const std::string failure = RunCaseCatching();
        _exit(write(channel[1], failure.data(), failure.size()) == ssize_t(failure.size()) ? 0 : 1);
    }
    close(channel[1]);
    const std::string report = ReadToEnd(channel[0]);
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFSIGNALED(status))
        return "the case died with signal " + std::to_string(WTERMSIG(status))
            + (WTERMSIG(status) == SIGALRM ? " (it hung)" : "");
    // A sanitizer that found a fault ends the child with a code of its own.
    if (WEXITSTATUS(status) != 0)
        return "the case ended with exit code " + std::to_string(WEXITSTATUS(status)) + "; " + report;
    return report;
}

// In the child, an escaping exception would run the rest of the test program a second time.
std::string HostileFileTest::RunCaseCatching()
{
    try {
        return RunCase();
    } catch (const std::exception& exception) {
        return std::string("exception: ") + exception.what();
    }
}

std::string HostileFileTest::RunCase()
{
    const THostileCase& hostile = GetParam();
    if (std::string skip = Isolate(hostile.Isolation); !skip.empty())
        return std::string(SkipMark) + skip;
    const TFileParts parts = hostile.Parts();
    (hostile.Place ? hostile.Place : AsSettingsFile)(FPlaces, parts.Content());
    const std::map<std::string, std::string> before = Snapshot(FPlaces.Root);

    TValues values{};
    std::optional<std::string> error;
    if (std::string failure = OpenAndClose(values, error); !failure.empty())
        return failure;
    if (values != hostile.Expected)
        return "read " + Describe(values) + ", expected " + Describe(hostile.Expected);
    if (hostile.WrittenFile == nullptr)
        return error ? CheckRefused(*error, before) : "the close saved, but it should have been refused";
    return error ? "the close was refused: " + *error : CheckSaved(values, parts, before);
}

// Sets up what the case needs; returns why it cannot run here, empty when it can.
std::string HostileFileTest::Isolate(TIsolation isolation)
{
    if (isolation == TIsolation::SmallDisk) {
        // A mount namespace of the child's own: the small disk goes away with it.
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || mount("tmpfs", FPlaces.Bin.c_str(), "tmpfs", 0, "size=64k") != 0)
            return "cannot mount a small file system here";
    }
    return {};
}

std::string HostileFileTest::OpenAndClose(TValues& values, std::optional<std::string>& error)
{
    // Root reads and writes everything, so the unprivileged case runs the window as nobody.
    const bool dropRoot = GetParam().Isolation == TIsolation::Unprivileged && geteuid() == 0;
    if (dropRoot && (setegid(NobodyId) != 0 || seteuid(NobodyId) != 0))
        return std::string(SkipMark) + "cannot switch to an unprivileged user";
    Form = std::make_unique<TVislampForm>(Host, TestArtwork(), SettingsFileName(FPlaces.Bin));
    Form->FormCreate();
    const TControlState state = Form->ControlState();
    values = {IdleBarTopOnScreen(), state.Color, state.LampCount, state.SpeedLevel};
    // A refused save is told in the question whether to quit without saving, above it.
    if (!Form->FormClose())
        error = Host.Questions.empty() ? "kept open without a word" : Host.Questions.back();
    if (dropRoot && (seteuid(0) != 0 || setegid(0) != 0))
        return "cannot return to root";
    return Form->SettingsFileName() == FPlaces.Bin + "Vislamp.ini" ? "" : "settings file " + Form->SettingsFileName();
}

std::string HostileFileTest::CheckSaved(const TValues& values, const TFileParts& parts,
                                        const std::map<std::string, std::string>& before)
{
    const std::string written = Dir.File(GetParam().WrittenFile);
    const TIniFile saved(written);
    const TValues reread{saved.ReadInteger("Pref", "Pos", -1), saved.ReadInteger("Pref", "Color", -1),
                         saved.ReadInteger("Pref", "Num", -1), saved.ReadInteger("Pref", "Rate", -1)};
    if (reread != values)
        return "saved " + Describe(reread) + " for " + Describe(values);
    const std::string content = ReadFile(written);
    if (!content.starts_with(parts.Before) || !content.ends_with(parts.After))
        return "the save lost content around the Pref section";
    std::map<std::string, std::string> after = Snapshot(FPlaces.Root);
    after.erase(GetParam().WrittenFile);
    std::map<std::string, std::string> expected = before;
    expected.erase(GetParam().WrittenFile);
    return after == expected ? "" : "the save changed, added or removed another file";
}

std::string HostileFileTest::CheckRefused(const std::string& error, const std::map<std::string, std::string>& before)
{
    if (error != FPlaces.Bin + "Vislamp.ini に書き込めません\n\n" + std::string(Text(TText::QuitWithoutSaving)))
        return "refused with \"" + error + "\"";
    return Snapshot(FPlaces.Root) == before ? "" : "the refused close changed a file";
}

TEST_P(HostileFileTest, WindowComesUpAndCloseSavesOrRefusesCleanly)
{
    const std::string failure = RunIsolated();
    if (failure.starts_with(SkipMark))
        GTEST_SKIP() << failure.substr(SkipMark.size());
    EXPECT_EQ(failure, "");
}

const std::string ForeignValues = "Pos=100\nColor=2\nNum=7\nRate=3\n";
constexpr TValues Foreign{100, 2, 7, 3};

TFileParts NoContent()
{
    return {};
}

TFileParts PlainParts()
{
    return {"; kept\n[Other]\nKey=Value\n", ForeignValues, "[Last]\nX=1\n"};
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostileFileTest,
    ::testing::Values(
        THostileCase{"RandomBytes",
                     [] {
                         return TFileParts{RandomLines(1, 4096), ForeignValues, ""};
                     },
                     {},
                     Foreign,
                     "bin/Vislamp.ini"},
        THostileCase{"RandomBytesOnly",
                     [] {
                         return TFileParts{RandomLines(2, 4096), std::nullopt, ""};
                     },
                     {},
                     Defaults,
                     "bin/Vislamp.ini"},
        THostileCase{"FiftyMegabytes",
                     [] {
                         return TFileParts{"[Big]\n" + ManyLines(50 << 20), "Pos=200\n", "[Tail]\nX=1\n"};
                     },
                     {},
                     {200, 1, 38, 6},
                     "bin/Vislamp.ini"},
        THostileCase{"MegabyteLine",
                     [] {
                         return TFileParts{std::string(1 << 20, 'x') + "\n",
                                           "Note=" + std::string(1 << 20, 'n') + "\nRate=0x0A\n", "[Last]\n"};
                     },
                     {},
                     {515, 1, 38, 10},
                     "bin/Vislamp.ini"},
        THostileCase{"NulBytes",
                     [] {
                         using namespace std::string_literals;
                         return TFileParts{"a\0b=c\n\0\0\0\n"s, "Pos=\0 100\nColor=2\0\nNum=6\n"s, "[\0]\n\0"s};
                     },
                     {},
                     {515, 1, 6, 6},
                     "bin/Vislamp.ini"},
        THostileCase{"InvalidUtf8",
                     [] {
                         // Not at the start, where FF FE would be UTF-16's signature.
                         return TFileParts{"\xc3(\xff\xfe\n", "Pos=\xc3\xa9\nColor=0\n", "[\xe8\xa8]\n"};
                     },
                     {},
                     {515, 0, 38, 6},
                     "bin/Vislamp.ini"},
        THostileCase{"ShiftJis",
                     [] {
                         return TFileParts{"[\x90\xdd\x92\xe8]\n\x83\x4c\x81\x5b=1\n", "Num=9\n\x90\x46=\x97\xce\n",
                                           "[\x83\x81\x83\x82]\nx=\x82\xa0\n"};
                     },
                     {},
                     {515, 1, 9, 6},
                     "bin/Vislamp.ini"},
        THostileCase{"DirectoryInItsPlace", PlainParts, AsDirectory, Defaults, nullptr},
        THostileCase{"FifoInItsPlace", NoContent, AsFifo, Defaults, nullptr},
        THostileCase{"LinkToAFileElsewhere", PlainParts, BehindRelativeLink, Foreign, "elsewhere/target.ini"},
        THostileCase{"DanglingLink", NoContent, BehindDanglingLink, Defaults, "elsewhere/new.ini"},
        THostileCase{"LinkLoop", NoContent, BehindLinkLoop, Defaults, nullptr},
        THostileCase{"LinkToADirectory", NoContent, BehindLinkToDirectory, Defaults, nullptr},
        THostileCase{"NoReadPermission", PlainParts, AsWriteOnlyFile, Defaults, nullptr, TIsolation::Unprivileged},
        THostileCase{"FullDisk",
                     [] {
                         return TFileParts{std::string(20000, ';') + "\n", ForeignValues, ""};
                     },
                     OnFullDisk, Foreign, nullptr, TIsolation::SmallDisk}),
    [](const auto& testInfo) { return std::string(testInfo.param.Name); });

} // namespace
