#pragma once

#include "lightbar/DialogLayout.h"
#include "toolkit/Geometry.h"

#include <QDialog>

class QKeyEvent;

// What both forms share: a fixed dialog border, the forms' 8-point font and
// the keyboard of a form without default or cancel button.
class TDialogForm : public QDialog {
    Q_OBJECT

public:
    explicit TDialogForm(QWidget* owner);

    // Centres the form on its owner's window each time it is shown.
    void setVisible(bool visible) override;

protected:
    // Widths of texts in the form's font, for the shared dialog layout.
    TMeasureText Measure() const;
    void Place(QWidget& control, const TRect& place);
    // Fixes the client area at the layout's size.
    void FixClientSize(TSize size);
    // Enter presses the focused push button only; Esc does nothing.
    void keyPressEvent(QKeyEvent* event) override;
};

// Tahoma 8 points where it is installed, otherwise the default UI font at 8 points.
QFont DialogFont();
