#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TForm_DizimosIndividuais;
}
class QModelIndex;

// Tithes of single members, each optionally credited to the cash book; the
// member's tithes listed, deleted on a double click, printed as a
// statement, and exported as a spreadsheet. The rules live in Dizimos,
// RelDizimos and PlanilhaDizimos.
class TForm_DizimosIndividuais : public QDialog
{
    Q_OBJECT
public:
    explicit TForm_DizimosIndividuais(QWidget *owner = nullptr);
    ~TForm_DizimosIndividuais() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void FormShow();
    void Edit_IDChange();
    void DBLookupComboBoxNomeExit();
    void BitBtn1Click();
    void DBGrid1DblClick(const QModelIndex &index);
    void bt_extratoClick();
    void btExcelClick();
    void BitBtn2Click();
    // The chosen member's tithes, oldest first.
    void abreLista();

    std::unique_ptr<Ui::TForm_DizimosIndividuais> ui;
};
