#pragma once

#include "lightbar/Artwork.h"
#include "lightbar/Control.h"
#include "lightbar/Host.h"
#include "lightbar/LampSettings.h"
#include "lightbar/Layout.h"
#include "lightbar/Session.h"
#include "texts/Catalogue.h"
#include "toolkit/Bitmap.h"
#include "toolkit/Canvas.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

enum class TLampState { Unlit = 0, Lit = 1, Dim = 2 };

// What the next repaint copies from the back buffer to the screen.
enum class TPaintState {
    Whole = 0,          // anything else, and what the commands set
    Menu = 1,           // idle, pointer over the menu area
    Bar = 2,            // running, pointer over neither the menu area nor the close box
    MenuAndBar = 3,     // running, pointer over the menu area
    CloseBox = 4,       // idle, pointer over the close box
    CloseBoxAndBar = 5, // running, pointer over the close box
};

// Milliseconds per sweep step, by speed level 1..10; index 0 is never used.
inline constexpr std::array<int, SpeedLevelCount + 1> SpeedPeriods{0, 500, 400, 300, 200, 100, 90, 80, 60, 50, 40};
inline constexpr int DefaultSpeedLevel = 6;
// The sweep counts whole ticks: a period the tick does not divide would silently round.
static_assert(std::ranges::all_of(SpeedPeriods, [](int period) { return period % TickMilliseconds == 0; }),
              "every speed period must be a whole number of ticks");

// The caption a menu button shows; Start/Stop reads Stop while the lamp moves.
std::string MenuCaption(TMenuButton button, bool running);

inline constexpr TColor GaugePanelColor = Rgb(113, 111, 100);
inline constexpr TColor DisabledCaptionColor = Rgb(80, 80, 80);

// +1 or -1; belongs to the process, not to a window, and survives a restart of the sweep.
extern int SweepDirection;

// The full-screen light bar: all of the main window's state and behaviour.
// It draws into its own back buffer and screen surface and reaches the platform
// only through THost, so it runs the same under every host and under a test's fake one.
class TVislampForm : public TFormEvents, public TControl {
public:
    // The application decides where the settings file lives; the window only reads and writes it.
    TVislampForm(THost& host, TArtwork artwork, std::string settingsFileName);
    // The canvases point into the form's own bitmaps.
    TVislampForm(const TVislampForm&) = delete;
    TVislampForm& operator=(const TVislampForm&) = delete;

    // Window events, called by the host (the rules are in Host.h).
    void FormCreate() override;
    // Stops the sweep and writes the settings. When the file cannot be written the user is
    // asked whether to quit without saving; the default answer keeps the window open.
    bool FormClose() override;
    void FormPaint() override;
    void TMmainTimer() override;
    int TicksUntilWork() const override;
    std::optional<TComingCue> NextCue() const override;
    void FormClick() override;
    void FormMouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void FormMouseMove(TShiftState shift, int x, int y) override;
    void FormMouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void FormKeyDown(TKey key, TShiftState shift) override;
    // As a move to a point none of the window's rectangles contains: menu, close box and
    // gauge hidden, no button highlighted.
    void FormMouseLeave() override;
    // Lays the window out again as FormCreate does, the bar's place and the lamp count the user
    // chose fitted to the new size as a start would fit them (and kept for a larger one); a
    // running sweep goes on from the lamp it lit.
    void FormScreenChanged() override;

    // Commands of the menu and the keys.
    void Exit();
    void ToggleRun();
    void ShowSpeedGauge();
    void OpenSettings();
    void ShowAllLamps();
    void OpenVersion();

    // The control model (Control.h; MainControl.cpp).
    TControlState ControlState() const override;
    bool StartSet() override;
    bool StopSet() override;
    bool ChangeSpeed(int level) override;
    bool ChangeColor(int color) override;
    bool ChangeLampCount(int count) override;
    bool SwitchSound(bool on) override;
    bool ChangePitch(int hertz) override;
    bool ChangeVolume(int percent) override;
    bool ChangePassLimit(int passes) override;
    bool ChangeSecondsLimit(int seconds) override;
    void Subscribe(TControlObserver& observer) override;
    void Unsubscribe(TControlObserver& observer) override;

    const TBitmap& Screen() const override { return FScreen; }
    // Where a menu button lies, as laid out for the captions of the language in use.
    const TRect& ButtonRect(TMenuButton button) const { return FButtonRects[std::size_t(button)]; }
    void TakeScreenChanges(std::vector<TRect>& changes) override;
    const std::string& SettingsFileName() const { return FSettingsFileName; }
    // Where the control window stands (logical desktop coordinates, its frame's corner and its
    // size): read with the settings file ([Control] Left, Top, Width, Height), nothing when it
    // has none; written at close beside the bar's own keys once a control window kept it.
    std::optional<TRect> ControlWindowPlace() const { return FControlPlace; }
    void KeepControlWindowPlace(const TRect& place);
    // What the command line says for this run; called before FormCreate.
    void SetSessionOverrides(const TSessionOverrides& overrides) { FSessionOverrides = overrides; }

protected:
    // Layout (MainForm.cpp)
    void LayoutButtons();
    void UseScale(TScale scale);
    void LayOutScreen(TSize screen);
    void PlaceBar();
    int ComputeLampGap() const;

