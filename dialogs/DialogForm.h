#pragma once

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
    // Call after setupUi: fixes the client area at the size of the form description.
    void FixClientSize();
    // Enter presses the focused push button only; Esc does nothing.
    void keyPressEvent(QKeyEvent* event) override;
};

// Tahoma 8 points where it is installed, otherwise the default UI font at 8 points.
QFont DialogFont();
