#pragma once

// The contract between the main window and the platform that shows it. THost is what
// the window asks of its host; TFormEvents is what a host calls on the window. The Qt
// host, the Win32 host and the tests' fake host each keep every rule written here.

#include "lightbar/Artwork.h"
#include "lightbar/LampSettings.h"
#include "lightbar/Session.h"
#include "toolkit/Bitmap.h"
#include "toolkit/Geometry.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The period of the window's timer. The sweep counts ticks of exactly this length, so
// every host delivers TMmainTimer this often while the timer is enabled.
inline constexpr int TickMilliseconds = 10;

enum class TCursorOverride { None = 0, OpenHand = 1, ClosedHand = 2 };
enum class TStayOnTop { Off, On };
enum class TTimerState { Disabled, Enabled };

enum class TCueSide { Left, Right };

struct TCue {
    TCueSide Side;
    TTone Tone;
};

struct TComingCue {
    TCue Cue;
    int Ticks; // TMmainTimer calls from now until the one that brings it, that one included
};

enum class TMouseButton { Left, Right, Middle };
// The keys the window acts on, by the key's identity (the letter's key), not by the
// character the keyboard layout makes of it.
enum class TKey { Up, Down, O, Q, R, S, V, Other };

struct TShiftState {
    bool Shift = false;
    bool Ctrl = false;
    bool Alt = false;
};

// Everything the main window needs from the platform.
class THost {
public:
    virtual ~THost() = default;

    // The primary screen, which the window covers exactly, in logical pixels. Every coordinate
    // of this contract is in logical pixels (the layout's, the pointer's, the settings file's),
    // except the pixels of Screen() and the changes taken from it, which are device pixels.
    virtual TSize ScreenSize() const = 0;
    // Device pixels per logical pixel on that screen (its device pixel ratio: 2 on a "200 %"
    // screen, 1.25, 1.5 or 1.75 on fractional ones). Read in FormCreate: the screen surface is
    // then ScreenSize() times this, each side rounded to the nearest pixel (TScale's rule). A
    // host that draws 1:1 whatever the screen says keeps the default.
    virtual double ScreenScale() const { return 1.0; }
    // The window's pictures drawn for that scale (TArtwork's rule); asked in FormCreate when the
    // artwork the window was made with is for another scale. The default has none.
    virtual TArtwork ArtworkAt(double scale) { return EmptyArtworkAt(TScale(scale)); }
    // Memory for the screen surface's size.Width x size.Height device pixels, where the host shows
    // pixels straight from memory it shares with the display, so that no other copy of the
    // surface is kept; empty, and the window keeps its own, where it does not. Asked for
    // whenever the surface is sized; the memory stays valid until the next call or the
    // host's end, and the host reads it only to present what the window says it changed.
    virtual std::span<std::uint32_t> ScreenPixels(TSize size)
    {
        (void)size;
        return {};
    }
    // In client coordinates, as it is now (not taken from the event being handled). When the
    // pointer is not over the window (another monitor, a window above it) the answer is a point
    // that no rectangle of the window contains, such as (-1, -1), as if it had left the screen.
    // A host may keep it from the window's own pointer events (every move, enter and leave,
    // press and release) instead of asking the system at each call, as long as it takes the
    // position from the system again where no event tells it: at the start and after a modal
    // dialog.
    virtual TPoint PointerPosition() const = 0;

    // Enabling a timer that runs must not restart its period.
    virtual void SetTimer(TTimerState state) = 0;
    // Asks for one FormPaint call soon, outside the call being handled; several requests
    // before it runs make one call.
    virtual void RequestRepaint() = 0;
    // Application-wide: it applies whatever is under the pointer until set back to None.
    virtual void SetCursorOverride(TCursorOverride cursor) = 0;
    // Switched without re-creating or hiding the window.
    virtual void SetStayOnTop(TStayOnTop stayOnTop) = 0;

    // Modal; true when the user confirmed with OK, having edited settings in place. Timer
    // ticks and repaints keep reaching the window while the dialog runs.
    virtual bool RunSettingsDialog(TLampSettings& settings) = 0;
    virtual void RunVersionDialog() = 0;
    // Modal, titled "Vislamp": a UTF-8 question answered yes or no; true for yes. No is the
    // default answer (Enter), and what ending the box any other way gives.
    virtual bool AskYesNo(const std::string& question) = 0;
    // Closes the window the normal way, which calls FormClose; not before the call that
    // asked for it has returned.
    virtual void CloseWindow() = 0;

