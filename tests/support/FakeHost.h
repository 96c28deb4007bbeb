#pragma once

#include "lightbar/Host.h"

#include <functional>
#include <string>
#include <vector>

// The one platform the tests, the benchmarks and the fuzzer give the main window: a scripted
// pointer, a timer driven by hand and every request recorded. Nothing here waits or draws
// on a real screen, so the window's whole behaviour runs without a display.
class TFakeHost : public THost {
public:
    TSize Screen{1920, 1080};
    double Scale = 1.0;
    TPoint Pointer{960, 300};
    TTimerState Timer = TTimerState::Disabled;
    int RepaintRequests = 0;
    TCursorOverride Cursor = TCursorOverride::None;
    std::vector<TStayOnTop> StayOnTopChanges;
    std::function<bool(TLampSettings&)> SettingsDialog = [](TLampSettings&) { return false; };
    std::function<void()> VersionDialog = [] {};
    int CloseRequests = 0;
    // Every yes/no question asked, and the answer each gets: no, the default, unless set.
    std::vector<std::string> Questions;
    bool Answer = false;
    int CueOpens = 0;
    std::vector<TCueSide> Cues;
    int CueStops = 0;
    // Memory lent for the screen surface, as a host that shares it with the display does.
    bool LendsScreenPixels = false;
    std::vector<std::uint32_t> LentScreenPixels;

    // Each character of a caption is a solid 6x12 box (logical pixels) in its colour, so tests
    // can see where and in which colour a caption landed.
    static constexpr int GlyphWidth = 6;
    static constexpr int GlyphHeight = 12;

    TSize ScreenSize() const override { return Screen; }
    std::span<std::uint32_t> ScreenPixels(TSize size) override;
    double ScreenScale() const override { return Scale; }
    // The generator's own pictures at that scale.
    TArtwork ArtworkAt(double scale) override;
    TPoint PointerPosition() const override { return Pointer; }
    void SetTimer(TTimerState state) override { Timer = state; }
    void RequestRepaint() override { ++RepaintRequests; }
    void SetCursorOverride(TCursorOverride cursor) override { Cursor = cursor; }
    void SetStayOnTop(TStayOnTop stayOnTop) override { StayOnTopChanges.push_back(stayOnTop); }
    bool RunSettingsDialog(TLampSettings& settings) override { return SettingsDialog(settings); }
    void RunVersionDialog() override { VersionDialog(); }
    void CloseWindow() override { ++CloseRequests; }
    bool AskYesNo(const std::string& question) override
    {
        Questions.push_back(question);
        return Answer;
    }
    void OpenCues() override { ++CueOpens; }
    void PlayCue(TCueSide side, const TTone&) override { Cues.push_back(side); }
    void StopCues() override { ++CueStops; }

    TSize MeasureText(const std::string& text) override;
    void DrawText(TBitmap& target, TPoint topLeft, const std::string& text, TColor color) override;
};
