/*
 * Runs a copy of a program inside a temporary directory of its own, so that its settings, home and
 * log stay apart from the user's. The constructor builds the directory tree, the command and the
 * environment once; Start then writes the settings and launches, as often as wanted, and the
 * destructor stops the program and deletes the tree.
 */
#include "ProgramRun.h"

#include "tests/support/ChildProcess.h"
#include "tests/support/TextFile.h"

#include <cstdlib>
#include <stdexcept>

namespace fs = std::filesystem;

namespace Bench {

fs::path MakePrivateDirectory(const std::string& prefix)
{
    // mkdtemp replaces the six X's in this buffer and creates the directory with access for its
    // owner alone.
    std::string pattern = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    return pattern;
}

TProgramRun::TProgramRun(std::vector<std::string> command, const TestSupport::TXvfb& display,
                         std::vector<std::string> environment)
    : FCommand(std::move(command)), FEnvironment(std::move(environment)), FRoot(MakePrivateDirectory("vislamp-avsync"))
{
    if (FCommand.empty())
        throw std::invalid_argument("no program to run");
    const fs::path original = FCommand.back();
    if (!fs::is_regular_file(original))
        throw std::invalid_argument("the program's file is not there: " + original.string());
    for (const char* directory : {"app", "home/config", "runtime"})
        fs::create_directories(FRoot / directory);
    fs::permissions(FRoot / "runtime", fs::perms::owner_all);
    FProgram = FRoot / "app" / original.filename();
    fs::copy_file(original, FProgram);
    // From here on the command runs the copy, whose folder is where Start puts the settings file.
    FCommand.back() = FProgram.string();
    FEnvironment.insert(FEnvironment.end(),
                        {"PATH=/usr/local/bin:/usr/bin:/bin", "LANG=C.UTF-8", "DISPLAY=" + display.DisplayName(),
                         "QT_QPA_PLATFORM=xcb", "HOME=" + (FRoot / "home").string(),
                         "XDG_CONFIG_HOME=" + (FRoot / "home" / "config").string(),
                         "XDG_RUNTIME_DIR=" + (FRoot / "runtime").string()});
    for (const char* name : {"WINEPREFIX", "WINEDEBUG"}) {
        if (const char* value = std::getenv(name))
            FEnvironment.push_back(std::string(name) + "=" + value);
    }
}

TProgramRun::~TProgramRun()
{
    // The program must be gone first, or it could still write into the tree while it is being
    // removed.
    Stop();
    std::error_code ignored;
    fs::remove_all(FRoot, ignored);
}

pid_t TProgramRun::Start(const std::string& settings, const std::vector<std::string>& arguments)
{
    Stop();
    WriteTextFile(FProgram.parent_path() / "Vislamp.ini", settings);
    std::vector<std::string> words = FCommand;
    words.insert(words.end(), arguments.begin(), arguments.end());
    FPid = TestSupport::SpawnChild({words, FEnvironment, (FRoot / "program.log").string()});
    return FPid;
}

void TProgramRun::Stop()
{
    // The guard matters: kill with pid -1 would signal every process the user may signal.
    if (FPid > 0)
        TestSupport::StopChild(FPid);
    FPid = -1;
}

} // namespace Bench
