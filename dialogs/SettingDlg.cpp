#include "dialogs/SettingDlg.h"

#include "ui_SettingDlg.h"

#include "lightbar/Layout.h"

#include <algorithm>

TSettingForm::TSettingForm(QWidget* owner, TLampSettings& settings)
    : TDialogForm(owner),
      FUi(std::make_unique<Ui::SettingForm>()),
      FSettings(settings),
      FColor(settings.Color),
      FCount(settings.Count),
      FMaxCount(settings.MaxCount)
{
    FUi->setupUi(this);
    FixClientSize();
    connect(FUi->Rorange, &QRadioButton::clicked, this, &TSettingForm::RorangeClick);
    connect(FUi->Rgreen, &QRadioButton::clicked, this, &TSettingForm::RgreenClick);
    connect(FUi->Rblue, &QRadioButton::clicked, this, &TSettingForm::RblueClick);
    connect(FUi->BTNok, &QPushButton::clicked, this, &TSettingForm::BTNokClick);
    connect(FUi->BTNcancel, &QPushButton::clicked, this, &TSettingForm::BTNcancelClick);
    FormCreate();
}

TSettingForm::~TSettingForm() = default;

void TSettingForm::FormCreate()
{
    FUi->Enumlamp->setMaximum(FMaxCount);
    FUi->Enumlamp->setValue(std::min(FCount, FMaxCount));
    QRadioButton* const colorButtons[] = {FUi->Rorange, FUi->Rgreen, FUi->Rblue};
    static_assert(std::size(colorButtons) == LampColorCount, "one radio button per lamp colour");
    // An unknown colour checks no button.
    if (FColor >= 0 && FColor < std::int32_t(std::size(colorButtons)))
        CheckColorButton(*colorButtons[FColor]);
    FUi->BTNok->setFocus();
}

void TSettingForm::CheckColorButton(QRadioButton& button)
{
    button.setChecked(true);
    // The group is one Tab stop, at the checked button, as in a native radio
    // group; Qt moves that stop only once a button has had the focus.
    for (QRadioButton* other : {FUi->Rorange, FUi->Rgreen, FUi->Rblue})
        if (other != &button)
            other->setFocusPolicy(Qt::ClickFocus);
}

void TSettingForm::RorangeClick()
{
    FColor = 0;
}

void TSettingForm::RgreenClick()
{
    FColor = 1;
}

void TSettingForm::RblueClick()
{
    FColor = 2;
}

void TSettingForm::BTNokClick()
{
    ApplyChanges();
    accept();
}

void TSettingForm::BTNcancelClick()
{
    reject();
}

void TSettingForm::ApplyChanges()
{
    FSettings.Color = FColor;
    // OK may be pressed by its mnemonic while the box still holds typed text:
    // commit it first, which keeps the last valid value when the text is not one.
    FUi->Enumlamp->interpretText();
    FSettings.Count = FUi->Enumlamp->value();
}
