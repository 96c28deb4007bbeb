#include "dialogs/DialogForm.h"

#include <QApplication>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QPushButton>

TDialogForm::TDialogForm(QWidget* owner)
    : QDialog(owner,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                  | Qt::MSWindowsFixedSizeDialogHint)
{
    setFont(DialogFont());
}

void TDialogForm::setVisible(bool visible)
{
    // QDialog's own placement subtracts a guessed window frame, which puts the
    // form off centre where no window manager draws frames.
    if (visible && !isVisible() && parentWidget() != nullptr) {
        const QWidget* owner = parentWidget()->window();
        move(owner->mapToGlobal(owner->rect().center()) - rect().center());
    }
    QDialog::setVisible(visible);
}

TMeasureText TDialogForm::Measure() const
{
    return [metrics = fontMetrics()](std::string_view text) {
        return metrics.horizontalAdvance(QString::fromUtf8(text.data(), qsizetype(text.size())));
    };
}

void TDialogForm::Place(QWidget& control, const TRect& place)
{
    control.setGeometry(place.Left, place.Top, place.Width(), place.Height());
}

void TDialogForm::FixClientSize(TSize size)
{
    setFixedSize(size.Width, size.Height);
}

void TDialogForm::keyPressEvent(QKeyEvent* event)
{
    // QDialog rejects on Esc; these forms are closed by their buttons and the close box only.
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!enter) {
        QDialog::keyPressEvent(event);
        return;
    }
    // No button is a default button, so QDialog would ignore Enter.
    if (auto* button = qobject_cast<QPushButton*>(focusWidget()); button && button->isEnabled())
        button->click();
    event->accept();
}

QFont DialogFont()
{
    if (QFontDatabase::hasFamily(QStringLiteral("Tahoma")))
        return QFont(QStringLiteral("Tahoma"), 8);
    QFont font = QApplication::font();
    font.setPointSize(8);
    return font;
}
