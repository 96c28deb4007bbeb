#pragma once

#include "lightbar/LampSettings.h"
#include "toolkit/Bitmap.h"
#include "toolkit/Geometry.h"

#include <string>

enum class TCursorOverride { None = 0, OpenHand = 1, ClosedHand = 2 };
enum class TStayOnTop { Off, On };
enum class TTimerState { Disabled, Enabled };

// Everything the main window needs from the platform. The Qt host implements it;
// tests drive the window through a fake.
class THost {
public:
    virtual ~THost() = default;

    virtual TSize ScreenSize() const = 0;
    // In client coordinates, read when asked (not taken from the event being handled).
    virtual TPoint PointerPosition() const = 0;

    virtual void SetTimer(TTimerState state) = 0;
    // Asks for one FormPaint call soon; several requests before it runs make one call.
    virtual void RequestRepaint() = 0;
    virtual void SetCursorOverride(TCursorOverride cursor) = 0;
    virtual void SetStayOnTop(TStayOnTop stayOnTop) = 0;

    // Modal; true when the user confirmed with OK, having edited settings in place.
    virtual bool RunSettingsDialog(TLampSettings& settings) = 0;
    virtual void RunVersionDialog() = 0;
    // Closes the window the normal way, which calls FormClose.
    virtual void CloseWindow() = 0;

    // UTF-8 captions in the default UI font at 8 points, transparent background.
    virtual TSize MeasureText(const std::string& text) = 0;
    virtual void DrawText(TBitmap& target, TPoint topLeft, const std::string& text, TColor color) = 0;
};
