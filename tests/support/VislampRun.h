#pragma once

#include "tests/support/Xvfb.h"

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace TestSupport {

inline constexpr const char* MainWindowCaption = "Vislamp";
inline constexpr const char* MainWindowClass = "Vislamp";
inline constexpr const char* ErrorBoxTitle = "Vislamp";
inline constexpr const char* SettingsFileName = "Vislamp.ini";

// Nobody is for the cases where the program must meet a directory it cannot
// write: as root it would write anyway.
enum class TRunAs { Invoker, Nobody };

// The program this build made.
std::filesystem::path BuiltProgram();

// A private world for the program: a temporary directory with its own copy of the
// executable (whose directory is where it keeps its settings file), its own runtime
// directory (where its single-instance lock lives), HOME and XDG_CONFIG_HOME.
// Every process started here shares that world, so a second start meets the first.
// At the end whatever still runs is killed and the directory removed.
class TVislampRun {
public:
    explicit TVislampRun(const TXvfb& xvfb, TRunAs runAs = TRunAs::Invoker,
                         const std::filesystem::path& program = BuiltProgram());
    ~TVislampRun();
    TVislampRun(const TVislampRun&) = delete;
    TVislampRun& operator=(const TVislampRun&) = delete;

    std::filesystem::path ExeDir() const { return FRoot / "app"; }
    std::filesystem::path SettingsBesideExe() const { return ExeDir() / SettingsFileName; }
    std::filesystem::path ConfigHome() const { return FRoot / "home" / "config"; }
    std::filesystem::path SettingsInConfigHome() const { return ConfigHome() / "Vislamp" / SettingsFileName; }
    std::filesystem::path RuntimeDir() const { return FRoot / "runtime"; }
    // What the program keeps in the runtime directory (its lock file, its socket), found by type
    // so that a test need not know their names.
    std::vector<std::filesystem::path> RuntimeEntries(std::filesystem::file_type type) const;

    // Starts the program with these arguments. Its own environment goes without the variables
    // named in Unset(), and the Environment() entries are added to it.
    pid_t Start(const std::vector<std::string>& arguments = {});
    std::vector<std::string>& Environment() { return FEnvironment; }
    std::vector<std::string>& Unset() { return FUnset; }
    // The viewable main window of that process (Qt's hidden 1x1 helpers do not count).
    std::optional<TTopLevel> WaitForMainWindow(pid_t pid,
                                               std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    // A viewable dialog or message box of that process (transient for a window) with exactly this title.
    std::optional<TTopLevel> WaitForWindowTitled(pid_t pid, const std::string& title,
                                                 std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

    void Signal(pid_t pid, int signal) const;
    bool Running(pid_t pid);
    // Exit status (128 + signal number when a signal ended it), or nothing if it still runs.
    std::optional<int> WaitForExit(pid_t pid, std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // SIGTERM, and SIGKILL when the process has not ended within the bound.
    void Stop(pid_t pid, std::chrono::milliseconds bound = std::chrono::seconds(5));

    // What the processes printed, for the report of a failed test.
    std::string Logs() const;

private:
    void PrepareDirectories(const std::filesystem::path& program);
    void Reap(pid_t pid);
    void Kill(pid_t pid);

    const TXvfb& FXvfb;
    TRunAs FRunAs;
    std::filesystem::path FRoot;
    std::map<pid_t, std::optional<int>> FProcesses; // exit status once reaped
    int FStarted = 0;
    std::vector<std::string> FEnvironment;
    std::vector<std::string> FUnset;
};

} // namespace TestSupport
