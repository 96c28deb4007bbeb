#pragma once

#include "tests/support/Layout.h"
#include "tests/support/Wait.h"
#include "tests/support/Xvfb.h"

#include <gtest/gtest.h>

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace E2e {

using namespace TestSupport;

inline constexpr const char* WindowsMainWindowCaption = "VislampForm";
inline constexpr std::uint32_t Black = 0x000000;

// One Xvfb and one folder per test. The program is copied into a folder with a Japanese
// name, so every path it meets (its own, its settings file's) is beyond ASCII. It runs
// under Wine in the prefix named by WINEPREFIX, which the test run makes once.
class TWineFixture : public ::testing::Test {
protected:
    TWineFixture();
    ~TWineFixture() override;
    void TearDown() override;

    std::filesystem::path ExeDir() const { return FRoot / "輝点アプリ"; }
    std::filesystem::path SettingsBesideExe() const { return ExeDir() / "Vislamp.ini"; }

    // What the program's environment has beyond what Wine needs, such as a sound server.
    std::vector<std::string>& Environment() { return FEnvironment; }
    // A private folder for the test's own helpers, removed with the rest.
    std::filesystem::path ScratchDir() const { return FRoot / "scratch"; }

    // What runs from here on runs in a copy of the run's prefix whose screen has that DPI (the
    // system's "LogPixels": 144 is 150 %, 192 is 200 %). The copy shares the prefix's files by
    // hard links, beside it, and goes with the test.
    void UsePrefixAtDpi(int dpi);

    // What starts from here on starts as for a user whose desktop has that Unix locale
    // ("de_DE.UTF-8"), from whose name Wine takes the user's languages, and without the
    // --language the tests otherwise ask for.
    void UseDesktopLocale(const std::string& locale);

    pid_t Start(const std::vector<std::string>& arguments = {});
    // Runs another Windows program in the same prefix and display, such as wineboot.
    pid_t StartOther(const std::vector<std::string>& arguments);
    // Starts the program and returns once its window shows its first picture.
    pid_t StartShown(const std::vector<std::string>& arguments = {});
    std::optional<TTopLevel> WaitForWindowTitled(const std::string& title,
                                                 std::chrono::milliseconds timeout = 60s) const;
    // A dialog of the program, once it stands centred on the main window, which covers the
    // screen (Wine may map it before it moves it there).
    std::optional<TTopLevel> WaitForCentredDialog(const std::string& title) const;
    // Exit status, or nothing if it still runs after the timeout.
    std::optional<int> WaitForExit(pid_t pid, std::chrono::milliseconds timeout = 60s);
    bool Running(pid_t pid);

    bool WaitForScreen(TScreenRect area, const std::function<bool(const TScreenImage&)>& condition,
                       std::chrono::milliseconds timeout = 10s) const;
    // The distinct sets of lit lamps seen, in order, until only the last lamp wanted is lit.
    std::vector<std::vector<int>> WatchSweep(const Layout::TLampRow& row, int lastLamp,
                                             const std::function<void(const TScreenImage&)>& inspect = {}) const;
    // Clicks a point given in the client coordinates of a dialog of the given client size.
    void ClickInDialog(const TTopLevel& dialog, int clientWidth, int clientHeight, int x, int y) const;
    // Wine without a window manager gives the keyboard back to the main window after a dialog
    // only when it is clicked: a click where nothing reacts, until the window holds the focus.
    bool GiveKeyboardToMainWindow() const;
    // Waits until the window has the keyboard, so that keys typed next reach it.
    bool WaitForKeyboard(const TTopLevel& window) const;
    // Answers yes in the box titled Vislamp once it has the keyboard: Tab from its default answer,
    // no, to the other one, and Space presses it. False when no box came or it never had the keyboard.
    bool AnswerYesInTheBox();

    TXvfb FXvfb;

private:
    std::filesystem::path FRoot;
    std::filesystem::path FPrefix;
    bool FOwnPrefix = false;
    std::vector<std::string> FEnvironment;
    std::vector<std::string> FLocale{"LANG=C.UTF-8"};
    bool FDesktopLanguage = false;
    std::map<pid_t, std::optional<int>> FProcesses;
    int FStarted = 0;
};

} // namespace E2e
