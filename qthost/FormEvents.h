/*
 * Puts an abstract interface between a window and the form it drives: events go in through the
 * handler calls, and the picture and its list of changed rectangles come back through two
 * accessors. The one implementation here passes each call straight to a TVislampForm, holding no
 * state but the reference, so any order the calls need is set by the form.
 */
#pragma once

#include "lightbar/VislampForm.h"
#include "toolkit/Bitmap.h"
#include "toolkit/Geometry.h"

#include <vector>

// The main window's handlers as the Qt window calls them. In the program they
// are TVislampForm's own; tests put a recorder in their place to watch the
// event translation without the whole window behind it.
class TFormEvents {
public:
    virtual ~TFormEvents() = default;

    virtual void FormCreate() = 0;
    virtual void FormClose() = 0;
    virtual void FormPaint() = 0;
    virtual void TMmainTimer() = 0;
    virtual void FormClick() = 0;
    virtual void FormMouseDown(TMouseButton button, TShiftState shift, int x, int y) = 0;
    virtual void FormMouseMove(TShiftState shift, int x, int y) = 0;
    virtual void FormMouseUp(TMouseButton button, TShiftState shift, int x, int y) = 0;
    virtual void FormKeyDown(TKey key, TShiftState shift) = 0;

    virtual const TBitmap& Screen() const = 0;
    // Not const, unlike the picture: the caller gets a reference through which it can alter the
    // list itself, not a copy.
    virtual std::vector<TRect>& ScreenChanges() = 0;
};

class TVislampFormEvents final : public TFormEvents {
public:
    explicit TVislampFormEvents(TVislampForm& form) : FForm(form) {}

    void FormCreate() override { FForm.FormCreate(); }
    void FormClose() override { FForm.FormClose(); }
    void FormPaint() override { FForm.FormPaint(); }
    void TMmainTimer() override { FForm.TMmainTimer(); }
    void FormClick() override { FForm.FormClick(); }
    // Button, shift state and coordinates pass through unchanged, so any scaling must be done
    // before the call.
    void FormMouseDown(TMouseButton button, TShiftState shift, int x, int y) override
    {
        FForm.FormMouseDown(button, shift, x, y);
    }
    void FormMouseMove(TShiftState shift, int x, int y) override { FForm.FormMouseMove(shift, x, y); }
    void FormMouseUp(TMouseButton button, TShiftState shift, int x, int y) override
    {
        FForm.FormMouseUp(button, shift, x, y);
    }
    void FormKeyDown(TKey key, TShiftState shift) override { FForm.FormKeyDown(key, shift); }

    const TBitmap& Screen() const override { return FForm.Screen(); }
    std::vector<TRect>& ScreenChanges() override { return FForm.ScreenChanges(); }

private:
    // Borrowed, not owned: the form must outlive this adapter.
    TVislampForm& FForm;
};
