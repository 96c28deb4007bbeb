#include "dialogs/SettingDlg.h"

#include "ui_SettingDlg.h"

#include "lightbar/Layout.h"
#include "toolkit/Exception.h"

#include <QButtonGroup>
#include <QLabel>
#include <QPixmap>
#include <QRadioButton>

#include <algorithm>

namespace {

// The component names of the colour's row: Rorange and Iorange for "orange".
QString ComponentName(char prefix, const TLampColor& color)
{
    return QChar(prefix) + QString::fromUtf8(color.Name.data(), qsizetype(color.Name.size()));
}

QPixmap LampPicture(const TLampColor& color)
{
    const std::string name(color.PictureName);
    QPixmap picture(QString::fromStdString(":/" + name + ".png"));
    // A colour without its picture would show a blank beside its button.
    if (picture.isNull())
        throw TException(Text(TText::ErrorCannotRead, {{"name", name}}));
    return picture;
}

} // namespace

TSettingForm::TSettingForm(QWidget* owner, TLampSettings& settings)
    : TDialogForm(owner),
      FUi(std::make_unique<Ui::SettingForm>()),
      FColorButtons(new QButtonGroup(this)),
      FSettings(settings),
      FColor(settings.Color),
      FCount(settings.Count),
      FMaxCount(settings.MaxCount)
{
    FUi->setupUi(this);
    const TSettingFormLayout layout = LayOutSettingForm(Measure());
    CreateColorButtons(layout);
    ShowTexts(layout);
    FixClientSize(layout.Client);
    connect(FColorButtons, &QButtonGroup::idClicked, this, &TSettingForm::ColorClick);
    connect(FUi->BTNok, &QPushButton::clicked, this, &TSettingForm::BTNokClick);
    connect(FUi->BTNcancel, &QPushButton::clicked, this, &TSettingForm::BTNcancelClick);
    FormCreate();
}

TSettingForm::~TSettingForm() = default;

// A radio button and its lamp's picture for each row of the colour table; Tab visits OK,
// Cancel, the colours in the table's order, then the count.
void TSettingForm::CreateColorButtons(const TSettingFormLayout& layout)
{
    QWidget* previous = FUi->BTNcancel;
    setTabOrder(FUi->BTNok, FUi->BTNcancel);
    for (int i = 0; i < LampColorCount; ++i) {
        const TLampColor& color = LampColors[std::size_t(i)];
        auto* button = new QRadioButton(this);
        button->setObjectName(ComponentName('R', color));
        Place(*button, layout.Radios[std::size_t(i)]);
        FColorButtons->addButton(button, i);
        auto* picture = new QLabel(this);
        picture->setObjectName(ComponentName('I', color));
        picture->setPixmap(LampPicture(color));
        Place(*picture, layout.Pictures[std::size_t(i)]);
        setTabOrder(previous, button);
        previous = button;
    }
    setTabOrder(previous, FUi->Enumlamp);
}

void TSettingForm::ShowTexts(const TSettingFormLayout& layout)
{
    setWindowTitle(QString::fromUtf8(Text(TText::SettingsCaption)));
    FUi->Llampcolor->setText(QString::fromUtf8(Text(TText::SettingsLampColor)));
    FUi->Lnumlamp->setText(QString::fromUtf8(Text(TText::SettingsLampCount)));
    FUi->BTNok->setText(QString::fromUtf8(Text(TText::SettingsOk)));
    FUi->BTNcancel->setText(QString::fromUtf8(Text(TText::SettingsCancel)));
    Place(*FUi->Llampcolor, layout.LampColorLabel);
    Place(*FUi->Lnumlamp, layout.LampCountLabel);
    // The spin box holds its arrows: the edit box and the up-down control in one.
    Place(*FUi->Enumlamp,
          {layout.CountBox.Left, layout.CountBox.Top, layout.CountArrows.Right, layout.CountBox.Bottom});
    Place(*FUi->BTNok, layout.Ok);
    Place(*FUi->BTNcancel, layout.Cancel);
}

void TSettingForm::FormCreate()
{
    FUi->Enumlamp->setMaximum(FMaxCount);
    FUi->Enumlamp->setValue(std::min(FCount, FMaxCount));
    // An unknown colour checks no button.
    if (IsLampColor(FColor))
        CheckColorButton(FColor);
    FUi->BTNok->setFocus();
}

void TSettingForm::CheckColorButton(int color)
{
    FColorButtons->button(color)->setChecked(true);
    // The group is one Tab stop, at the checked button, as in a native radio
    // group; Qt moves that stop only once a button has had the focus.
    for (QAbstractButton* other : FColorButtons->buttons())
        if (FColorButtons->id(other) != color)
            other->setFocusPolicy(Qt::ClickFocus);
}

void TSettingForm::ColorClick(int color)
{
    FColor = color;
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
