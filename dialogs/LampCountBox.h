#pragma once

#include <QSpinBox>

// The lamp-count edit box with its up-down arrows. A typed number is taken
// only when the box commits its text (focus leaves it, Enter, an arrow, or
// the owner calling interpretText) and only when it lies in range; otherwise
// the last valid value stands and the text goes back to it.
class TLampCountBox : public QSpinBox {
    Q_OBJECT

public:
    explicit TLampCountBox(QWidget* parent = nullptr);

protected:
    // Any run of digits may be typed, even out of range, as into a plain edit box.
    QValidator::State validate(QString& input, int& position) const override;
};
