#pragma once

#include "lightbar/VislampForm.h"
#include "tools/artgen/Artwork.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

// A platform for the main window with a scripted pointer, a hand-driven timer and
// every request recorded.
class TFakeHost : public THost {
public:
    TSize Screen{1920, 1080};
    TPoint Pointer{960, 300};
    TTimerState Timer = TTimerState::Disabled;
    int RepaintRequests = 0;
    TCursorOverride Cursor = TCursorOverride::None;
    std::vector<TStayOnTop> StayOnTopChanges;
    std::function<bool(TLampSettings&)> SettingsDialog = [](TLampSettings&) { return false; };
    std::function<void()> VersionDialog = [] {};
    int CloseRequests = 0;

    // Each character of a caption is a solid 6x12 box in its colour, so tests can see
    // where and in which colour a caption landed.
    static constexpr int GlyphWidth = 6;
    static constexpr int GlyphHeight = 12;

    TSize ScreenSize() const override { return Screen; }
    TPoint PointerPosition() const override { return Pointer; }
    void SetTimer(TTimerState state) override { Timer = state; }
    void RequestRepaint() override { ++RepaintRequests; }
    void SetCursorOverride(TCursorOverride cursor) override { Cursor = cursor; }
    void SetStayOnTop(TStayOnTop stayOnTop) override { StayOnTopChanges.push_back(stayOnTop); }
    bool RunSettingsDialog(TLampSettings& settings) override { return SettingsDialog(settings); }
    void RunVersionDialog() override { VersionDialog(); }
    void CloseWindow() override { ++CloseRequests; }

    TSize MeasureText(const std::string& text) override;
    void DrawText(TBitmap& target, TPoint topLeft, const std::string& text, TColor color) override;
};

// The same images the program carries, made once per test run.
inline TArtwork MakeTestArtwork()
{
    static const TArtwork artwork = [] {
        TArtwork made;
        for (int i = 0; i < LampImageCount; ++i)
            made.Lamps.Add(MakeLampImage(i));
        for (int i = 0; i < 2; ++i)
            made.Gauge.Add(MakeGaugeSegmentImage(i));
        made.CloseBox.Add(MakeCloseBoxImage());
        return made;
    }();
    return artwork;
}

// A directory of its own per test, removed afterwards.
class TTempDir {
public:
    TTempDir();
    ~TTempDir();
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;

    const std::string& Path() const { return FPath; } // with a trailing '/'
    std::string File(const std::string& name) const { return FPath + name; }
    void Write(const std::string& name, const std::string& content) const;
    std::string Read(const std::string& name) const;

private:
    std::string FPath;
};

// Opens the main window's state to the tests.
class TFormProbe : public TVislampForm {
public:
    using TVislampForm::TVislampForm;
    using TVislampForm::ComputeLampGap;
    using TVislampForm::DrawLamp;
    using TVislampForm::DrawGauge;
    using TVislampForm::DrawMenu;
    using TVislampForm::StartSweep;
    using TVislampForm::StopSweep;
    using TVislampForm::FBackBuffer;
    using TVislampForm::FBarRect;
    using TVislampForm::FBarTop;
    using TVislampForm::FButtonDown;
    using TVislampForm::FButtonRects;
    using TVislampForm::FCloseBoxRect;
    using TVislampForm::FCloseBoxShown;
    using TVislampForm::FCurLamp;
    using TVislampForm::FDraggingBar;
    using TVislampForm::FDrawnHover;
    using TVislampForm::FGaugeRect;
    using TVislampForm::FGaugeSegRects;
    using TVislampForm::FGaugeShown;
    using TVislampForm::FHoverButton;
    using TVislampForm::FLampGap;
    using TVislampForm::FLampSettings;
    using TVislampForm::FMaxLamps;
    using TVislampForm::FMenuRect;
    using TVislampForm::FMenuShown;
    using TVislampForm::FPaintState;
    using TVislampForm::FAboutOpen;
    using TVislampForm::FPrevLamp;
    using TVislampForm::FRowLeft;
    using TVislampForm::FRowSpan;
    using TVislampForm::FRunning;
    using TVislampForm::FSpeedLevel;
    using TVislampForm::FStepPeriod;
    using TVislampForm::LampPosition;

    // The screen changes since the last take, as a host takes them.
    std::vector<TRect> TakeChanges()
    {
        std::vector<TRect> changes;
        TakeScreenChanges(changes);
        return changes;
    }

    // The lamp whose centre is lit in the back buffer, -1 for none, -2 for more than one.
    int LitLamp() const;
    int CountLitLamps() const;
};

// A created main window over a fake host, its settings file in a private directory.
class FormTest : public ::testing::Test {
protected:
    TFakeHost Host;
    TTempDir Dir;
    std::unique_ptr<TFormProbe> Form;

    void Create(TSize screen = {1920, 1080});
    // Delivers timer events until the next step; returns how many it took.
    int TicksToNextStep(int limit = 1000);
    void Tick(int count);
    // Moves the pointer and tells the window, as the host does.
    void MoveTo(int x, int y);
    void Click(int x, int y);
};
