// The settings file refused on POSIX systems, where only a user other than root is refused.
#include "FormFixture.h"


#include <sys/stat.h>
#include <unistd.h>

namespace {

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
            setenv("XDG_CONFIG_HOME", config.c_str(), 1);
            if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
                _exit(2);
            Create();
            Form->ToggleRun();
            if (Form->FormClose())
                _exit(4);
            const bool stopped = !Form->FRunning && Host.Timer == TTimerState::Disabled;
            const bool told = Host.Questions.size() == 1 && Host.Questions[0].starts_with(expected + "\n\n");
            _exit(told && stopped ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
