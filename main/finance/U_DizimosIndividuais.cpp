/*
 * Dialog for entering the tithes of single members. A member is picked by typed code or from the
 * name box, and the two are kept in step. `abreLista` then reopens that member's tithe list, which
 * the grid shows. Saving goes through `Dizimos::confere` and `Dizimos::grava`, and a double click
 * on a row deletes that tithe through `Dizimos::exclui`. The statement, the spreadsheet and the
 * further reports come from `RelDizimos`, `PlanilhaDizimos` and `TForm_Dizimistas`. The member and
 * list queries belong to the shared data module and are closed when the dialog closes.
 */
#include "U_DizimosIndividuais.h"
#include "ui_U_DizimosIndividuais.h"

#include "DateText.h"
#include "Dizimos.h"
#include "EnterMovesFocus.h"
#include "EscapeKeepsOpen.h"
#include "FrmDM.h"
#include "HandlerGuard.h"
#include "PlanilhaDizimos.h"
#include "RelDizimos.h"
#include "U_Dizimistas.h"

#include <DocumentLauncher.h>
#include <ReportPreview.h>

#include <QCloseEvent>
#include <QGuiApplication>
#include <QIntValidator>
#include <QMessageBox>

TForm_DizimosIndividuais::TForm_DizimosIndividuais(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , ui(std::make_unique<Ui::TForm_DizimosIndividuais>())
{
    ui->setupUi(this);
    EnterMovesFocus::install(this);
    // Esc would close the window and drop the tithe being typed.
    EscapeKeepsOpen::install(this);
    // Digits only, at most nine of them, so `toLongLong` on this text cannot overflow; empty text
    // gives 0.
    ui->Edit_ID->setValidator(new QIntValidator(0, 999999999, ui->Edit_ID));
    // The statement button stays hidden until `abreLista` finds tithes for the member.
    ui->bt_extrato->hide();
    ui->DBGrid1->setReadOnly(true);
    ui->DBGrid1->setZebra(true);
    // `textEdited` fires only on typing, not on `setText`, so `DBLookupComboBoxNomeExit` writing
    // the code does not come back through here; it calls `Edit_IDChange` itself.
    connect(ui->Edit_ID, &QLineEdit::textEdited, this, guard(this, [this] { Edit_IDChange(); }));
    // The list is loaded when the code box is left or Enter is pressed, not on every keystroke.
    connect(ui->Edit_ID, &QLineEdit::editingFinished, this, guard(this, [this] { abreLista(); }));
    connect(ui->DBLookupComboBoxNome, &DBLookupComboBox::keyPicked, this,
            guard(this, [this] { DBLookupComboBoxNomeExit(); }));
    connect(ui->BitBtn1, &QPushButton::clicked, this, guard(this, [this] { BitBtn1Click(); }));
    connect(ui->DBGrid1, &QAbstractItemView::doubleClicked, this,
            guard(this, [this](const QModelIndex &index) { DBGrid1DblClick(index); }));
    connect(ui->bt_extrato, &QPushButton::clicked, this, guard(this, [this] { bt_extratoClick(); }));
    connect(ui->btExcel, &QPushButton::clicked, this, guard(this, [this] { btExcelClick(); }));
    connect(ui->BitBtn2, &QPushButton::clicked, this, guard(this, [this] { BitBtn2Click(); }));
    guarded(this, [this] { FormShow(); });
}

TForm_DizimosIndividuais::~TForm_DizimosIndividuais() = default;

void TForm_DizimosIndividuais::closeEvent(QCloseEvent *event)
{
    DM->ADOQueryListaDizimista->close();
    DM->Localiza2->close();
    QDialog::closeEvent(event);
}

void TForm_DizimosIndividuais::FormShow()
{
    // Closing before opening makes the member list read afresh each time, even if the query was
    // left open.
    DM->Localiza2->close();
    DM->Localiza2->open();
    ui->DBLookupComboBoxNome->setListSource(DM->DS_Localiza2, QStringLiteral("ID"), QStringLiteral("NOME"));
    // Each column is given as field, caption and width, plus a kind for date and money formatting.
    ui->DBGrid1->setDataset(
        DM->DS_ListaDizimista,
        {{QStringLiteral("ID_MEMBRO"), QStringLiteral("COD"), 50},
         {QStringLiteral("NOME"), QStringLiteral("NOME"), 220},
         {QStringLiteral("DATA"), QStringLiteral("DATA"), 85, GridColumn::Kind::Date},
         {QStringLiteral("FORMA"), QStringLiteral("FORMA"), 120},
         {QStringLiteral("VALOR"), QStringLiteral("VALOR"), 100, GridColumn::Kind::Money}});
}

void TForm_DizimosIndividuais::Edit_IDChange()
{
    // A partial or empty code selects key 0 in the name box. Each edit also resets the tithe date
    // to today.
    ui->DBLookupComboBoxNome->setKeyValue(ui->Edit_ID->text().toLongLong());
    ui->mskData->setText(DateText::toBr(QDate::currentDate()));
}

void TForm_DizimosIndividuais::DBLookupComboBoxNomeExit()
{
    const QVariant membro = ui->DBLookupComboBoxNome->keyValue();
    // An invalid key means no member was picked, and the code and list are left as they are.
    if (!membro.isValid())
        return;
    ui->Edit_ID->setText(membro.toString());
    Edit_IDChange();
    abreLista();
}

void TForm_DizimosIndividuais::abreLista()
{
    Dataset *lista = DM->ADOQueryListaDizimista;
    lista->close();
    // The member comes from the code box, so it must already hold the member's code; empty text
    // gives 0.
    lista->setParam(QStringLiteral("PID"), ui->Edit_ID->text().toLongLong());
    lista->open();
    // Visible only while the list has rows, so a statement is never offered for an empty list.
    ui->bt_extrato->setVisible(!lista->isEmpty());
}

void TForm_DizimosIndividuais::BitBtn1Click()
{
    if (QMessageBox::question(this, QStringLiteral("Saída"),
                              QStringLiteral("Confirma a Inclusão do Dízimo ?"),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
        != QMessageBox::Yes)
        return;
    const QString falha = QStringLiteral(
        "Erro na gravação dos Dados - Verifique se o Membro indicado não consta campos vazios.");
    QString motivo;
    const auto dizimo = Dizimos::confere(
        {ui->DBLookupComboBoxNome->keyValue(), ui->DBLookupComboBoxNome->currentText(), ui->mskData->text(),
         ui->ComboBox1->currentText(), ui->txtValor->text(), ui->CheckBox_IncluiEntradaSaida->isChecked()},
        &motivo);
    try {
        // A failed check is thrown so that it is reported the same way as a failed write.
        if (!dizimo)
            throw std::runtime_error(motivo.toStdString());
        Dizimos::grava(DM->ADOConexao, *dizimo);
    } catch (const DatabaseError &e) {
        QMessageBox::information(this, QGuiApplication::applicationDisplayName(),
                                 falha + '\n' + e.userMessage());
        return;
    } catch (const std::exception &e) {
        QMessageBox::information(this, QGuiApplication::applicationDisplayName(),
                                 falha + '\n' + QString::fromUtf8(e.what()));
        return;
    }
    // Date and value are cleared only after a successful write. The member stays chosen for the
    // next tithe, and the list is reloaded to show it.
    ui->mskData->clear();
    ui->txtValor->clear();
    abreLista();
}

void TForm_DizimosIndividuais::DBGrid1DblClick(const QModelIndex &index)
{
    Dataset *lista = DM->ADOQueryListaDizimista;
    // The index is checked against the list as it is now, since it may have been closed or
    // reloaded.
    if (!index.isValid() || !lista->isActive() || index.row() >= lista->recordCount())
        return;
    const QString data =
        DateText::toBr(DateText::dateFromIso(lista->valueAt(index.row(), "DATA").toString()));
    const qint64 id = lista->valueAt(index.row(), QStringLiteral("ID")).toLongLong();
    const bool confirmada = QMessageBox::question(this, QGuiApplication::applicationDisplayName(),
                                                  QStringLiteral("Confirma a Exclusão do Dízimo de ") + data
                                                      + QStringLiteral(" ??? "),
                                                  QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
        == QMessageBox::Yes;
    // `exclui` returning false means the row was already gone. The flag is set only when the user
    // confirmed.
    const bool jaExcluido = confirmada && !Dizimos::exclui(DM->ADOConexao, id);
    // The list is reloaded whatever was answered, so a row deleted elsewhere disappears either
    // way.
    abreLista();
    if (jaExcluido)
        QMessageBox::information(this, QGuiApplication::applicationDisplayName(),
                                 QStringLiteral("O dízimo não foi excluído: ele já havia sido excluído por "
                                                "outro usuário."));
}

void TForm_DizimosIndividuais::bt_extratoClick()
{
    // The statement comes from the member's open list and the typed code.
    report::previewReport(RelDizimos::extrato(*DM->ADOQueryListaDizimista, ui->Edit_ID->text().toLongLong()),
                          this);
}

void TForm_DizimosIndividuais::btExcelClick()
{
    // The congregation last chosen in the tithe report.
    Dataset *query = DM->ADOQueryListaDizimistasGeral;
    const QString arquivo = PlanilhaDizimos::arquivoProposto();
    // The congregation is read from the `wigreja` parameter of the general tithes query. The file
    // is then opened with the platform's document launcher.
    PlanilhaDizimos::exporta(*query, query->param(QStringLiteral("wigreja")), arquivo);
    office::DocumentLauncher::current().open(arquivo);
}

void TForm_DizimosIndividuais::BitBtn2Click()
{
    // Modal: `exec` returns when the reports dialog closes, and this stack object is destroyed
    // here.
    TForm_Dizimistas relatorios(this);
    relatorios.exec();
}
