#pragma once

#include "tests/support/Xvfb.h"

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace Bench {

// A new directory only this user can enter, under the system's temporary directory.
std::filesystem::path MakePrivateDirectory(const std::string& prefix);

// The program started by a command of any shape, such as the built vislamp or `wine
// vislamp.exe`: the command's last word is the program's file, copied into a private folder
// with a Vislamp.ini beside it; the words before it run as given. HOME, XDG_CONFIG_HOME and the
// runtime directory are private too; WINEPREFIX and WINEDEBUG pass through when set.
class TProgramRun {
public:
    TProgramRun(std::vector<std::string> command, const TestSupport::TXvfb& display,
                std::vector<std::string> environment);
    ~TProgramRun();
    TProgramRun(const TProgramRun&) = delete;
    TProgramRun& operator=(const TProgramRun&) = delete;

    // Writes the settings file and starts the program with these arguments; one at a time.
    pid_t Start(const std::string& settings, const std::vector<std::string>& arguments);
    void Stop();
    pid_t Pid() const { return FPid; }

private:
    std::vector<std::string> FCommand;
    std::vector<std::string> FEnvironment;
    std::filesystem::path FRoot;
    std::filesystem::path FProgram;
    pid_t FPid = -1;
};

} // namespace Bench
