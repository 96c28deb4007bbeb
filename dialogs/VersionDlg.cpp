/*
 * Builds the version dialog from its generated form, the catalogue's texts and the shared layout,
 * then closes it when its button is clicked.
 */
#include "dialogs/VersionDlg.h"

#include "ui_VersionDlg.h"

TVersionForm::TVersionForm(QWidget* owner) : TDialogForm(owner), FUi(std::make_unique<Ui::VersionForm>())
{
    FUi->setupUi(this);
    const TVersionFormLayout layout = LayOutVersionForm(Measure());
    setWindowTitle(QString::fromUtf8(Text(TText::AboutCaption)));
    // The version comes from the project's version record.
    FUi->Lversion->setText(QString::fromStdString(VersionLine(VISLAMP_VERSION_TEXT)));
    FUi->Lcopyright->setText(QString::fromUtf8(Text(TText::AboutCopyright)));
    FUi->OKBtn->setText(QString::fromUtf8(Text(TText::AboutOk)));
    Place(*FUi->Iapp, layout.Picture);
    Place(*FUi->Lversion, layout.VersionLabel);
    Place(*FUi->Lcopyright, layout.CopyrightLabel);
    Place(*FUi->OKBtn, layout.Ok);
    FixClientSize(layout.Client);
    connect(FUi->OKBtn, &QPushButton::clicked, this, &TVersionForm::OKBtnClick);
    // Enter presses only the focused push button, so without this it might not close the form.
    FUi->OKBtn->setFocus();
}

// Defined here because unique_ptr can delete Ui::VersionForm only where that type is complete.
TVersionForm::~TVersionForm() = default;

void TVersionForm::OKBtnClick()
{
    accept();
}