    // UTF-8 captions in the default UI font at 8 points, unsmoothed, transparent background:
    // only the glyphs' pixels change. Sizes and topLeft are logical; target is one of the
    // window's bitmaps, in device pixels at ScreenScale(), and the glyphs are drawn at that
    // resolution (the font at 8 points times the scale), not enlarged from 1x.
    virtual TSize MeasureText(const std::string& text) = 0;
    virtual void DrawText(TBitmap& target, TPoint topLeft, const std::string& text, TColor color) = 0;

    // Sound, asked for only when the session has it switched on. The window is created: open
    // the device without waiting, so that it has settled before the first sweep.
    virtual void OpenCues() {}
    // The sweep starts: get ready without waiting (the first cue comes a step later at the soonest).
    virtual void PrepareCues() {}
    // The step just drawn lit an end
    // lamp: play the tone wholly in that ear, timed to be heard when this step's pixels reach the
    // screen. A host without sound, or without a device, plays nothing and says nothing.
    virtual void PlayCue(TCueSide side, const TTone& tone) { (void)side, (void)tone; }
    // The sweep stopped: silence any cue still sounding or waiting.
    virtual void StopCues() {}
};

// What a host calls on the main window. Every call may throw TException: the host shows
// the message in its error box titled "Vislamp" and goes on with its event loop. After
// every call, whether it threw or not, the host takes the screen changes and presents them.
class TFormEvents {
public:
    virtual ~TFormEvents() = default;

    // Once, before the window is first shown; sizes the screen surface to ScreenSize().
    virtual void FormCreate() = 0;
    // When the window is asked to close; true when it may. Settings that cannot be written
    // keep it open (false), unless the user chose to quit without them (AskYesNo); a later
    // close tries again. A throw keeps it open too.
    virtual bool FormClose() = 0;
    // For each RequestRepaint (coalesced); also what an exposed area is drawn from, through
    // Screen(), never by calling this.
    virtual void FormPaint() = 0;
    // Every TickMilliseconds while the timer is enabled. A host may instead sleep until the
    // tick that TicksUntilWork names and deliver the ticks before it together with it, late:
    // they change nothing but a count. Then it also delivers the ticks already due before it
    // calls anything else on the window, and asks TicksUntilWork again after every call, so
    // that the window sees the same ticks, in the same order among the other calls, as under
    // a host that wakes every period. The period counts from when the timer was enabled
    // (TTickSchedule keeps it).
    virtual void TMmainTimer() = 0;
    // How many TMmainTimer calls from now, the next included, until the first that can
    // change Screen() or ask anything of the host; at least 1, which is every tick.
    virtual int TicksUntilWork() const { return 1; }
    // With sound on and the sweep running, the next cue and the tick that brings it, as things
    // stand (a new speed or layout, or a stop, changes it); nothing otherwise. For a host whose
    // sound needs more warning than PlayCue gives: asked, like TicksUntilWork, after every
    // call, it names a tone that can be made ready for the moment that tick is due. PlayCue
    // still comes with the step.
    virtual std::optional<TComingCue> NextCue() const { return std::nullopt; }
    // For a left release that follows a left press on the window, before its FormMouseUp.
    // The second press of a double click is a press without a click of its own.
    virtual void FormClick() = 0;
    virtual void FormMouseDown(TMouseButton button, TShiftState shift, int x, int y) = 0;
    virtual void FormMouseMove(TShiftState shift, int x, int y) = 0;
    // Every release of a button pressed on the window, also when it comes after a click.
    virtual void FormMouseUp(TMouseButton button, TShiftState shift, int x, int y) = 0;
    // Modifier keys pressed on their own are never sent: only the key they modify.
    virtual void FormKeyDown(TKey key, TShiftState shift) = 0;
    // The pointer left the window (onto another monitor, or a window above it); PointerPosition()
    // already answers a point no rectangle of the window contains. A modal dialog or error box
    // of the host's own that opens over the window is no leave (the window still shows what it
    // did behind it); once the last one has closed, the host sends this if the pointer is off
    // the window then.
    virtual void FormMouseLeave() {}
    // The primary screen changed, or its size or position did: the window already covers the
    // new one, and ScreenSize() and ScreenScale() answer for it. Never while a host's modal dialog or error box
    // runs (the host waits until the last one has closed). Afterwards Screen() may have other
    // pixels of another size.
    virtual void FormScreenChanged() {}

    // What stands on the screen, in device pixels (ScreenSize() at ScreenScale()); a host shows
    // them one to one. Its pixels keep their address and size from FormCreate on, until a
    // FormScreenChanged: a host wraps them once, and again after each of those.
    virtual const TBitmap& Screen() const = 0;
    // Replaces changes with the rectangles of Screen() changed since the last take, in its
    // device pixels. Taking into the same vector each time keeps its capacity, so a tick
    // allocates nothing.
    virtual void TakeScreenChanges(std::vector<TRect>& changes) = 0;
};
