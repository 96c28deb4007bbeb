#pragma once

#include "lightbar/Control.h"
#include "toolkit/Geometry.h"
#include "toolkit/Scale.h"

#include "winhost/WindowsApi.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

class TLightBarWindow;
class TVislampForm;

// The therapist's window beside the bar: an ordinary, resizable window of common controls that
// drives the bar through the control model and shows what it does. Commands go through the bar
// window's dispatch; the bar's keys work here too. The live view of the bar is a child window
// painted from the model's state: whole on its own WM_PAINT, and a step's two changed cells when
// the lit lamp moves. The bar is never drawn a second time per step.
class TControlWindow : public TControlObserver {
public:
    static constexpr const wchar_t* ClassName = L"TVislampControl";
    static constexpr const wchar_t* ViewClassName = L"TVislampBarView";

    TControlWindow(HINSTANCE instance, TLightBarWindow& bar, TVislampForm& form);
    ~TControlWindow() override;
    TControlWindow(const TControlWindow&) = delete;
    TControlWindow& operator=(const TControlWindow&) = delete;

    // Where the settings file says, when that is on a monitor now; else in the middle of the
    // primary one. Above the bar when both share a monitor.
    void ShowInItsPlace();
    // The message loop's turn before dispatching: the bar's keys (Up, Down, Ctrl+key) go to the
    // bar, and Tab and Enter move and commit as in a dialog. True when the message was used.
    bool PreTranslate(MSG& message);
    void ControlChanged(TControlChanges changes) override;

private:
    // The boxes of numbers, each an edit box with arrows and a label.
    enum class TNumber { LampCount, Pitch, Volume, PassLimit, SecondsLimit };
    static constexpr int NumberCount = 5;
    struct TNumberBox {
        HWND Label = nullptr;
        HWND Edit = nullptr;
        HWND Arrows = nullptr;
        HWND Note = nullptr; // "no limit" beside a limit of 0
    };
    enum class TForce { Skip, Focused };

    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK ViewProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

    LRESULT OnCommand(int id, int notification);
    LRESULT OnScroll(HWND control, int code);
    LRESULT OnMeasureItem(MEASUREITEMSTRUCT& item) const;
    LRESULT OnDrawItem(const DRAWITEMSTRUCT& item) const;
    LRESULT OnGetMinMaxInfo(MINMAXINFO& info) const;
    LRESULT OnSize();
    LRESULT OnPlaceChanged();
    LRESULT OnDpiChanged(WPARAM wParam, const RECT& suggested);
    LRESULT OnClose();
    LRESULT OnNcDestroy();
    void PaintView(HWND view);
    RECT ViewCell(const RECT& area, int lamp, int count) const;
    void ShowLamps(const TControlState& state, TControlChanges changes);

    void CreateControls();
    HWND AddControl(const wchar_t* className, const std::wstring& text, DWORD style, int id);
    void AddNumber(TNumber which, const std::wstring& label, int id, int low, int high);
    void UseFont();
    void LayOut();
    void Place(HWND control, TRect logical) const;
    int MeasureLogical(const std::wstring& text) const;
    int FormHeight() const;

    void Send(const std::function<void()>& command);
    void SendNumber(TNumber which);
    void ToggleRun();
    void ShowSettings(const TControlState& state, TForce force);
    void ShowNumber(TNumber which, int low, int high, int value, TForce force);
    void ShowProgress(const TControlState& state);
    void SetTextIfChanged(HWND control, const std::wstring& text);
    void KeepPlace();

    HINSTANCE FInstance;
    TLightBarWindow& FBar;
    TVislampForm& FForm;
    TControl& FControl;
    HWND FWindow = nullptr;
    HWND FView = nullptr;
    // The lit lamp the view was last told of, and the row's count then: a step repaints the cell
    // that went dark and the one that lit, not the whole view.
    int FViewLit = -1;
    int FViewCount = 0;
    // The lit cell on the screen.
    int FViewPainted = -1;
    HWND FStartStop = nullptr;
    HWND FSpeedLabel = nullptr;
    HWND FSpeed = nullptr;
    HWND FSpeedValue = nullptr;
    HWND FColorLabel = nullptr;
    HWND FColor = nullptr;
    HWND FSound = nullptr;
    std::array<HWND, 3> FProgress{}; // passes, elapsed, sets
    // What they show: passes, whole seconds, sets; -1 before the first showing.
    std::array<std::int64_t, 3> FProgressShown{-1, -1, -1};
    std::array<TNumberBox, NumberCount> FNumbers{};
    HFONT FFont = nullptr;
    int FDpi;
    // While the controls are set from the model: what they report then is no user's command.
    bool FShowing = false;
    bool FPlaced = false;
};