    // Settings file (MainSettings.cpp)
    void LoadSettings();
    void ValidateSettings();
    void FitSettingsToScreen();
    void SaveSettings();

    // Sweep (MainSweep.cpp)
    enum class TTick { Count, Step, SetDone };
    void DrawLamp(int index, TLampState state);
    void StartSweep();
    void StopSweep();
    TTick AdvanceSweep();
    void EndOfRowReached();
    void SetSpeedLevel(int level);
    TPoint LampPosition(int index) const;
    void ResumeSweepOnNewRow();

    // Overlays (MainOverlays.cpp)
    void DrawMenu();
    void HideMenu();
    void DrawCloseBox();
    void HideCloseBox();
    void DrawGauge(int level);
    void HideGauge();
    void DrawLampLit(int index);

    // Composition (MainPaint.cpp)
    TPaintState NextPaintState(TPoint p) const;
    void CopyRegionsOf(TPaintState paintState);
    void CopyBar();
    void BarCopied();

    // Control model (MainControl.cpp)
    void Notify(TControlChanges changes);
    void OpenCuesOnce();
    void UseLampCount(int count);

    // Commands (MainCommands.cpp)
    TMenuButton ButtonUnder(TPoint p) const;
    TMenuButton EnabledButtonUnder(TPoint p) const;
    int SegmentLevelUnder(TPoint p) const;
    void RunButtonCommand(TMenuButton button);

    // Input (MainInput.cpp): each tracker follows the pointer over one thing and says
    // whether the back buffer changed.
    bool TrackGauge(TPoint p);
    bool TrackMenu(TPoint p);
    bool TrackCornerOverlays(TPoint p);
    void TrackBar(TPoint p);
    void RunShortcut(TKey key);
    void ToggleGaugeByKey();
    void ChangeSpeedByKey(int level);
    void MoveHoverHighlight(TMenuButton button);
    void ClearHover();
    void DragBarTo(int y);

    THost& FHost;
    TArtwork FArtwork;
    // Device pixels per logical pixel: the two bitmaps are in device pixels, every rectangle
    // and position of the layout in logical ones.
    TScale FScale;

    std::string FSettingsFileName;
    int FCurLamp = 0;
    int FPrevLamp = 0;
    int FStepPeriod = 0;
    int FTickCount = 0;
    bool FRunning = false;
    bool FButtonDown = false;
    TBitmap FBackBuffer;
    TCanvas FBackCanvas{FBackBuffer};
    TRect FBufferRect;
    TRect FCloseBoxRect;
    bool FCloseBoxShown = false;
    TRect FMenuRect;
    bool FMenuShown = false;
    std::array<TRect, MenuButtonCount> FButtonRects{};
    TMenuButton FHoverButton = TMenuButton::None;
    TMenuButton FDrawnHover = TMenuButton::None;
    TRect FBarRect;
    TRect FDragFrameRect;
    int FMaxLamps = 0;
    int FRowLeft = 0;
    int FGrabOffset = 0;
    int FBarHeight = BarHeight;
    int FBarTop = 0;
    int FLampGap = LampGapAtFullRow;
    int FRowSpan = 0;
    bool FDraggingBar = false;
    std::array<TRect, SpeedLevelCount> FGaugeSegRects{};
    int FSpeedLevel = DefaultSpeedLevel;
    TRect FGaugeRect;
    bool FGaugeShown = false;
    TPaintState FPaintState = TPaintState::Whole;
    TLampSettings FLampSettings;
    // The bar's place and the lamp count the user chose (in the file, by a drag, in the dialog):
    // what is saved, and what every screen size lays out from. FBarTop and FLampSettings.Count
    // are what the current screen shows of them, so a smaller screen for a while loses nothing.
    int FChosenBarTop = 0;
    int FChosenLampCount = 0;
    bool FAboutOpen = false;

    // The session aids, read with the settings file; the passes of the set under way.
    TSessionSettings FSession;
    TSessionOverrides FSessionOverrides;
    int FPassCount = 0;
    bool FSetDone = false;
    bool FCuesOpened = false;
    // For the control model: the lamp lit on the bar (-1: none), the ticks since this set's
    // start, the sets ended in this run, and who watches.
    int FLitLamp = -1;
    std::int64_t FSetTicks = 0;
    int FSetsDone = 0;
    std::vector<TControlObserver*> FObservers;
    std::optional<TRect> FControlPlace;
    bool FControlPlaceKept = false;

    // The screen surface: what the window shows, and the rectangles changed on it.
    TBitmap FScreen;
    TCanvas FScreenCanvas{FScreen};
    std::vector<TRect> FScreenChanges;

    // What was drawn in the back buffer since the bar was last copied to the screen, in device
    // pixels. While nothing else was drawn on the screen meanwhile (FScreenCanvas's count of
    // draws unchanged), only there can the bar on the screen differ from the back buffer's, so
    // a step's copy of the bar compares two lamp cells instead of the whole bar.
    static constexpr std::size_t BackDrawnLimit = 256;
    std::vector<TRect> FBackDrawn;
    TRect FBarCopied; // the bar that copy was of; empty after a new layout
    std::uint64_t FDrawsAtBarCopy = 0;
};
