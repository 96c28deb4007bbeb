#pragma once

#include "tests/support/ScreenImage.h"

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Xlib's macros (None, True, Status ...) clash with GoogleTest, so only the .cpp files see it.
struct _XDisplay;

namespace TestSupport {

// A top-level window as the X server sees it.
struct TTopLevel {
    unsigned long Id = 0; // X window id
    std::string Title;
    std::string Class;      // WM_CLASS's class part, which a desktop entry's StartupWMClass names
    bool Transient = false; // WM_TRANSIENT_FOR set: a dialog or a message box, not a main window
    TScreenRect Geometry;
    bool Viewable = false;
    pid_t Pid = 0; // from _NET_WM_PID, 0 when the window does not say
    std::string Instance; // the first name of WM_CLASS, empty when the window has none
};

enum class TButton : unsigned { Left = 1, Middle = 2, Right = 3 };
enum class TModifier { Plain, Control, Shift, Alt };

// A private Xvfb server with one open connection, plus what a test needs to see
// the screen and to act on it as a person would: pointer, buttons and keys through XTest.
// The root window is white, so that black on the screen is the program's doing.
class TXvfb {
public:
    explicit TXvfb(TScreenSize size = {});
    ~TXvfb();
    TXvfb(const TXvfb&) = delete;
    TXvfb& operator=(const TXvfb&) = delete;

    std::string DisplayName() const;
    TScreenSize Size() const { return FSize; }
    pid_t ServerPid() const { return FServerPid; }
    _XDisplay* Connection() const { return FDisplay; }

    // Windows (XScreen.cpp). Only direct children of the root: there is no window manager.
    // In stacking order, bottom first, as XQueryTree reports them.
    std::vector<TTopLevel> TopLevels() const;
    std::optional<TTopLevel> WaitForTopLevel(const std::function<bool(const TTopLevel&)>& match,
                                             std::chrono::milliseconds timeout) const;
    // The top-level window that holds the keyboard focus, 0 for none or the root.
    unsigned long FocusedTopLevel() const;
    // The applications' windows under a window manager, which puts each in a frame of its own:
    // every window that carries WM_STATE, bottom first, geometry in root coordinates (and
    // Viewable only when its frame is mapped too). Without a manager, the same as TopLevels().
    std::vector<TTopLevel> ClientWindows() const;
    std::optional<TTopLevel> WaitForClientWindow(const std::function<bool(const TTopLevel&)>& match,
                                                 std::chrono::milliseconds timeout) const;

    // Screen contents (XScreen.cpp).
    TScreenImage Grab(TScreenRect area) const;
    std::uint32_t PixelAt(int x, int y) const;
    TScreenImage Row(int y, int left, int right) const;
    TScreenImage Column(int x, int top, int bottom) const;

    // Input (XInput.cpp). Every call is flushed to the server before it returns.
    void MovePointer(int x, int y) const;
    // A hand's movement rather than a jump: small steps along the line, ending exactly at the target.
    void GlidePointer(int fromX, int fromY, int toX, int toY) const;
    void PressButton(TButton button) const;
    void ReleaseButton(TButton button) const;
    void Click(TButton button) const;
    void PressKey(unsigned long keySym, TModifier modifier = TModifier::Plain) const;
    void ReleaseKey(unsigned long keySym, TModifier modifier = TModifier::Plain) const;
    void TypeKey(unsigned long keySym, TModifier modifier = TModifier::Plain) const;
    // The clipboard's text as its owner gives it (UTF-8), asked for with a bounded wait;
    // nothing when no client owns the clipboard or none answered.
    std::optional<std::string> ClipboardText(std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;

private:
    void StartServer();
    void StopServer();

    TScreenSize FSize;
    pid_t FServerPid = -1;
    int FDisplayNumber = -1;
    _XDisplay* FDisplay = nullptr;
};

} // namespace TestSupport
