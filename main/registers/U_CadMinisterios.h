#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TForm_CadMinisterios;
}

// Register of the church's congregations (TBL_MINISTERIOS), edited through
// data-aware edits and a record navigator over the data module's
// ADOTable_Ministerios. A congregation still used by members, cash-book
// entries or assets is not deleted.
class TForm_CadMinisterios : public QDialog
{
    Q_OBJECT
public:
    explicit TForm_CadMinisterios(QWidget *owner = nullptr);
    ~TForm_CadMinisterios() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void FormCreate();

    std::unique_ptr<Ui::TForm_CadMinisterios> ui;
};
