#include "dialogs/VersionDlg.h"

#include "ui_VersionDlg.h"

TVersionForm::TVersionForm(QWidget* owner) : TDialogForm(owner), FUi(std::make_unique<Ui::VersionForm>())
{
    FUi->setupUi(this);
    FixClientSize();
    // The version comes from the project's version record, not from the form description.
    FUi->Lversion->setText(QStringLiteral("Vislamp Version " VISLAMP_VERSION_TEXT));
    connect(FUi->OKBtn, &QPushButton::clicked, this, &TVersionForm::OKBtnClick);
    FUi->OKBtn->setFocus();
}

TVersionForm::~TVersionForm() = default;

void TVersionForm::OKBtnClick()
{
    accept();
}
