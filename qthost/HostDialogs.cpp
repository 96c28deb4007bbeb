#include "qthost/HostDialogs.h"

#include "dialogs/SettingDlg.h"
#include "dialogs/VersionDlg.h"
#include "qthost/Resources.h"

#include <QMessageBox>
#include <QTimer>

namespace {

// Shows the form modally above its owner. The owner has just left the
// stay-on-top layer, and without a window manager nothing else raises the
// form or gives it the keyboard, so it does that itself once it is shown.
int ExecOnTop(QDialog& form)
{
    QTimer::singleShot(0, &form, [&form] {
        form.raise();
        form.activateWindow();
    });
    return form.exec();
}

} // namespace

bool RunSettingsDialog(QWidget* parent, TLampSettings& settings)
{
    RegisterResources();
    // Created for one showing and freed at once, as the owner expects.
    TSettingForm form(parent, settings);
    return ExecOnTop(form) == QDialog::Accepted;
}

void RunVersionDialog(QWidget* parent)
{
    RegisterResources();
    TVersionForm form(parent);
    ExecOnTop(form);
}

bool AskYesNo(QWidget* parent, const QString& question)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Vislamp"), question, QMessageBox::Yes | QMessageBox::No,
                    parent);
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return ExecOnTop(box) == QMessageBox::Yes;
}
