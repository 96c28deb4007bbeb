#pragma once

#include "dialogs/DialogForm.h"
#include "lightbar/LampSettings.h"

#include <cstdint>
#include <memory>

class QButtonGroup;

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
    void ColorClick(int color);
    void BTNokClick();
    void BTNcancelClick();

private:
    void CreateColorButtons(const TSettingFormLayout& layout);
    void ShowTexts(const TSettingFormLayout& layout);
    void FormCreate();
    void CheckColorButton(int color);
    void ApplyChanges();

    std::unique_ptr<Ui::SettingForm> FUi;
    // One radio button per lamp colour, its id the colour's index in the lamp colour table.
    QButtonGroup* FColorButtons;
    TLampSettings& FSettings;
    std::int32_t FColor;
    std::int32_t FCount;
    std::int32_t FMaxCount;
};
