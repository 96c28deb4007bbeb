#pragma once

#include "lightbar/Host.h"
#include "winhost/Dpi.h"
#include "winhost/HostAudio.h"
#include "winhost/HostText.h"
#include "winhost/TickTimer.h"

#include "winhost/WindowsApi.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Which monitor the bar covers: the primary one, or (beside a control window) monitor Number
// as the system lists them, from 1, else the first that is not the primary one.
struct TBarMonitorChoice {
    bool BesideControl = false;
    int Number = 0;
};

// The main window on the screen: a borderless, stay-on-top popup over the primary
// monitor (or the one chosen for it), window class TVislampForm. Each window message becomes one call of the
// form's handlers; what the window shows is the form's screen surface, nothing else.
// The window's pixels are the monitor's device pixels; the form's coordinates are logical
// (96-DPI) ones, at the scale of the monitor's DPI.
class TLightBarWindow : public THost {
public:
    static constexpr const wchar_t* ClassName = L"TVislampForm";
    static constexpr const wchar_t* Caption = L"VislampForm";
    // Where the pointer is while it is not over the window: no rectangle of the window contains it.
    static constexpr TPoint PointerOffWindow{-1, -1};

    explicit TLightBarWindow(HINSTANCE instance, TBarMonitorChoice choice = {});
    ~TLightBarWindow() override;
    TLightBarWindow(const TLightBarWindow&) = delete;
    TLightBarWindow& operator=(const TLightBarWindow&) = delete;

    // Runs FormCreate, shows the window and asks for its first paint. The form must
    // outlive the window's message handling.
    void Open(TFormEvents& form);
    HWND Handle() const { return FWindow; }
    // The bar covers the primary monitor (alone, or with a control window on it).
    bool OnPrimaryMonitor() const;

    // A controller's command, through the same dispatch as the window's own messages; refused
    // (false) while a dialog or box of the bar runs, as the bar's menu is then.
    bool RunCommand(const std::function<void()>& command);
    // A key pressed in another window of the program that the bar's shortcuts answer.
    void ForwardKey(WPARAM virtualKey);

    TSize ScreenSize() const override;
    double ScreenScale() const override;
    TArtwork ArtworkAt(double scale) override;
    TPoint PointerPosition() const override;
    void SetTimer(TTimerState state) override;
    void RequestRepaint() override;
    void SetCursorOverride(TCursorOverride cursor) override;
    void SetStayOnTop(TStayOnTop stayOnTop) override;
    bool RunSettingsDialog(TLampSettings& settings) override;
    void RunVersionDialog() override;
    bool AskYesNo(const std::string& question) override;
    void CloseWindow() override;
    TSize MeasureText(const std::string& text) override;
    void DrawText(TBitmap& target, TPoint topLeft, const std::string& text, TColor color) override;
    void OpenCues() override;
    void PrepareCues() override;
    void PlayCue(TCueSide side, const TTone& tone) override;
    void StopCues() override;

private:
    enum class TClickArming { Arm, Skip };
    class TDialogScope;
    // The monitor as the window was last laid out for it, in desktop device pixels.
    struct TBarMonitor {
        TPoint Origin;
        TSize DeviceSize;
        int Dpi = StandardDpi;
        friend bool operator==(const TBarMonitor&, const TBarMonitor&) = default;
    };
    static TBarMonitor ReadMonitor(TBarMonitorChoice choice);
    TScale Scale() const { return ScaleOfDpi(FMonitor.Dpi); }
    TPoint LogicalPoint(LPARAM lParam) const;

    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

    // One named handler per message the window answers itself.
    LRESULT OnEraseBackground();
    LRESULT OnPaint();
    LRESULT OnTick();
    LRESULT OnRequestedPaint();
    LRESULT OnButtonDown(TMouseButton button, TClickArming arming, WPARAM wParam, LPARAM lParam);
    LRESULT OnButtonUp(TMouseButton button, WPARAM wParam, LPARAM lParam);
    LRESULT OnMouseMove(WPARAM wParam, LPARAM lParam);
    LRESULT OnMouseLeave();
    LRESULT OnDisplayChange();
    LRESULT OnDpiChanged(WPARAM wParam);
    LRESULT OnAfterDialogs();
    LRESULT OnKeyDown(WPARAM virtualKey);
    LRESULT OnSystemKeyDown(WPARAM virtualKey, LPARAM lParam);
    LRESULT OnSetCursor(WPARAM wParam, LPARAM lParam);
    LRESULT OnClose();
    LRESULT DeferClose();
    LRESULT OnQueryEndSession();
    LRESULT OnEndSession(WPARAM ending);
    LRESULT OnDestroy();

    // False when the action threw; the error has been shown then.
    template <typename TAction>
    bool Dispatch(TAction&& action);
    template <typename TAction>
    bool Call(TAction&& action);
    void DeliverDueTicks();
    void PresentScreenChanges();
    void PaintRect(HDC context, const RECT& rect) const;
    // One box at a time: ticks and repaints keep coming while it is open, and an error that
    // repeats with them must not pile boxes up.
    void ShowError(const std::string& message);
    void TakeBackKeyboard();
    void AnnounceNextCue();

    HINSTANCE FInstance;
    TBarMonitorChoice FChoice;
    TBarMonitor FMonitor;
    HWND FWindow = nullptr;
    TFormEvents* FForm = nullptr;
    std::unique_ptr<TTickTimer> FTimer;
    bool FRepaintRequested = false;
    // A step was given out whose pixels the next paint shows.
    bool FStepUnshown = false;
    bool FErrorShown = false;
    bool FLeftPressed = false;
    int FButtonsHeld = 0;
    bool FLeaveTracked = false;
    // Dialogs and message boxes of ours running now; a screen change waits until none does.
    int FDialogsOpen = 0;
    bool FScreenChangeDeferred = false;
    // A DPI change's DPI, until the window has followed it (after the dialogs, if one runs).
    int FAnnouncedDpi = 0;
    bool FCloseDeferred = false;
    HHOOK FCursorHook = nullptr;
    HCURSOR FHandCursors[2] = {nullptr, nullptr};
    TCursorOverride FCursorOverride = TCursorOverride::None;
    THostText FText;
    std::vector<TRect> FChanges;
    BITMAPINFO FSurfaceInfo{};
    THostAudio FAudio;
    // When a step's pixels reach the screen after its paint: on average half a refresh later.
    std::chrono::microseconds FHalfRefresh{8333};
    bool FCuesPrepared = false;
    // How long after its tick was due the last cue came (the tick's wake and the step's work).
    THostAudio::TClock::duration FCueLag{};
};
