#pragma once

#include "dialogs/DialogForm.h"

#include <memory>

namespace Ui {
class VersionForm;
}

// Shows the program's picture, its name and version, and a copyright line.
class TVersionForm : public TDialogForm {
    Q_OBJECT

public:
    explicit TVersionForm(QWidget* owner);
    ~TVersionForm() override;

private slots:
    void OKBtnClick();

private:
    std::unique_ptr<Ui::VersionForm> FUi;
};
