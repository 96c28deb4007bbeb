// The settings file refused on POSIX systems, where only a user other than root is refused.
#include "FormFixture.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {

// In a death test's child: the configuration directory given, and user nobody for root,
// who would pass every permission check.
void BecomeNobodyWithConfigIn(const std::string& config)
{
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
        _exit(2);
}

// Root writes anywhere, so the refusal is shown by a child that runs as nobody, with
// neither the executable's directory nor the configuration directory writable.
TEST_F(FormTest, RefusedWriteNamesTheFileAndStopsTheSweep)
{
    const std::string config = Dir.File("config");
    ASSERT_EQ(mkdir(config.c_str(), 0755), 0);
    ASSERT_EQ(mkdir((config + "/Vislamp").c_str(), 0755), 0);
    ASSERT_EQ(chmod(Dir.Path().c_str(), 0755), 0);
    const std::string expected = config + "/Vislamp/Vislamp.ini に書き込めません";

    EXPECT_EXIT(
        {
            BecomeNobodyWithConfigIn(config);
            Create();
            Form->ToggleRun();
            if (Form->FormClose())
                _exit(4);
            const bool stopped = !Running() && Host.Timer == TTimerState::Disabled;
            const bool told = Host.Questions.size() == 1 && Host.Questions[0].starts_with(expected + "\n\n");
            _exit(told && stopped ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
}

// A copy run from a folder its user cannot write (a stick, a share) shows the settings that came
// with it, and its close keeps them in the per-user file, leaving the shipped one as it was.
TEST_F(FormTest, AReadOnlyExecutableFolderGivesItsSettingsToTheUsersFile)
{
    const std::string shipped = "; for the whole class\r\n[Pref]\r\nPos=100\r\nNum=10\r\n";
    Dir.Write("Vislamp.ini", shipped);
    const std::string config = Dir.File("config");
    ASSERT_EQ(mkdir(config.c_str(), 0700), 0);
    ASSERT_EQ(chmod(config.c_str(), 0777), 0);
    ASSERT_EQ(chmod(Dir.Path().c_str(), 0555), 0);
    const std::string perUser = config + "/Vislamp/Vislamp.ini";

    EXPECT_EXIT(
        {
            BecomeNobodyWithConfigIn(config);
            Create();
            if (Form->SettingsFileName() != perUser || IdleBarTopOnScreen() != 100
                || Form->ControlState().LampCount != 10)
                _exit(3);
            Form->FormKeyDown(TKey::Up, {});
            Form->FormClose();
            _exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    chmod(Dir.Path().c_str(), 0755);
    EXPECT_EQ(Dir.Read("Vislamp.ini"), shipped);
    EXPECT_EQ(Dir.Read("config/Vislamp/Vislamp.ini"),
              "; for the whole class\r\n[Pref]\r\nPos=100\r\nNum=10\r\nColor=1\r\nRate=7\r\n");
}

} // namespace
