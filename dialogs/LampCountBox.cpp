#include "dialogs/LampCountBox.h"

#include <algorithm>

namespace {

// Longer runs cannot be a lamp count on any screen.
constexpr qsizetype MaxDigits = 5;

bool IsDigitRun(const QString& text)
{
    return !text.isEmpty() && text.size() <= MaxDigits && std::all_of(text.begin(), text.end(), [](QChar character) {
        return character >= u'0' && character <= u'9';
    });
}

} // namespace

TLampCountBox::TLampCountBox(QWidget* parent) : QSpinBox(parent)
{
    // Values change on commit, not per keystroke, so that the "9" on the way to
    // "99" never becomes the count.
    setKeyboardTracking(false);
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
}

QValidator::State TLampCountBox::validate(QString& input, int& position) const
{
    const QValidator::State state = QSpinBox::validate(input, position);
    if (state == QValidator::Invalid && IsDigitRun(input))
        return QValidator::Intermediate;
    return state;
}
