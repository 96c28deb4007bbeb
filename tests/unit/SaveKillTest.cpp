// A save killed at any moment: a child saves two complete sets of values in turn, without
// pause, and is killed with SIGKILL after a random delay, a thousand times. The file must hold
// one set or the other, byte for byte, after every kill, and the temporary files that killed
// saves leave behind must not pile up.
#include "FormFixture.h"

#include "toolkit/IniFile.h"

#include <algorithm>
#include <chrono>
#include <random>
#include <thread>
#include <tuple>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr int KillCount = 1000;
constexpr int MaxDelayMicroseconds = 1000;

const std::string OldContent =
    "; notes\n[Other]\nKey=Value\n\n[Pref]\nPos=100\nColor=0\nNum=5\nRate=1\n\n[Last]\nX=1\n";
const std::string NewContent =
    "; notes\n[Other]\nKey=Value\n\n[Pref]\nPos=900\nColor=2\nNum=38\nRate=10\n\n[Last]\nX=1\n";

// Writes the set the file does not hold now, for ever.
[[noreturn]] void SaveInTurns(const std::string& fileName, int readyChannel)
{
    try {
        for (bool first = true;; first = false) {
            TIniFile ini(fileName);
            const bool holdsOld = ini.ReadInteger("Pref", "Pos", 0) == 100;
            for (const auto& [key, oldValue, newValue] :
                 {std::tuple{"Pos", 100, 900}, {"Color", 0, 2}, {"Num", 5, 38}, {"Rate", 1, 10}})
                ini.WriteInteger("Pref", key, holdsOld ? newValue : oldValue);
            if (first && write(readyChannel, "r", 1) != 1)
                _exit(2);
            ini.UpdateFile();
        }
    } catch (...) {
        _exit(3);
    }
}

std::vector<std::string> TemporaryFiles(const std::string& directory)
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(directory))
        if (entry.path().filename() != "Vislamp.ini")
            names.push_back(entry.path().filename().string());
    return names;
}

class SaveKillTest : public ::testing::Test {
protected:
    // Starts a saver, lets it run for the delay once it has begun, and kills it; false when it
    // ended on its own.
    bool KillSaverAfter(std::chrono::microseconds delay);

    TTempDir Dir;
    std::string FileName = Dir.File("Vislamp.ini");
};

bool SaveKillTest::KillSaverAfter(std::chrono::microseconds delay)
{
    int channel[2];
    if (pipe(channel) != 0)
        return false;
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        SaveInTurns(FileName, channel[1]);
    }
    close(channel[1]);
    char ready = 0;
    const bool started = read(channel[0], &ready, 1) == 1;
    close(channel[0]);
    // Not a wait for anything: the delay is where the kill lands.
    std::this_thread::sleep_for(delay);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    return started && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

TEST_F(SaveKillTest, FileIsAlwaysWhollyOldOrWhollyNewAndTemporariesDoNotPileUp)
{
    Dir.Write("Vislamp.ini", OldContent);
    std::mt19937 random(20240601);
    std::uniform_int_distribution<int> delay(1, MaxDelayMicroseconds);
    int oldSeen = 0;
    int newSeen = 0;
    int killedMidSave = 0;
    for (int kill = 0; kill < KillCount; ++kill) {
        ASSERT_TRUE(KillSaverAfter(std::chrono::microseconds(delay(random)))) << "kill " << kill;
        const std::string content = Dir.Read("Vislamp.ini");
        ASSERT_TRUE(content == OldContent || content == NewContent) << "kill " << kill << " left:\n" << content;
        (content == OldContent ? oldSeen : newSeen)++;
        const std::vector<std::string> temporaries = TemporaryFiles(Dir.Path());
        // A kill between creating the temporary file and renaming it leaves that one file.
        ASSERT_LE(temporaries.size(), 1u) << "kill " << kill << ": " << testing::PrintToString(temporaries);
        killedMidSave += !temporaries.empty();
    }
    // Otherwise the kills did not land where they should.
    EXPECT_GT(oldSeen, 0);
    EXPECT_GT(newSeen, 0);
    EXPECT_GT(killedMidSave, 0);
    RecordProperty("KilledMidSave", killedMidSave);
}

// Only files of the save's own temporary name that no live save holds go.
TEST_F(SaveKillTest, NextSaveRemovesOnlyAbandonedTemporariesOfItsOwnName)
{
    Dir.Write("Vislamp.ini", OldContent);
    const std::vector<std::string> kept{".Vislamp.ini.Live01", ".Vislamp.ini.Seven01", ".Vislamp.ini.ab-12c",
                                        ".Other.ini.Ab12Cd",   "Vislamp.ini.Ab12Cd",   ".Vislamp.ini.Dir123",
                                        ".Vislamp.ini.Lnk123"};
    for (const std::string& name : kept)
        Dir.Write(name, "kept");
    fs::remove(Dir.File(".Vislamp.ini.Dir123"));
    fs::create_directory(Dir.File(".Vislamp.ini.Dir123"));
    fs::remove(Dir.File(".Vislamp.ini.Lnk123"));
    fs::create_symlink(".Other.ini.Ab12Cd", Dir.File(".Vislamp.ini.Lnk123"));
    Dir.Write(".Vislamp.ini.Ab12Cd", "abandoned");
    // A save still at work holds its file locked.
    const int live = open(Dir.File(".Vislamp.ini.Live01").c_str(), O_RDONLY);
    ASSERT_EQ(flock(live, LOCK_EX), 0);

    TIniFile ini(FileName);
    ini.WriteInteger("Pref", "Pos", 900);
    ini.UpdateFile();
    close(live);

    std::vector<std::string> left = TemporaryFiles(Dir.Path());
    std::sort(left.begin(), left.end());
    std::vector<std::string> expected = kept;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(left, expected);
}

} // namespace
