#pragma once

#include "dialogs/DialogForm.h"
#include "lightbar/LampSettings.h"

#include <cstdint>
#include <memory>

class QRadioButton;

namespace Ui {
class SettingForm;
}

// Lets the user choose the lamp colour and the number of lamps. Works on a
// copy and writes into the caller's record only when the user confirms with OK.
class TSettingForm : public TDialogForm {
    Q_OBJECT

public:
    // The record is borrowed and must outlive the form.
    TSettingForm(QWidget* owner, TLampSettings& settings);
    ~TSettingForm() override;

private slots:
    void RorangeClick();
    void RgreenClick();
    void RblueClick();
    void BTNokClick();
    void BTNcancelClick();

private:
    void FormCreate();
    void CheckColorButton(QRadioButton& button);
    void ApplyChanges();

    std::unique_ptr<Ui::SettingForm> FUi;
    TLampSettings& FSettings;
    std::int32_t FColor;
    std::int32_t FCount;
    std::int32_t FMaxCount;
};
