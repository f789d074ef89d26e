/*
 * Runs the badge queue window: typing in the search field lists members whose search name begins
 * with the text, the search button lists those that contain it, and double-clicking a found row
 * writes that member into TBL_CRACHAS. Double-clicking a queued row asks before deleting it,
 * another button empties the queue, and a third starts the external card printer. The window's
 * handlers only pick rows and ask questions; every statement runs through the FilaDeCrachas
 * functions on the data module's datasets, which the two grids show. After each change to the
 * table the queue list is reopened, so its grid shows what is stored.
 */
#include "U_EmissaoCracha.h"
#include "ui_U_EmissaoCracha.h"

#include "CharCase.h"
#include "FrmDM.h"
#include "HandlerGuard.h"
#include "NomeDeBusca.h"
#include "ZebraDelegate.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProcess>

namespace FilaDeCrachas {

// Both joins are LEFT joins, so a member with no ministry or no form of address is still found,
// with those joined columns null.
QString statementS()
{
    return QStringLiteral(
        "SELECT TBL_MEMBROS.*, TBL_TRATAMENTOS.TRATAMENTO, TBL_MINISTERIOS.MINISTERIO "
        "FROM (TBL_MEMBROS LEFT JOIN TBL_MINISTERIOS ON TBL_MEMBROS.MINISTERIO = TBL_MINISTERIOS.ID) "
        "LEFT JOIN TBL_TRATAMENTOS ON TBL_MEMBROS.TRATAMENTO = TBL_TRATAMENTOS.ID "
        "WHERE TBL_MEMBROS.NOME_BUSCA LIKE :wNome ESCAPE '\\'");
}

void abreFila(Dataset &ADOQueryCrachas)
{
    ADOQueryCrachas.close();
    ADOQueryCrachas.setSql(statementQ());
    ADOQueryCrachas.open();
}

void localiza(Dataset &ADOQueryLocaliza, const QString &texto, bool contem)
{
    QString literal = nomeDeBusca(texto);
    // The backslash is escaped first; done later, it would double the escapes just added for "%"
    // and "_". A search form "ab_c" becomes the pattern "ab\_c%" for a prefix search and "%ab\_c%"
    // when `contem` is true.
    literal.replace(u'\\', QStringLiteral("\\\\"))
        .replace(u'%', QStringLiteral("\\%"))
        .replace(u'_', QStringLiteral("\\_"));
    ADOQueryLocaliza.close();
    ADOQueryLocaliza.setSql(statementS());
    ADOQueryLocaliza.setParam(QStringLiteral("wNome"),
                              (contem ? QStringLiteral("%") : QString()) + literal + QStringLiteral("%"));
    ADOQueryLocaliza.open();
}

bool enfileira(Dataset &ADOQueryInsereCracha, const Dataset &ADOQueryLocaliza)
{
    // recNo() below zero means no current row, so an inactive or empty search list queues nothing.
    if (!ADOQueryLocaliza.isActive() || ADOQueryLocaliza.recNo() < 0)
        return false;
    ADOQueryInsereCracha.setSql(QStringLiteral("INSERT INTO TBL_CRACHAS (ID, NOME, TRATAMENTO) "
                                               "VALUES (:PID, :PNOME, :PTRATAMENTO)"));
    ADOQueryInsereCracha.setParam(QStringLiteral("PID"), ADOQueryLocaliza.value(QStringLiteral("ID")));
    ADOQueryInsereCracha.setParam(QStringLiteral("PNOME"), ADOQueryLocaliza.value(QStringLiteral("NOME")));
    ADOQueryInsereCracha.setParam(QStringLiteral("PTRATAMENTO"),
                                  ADOQueryLocaliza.value(QStringLiteral("TBL_TRATAMENTOS.TRATAMENTO")));
    ADOQueryInsereCracha.execSQL();
    return true;
}

void exclui(Dataset &ADOQuery_ExcluiCracha, qint64 id)
{
    ADOQuery_ExcluiCracha.close();
    ADOQuery_ExcluiCracha.setSql(QStringLiteral("DELETE FROM TBL_CRACHAS WHERE ID = :XID"));
    ADOQuery_ExcluiCracha.setParam(QStringLiteral("XID"), id);
    ADOQuery_ExcluiCracha.execSQL();
}

void limpa(Database &database)
{
    // A throwaway dataset on the connection, freed when the function returns, so none of the data
    // module's datasets loses its statement.
    Dataset apaga(&database);
    apaga.setSql(QStringLiteral("DELETE FROM TBL_CRACHAS"));
    apaga.execSQL();
}

QString programaDeCrachas(const QString &pasta)
{
    // With `pasta` "/opt/x" the result is "/opt/x/Vozodezivedu"; with an empty `pasta` the program
    // is looked for beside the running executable.
    return (pasta.isEmpty() ? QCoreApplication::applicationDirPath() : pasta)
        + QStringLiteral("/Vozodezivedu");
}

bool iniciaImpressora(QString *erro, const QString &pasta)
{
    const QString programa = programaDeCrachas(pasta);
    const QFileInfo arquivo(programa);
    // Checked before starting so that a missing or non-executable file gets its own message
    // instead of the generic start failure.
    if (!arquivo.isFile() || !arquivo.isExecutable()) {
        *erro =
            QStringLiteral("O programa de impressão de crachás não foi encontrado em \"%1\".").arg(programa);
        return false;
    }
    QProcess processo;
    processo.setProgram(programa);
    processo.setWorkingDirectory(arquivo.absolutePath());
    // startDetached leaves the printer running on its own: this function does not wait for it, and
    // `processo` going out of scope does not end it.
    if (!processo.startDetached()) {
        *erro = QStringLiteral("Não foi possível iniciar o programa de impressão de crachás \"%1\": %2")
                    .arg(programa, processo.errorString());
        return false;
    }
    return true;
}

} // namespace FilaDeCrachas

TForm_EmissaoCracha::TForm_EmissaoCracha(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , ui(std::make_unique<Ui::TForm_EmissaoCracha>())
{
    ui->setupUi(this);
    ui->Localiza->setValidator(new CharCaseValidator(CharCase::Upper, ui->Localiza));
    // Read-only: the search list must never become a way round the member
    // register's right to change members.
    ui->DBGrid1->setReadOnly(true);
    ui->DBGrid1->setZebra(true);
    ui->DBGrid1->setDataset(DM->ds_Localiza);
    ui->DBGrid2->setReadOnly(true);
    ui->DBGrid2->setZebra(true);
    ui->DBGrid2->setStripeColor(ZebraDelegate::grey());
    // Each entry gives the field, its column caption and its width.
    ui->DBGrid2->setDataset(
        DM->DS_Crachas,
        {{QStringLiteral("ID"), QStringLiteral("Código:"), 40},
         {QStringLiteral("NOME"), QStringLiteral("Nome:"), 220},
         {QStringLiteral("TBL_TRATAMENTOS.TRATAMENTO"), QStringLiteral("Tratamento:"), 150}});

    connect(ui->Localiza, &QLineEdit::textChanged, this, guard(this, [this] { LocalizaChange(); }));
    connect(ui->BitBtn1, &QPushButton::clicked, this, guard(this, [this] { BitBtn1Click(); }));
    connect(ui->BitBtn2, &QPushButton::clicked, this, guard(this, [this] { BitBtn2Click(); }));
    connect(ui->BitBtn3, &QPushButton::clicked, this, guard(this, [this] { BitBtn3Click(); }));
    // Double-clicks are taken from the grids' viewports: only one on a data
    // row counts; on empty space below the rows it does nothing.
    ui->DBGrid1->viewport()->installEventFilter(this);
    ui->DBGrid2->viewport()->installEventFilter(this);
    // The queue list is opened once, when the window is built, not on each showing.
    guarded(this, [this] { FormShow(); });
}

TForm_EmissaoCracha::~TForm_EmissaoCracha() = default;

bool TForm_EmissaoCracha::eventFilter(QObject *watched, QEvent *event)
{
    // Only double-clicks are intercepted; every other event goes on to the dialog's normal
    // filtering.
    if (event->type() != QEvent::MouseButtonDblClick)
        return QDialog::eventFilter(watched, event);
    for (DBGrid *grid : {ui->DBGrid1, ui->DBGrid2})
        if (watched == grid->viewport()) {
            // indexAt gives an invalid index for space below the last row, which is why such a
            // click does nothing.
            const QModelIndex cell = grid->indexAt(static_cast<QMouseEvent *>(event)->position().toPoint());
            if (cell.isValid())
                guarded(this, [&] {
                    grid == ui->DBGrid1 ? DBGrid1DblClick(cell.row()) : DBGrid2DblClick(cell.row());
                });
            // Returning true for any double-click on the viewport keeps the grid's own
            // double-click handling from running, whether or not a row was hit.
            return true;
        }
    return QDialog::eventFilter(watched, event);
}

void TForm_EmissaoCracha::FormShow()
{
    FilaDeCrachas::abreFila(*DM->ADOQueryCrachas);
}

void TForm_EmissaoCracha::LocalizaChange()
{
    FilaDeCrachas::localiza(*DM->ADOQueryLocaliza, ui->Localiza->text(), false);
}

void TForm_EmissaoCracha::BitBtn1Click()
{
    // Only the button's contains search refuses an empty field; the per-keystroke prefix search in
    // LocalizaChange runs whatever is typed.
    if (ui->Localiza->text().isEmpty()) {
        QMessageBox::information(this, windowTitle(), QStringLiteral("Entre com NOME "));
        ui->Localiza->setFocus();
        return;
    }
    FilaDeCrachas::localiza(*DM->ADOQueryLocaliza, ui->Localiza->text(), true);
}

void TForm_EmissaoCracha::DBGrid1DblClick(int row)
{
    Dataset &localiza = *DM->ADOQueryLocaliza;
    // The grid row is checked against the list's record count before it is used as a record
    // position.
    if (!localiza.isActive() || row < 0 || row >= localiza.recordCount())
        return;
    // enfileira reads the current row, so the clicked row must be made current first.
    localiza.moveTo(row);
    if (FilaDeCrachas::enfileira(*DM->ADOQueryInsereCracha, localiza))
        FilaDeCrachas::abreFila(*DM->ADOQueryCrachas);
}

void TForm_EmissaoCracha::DBGrid2DblClick(int row)
{
    Dataset &fila = *DM->ADOQueryCrachas;
    if (!fila.isActive() || row < 0 || row >= fila.recordCount())
        return;
    fila.moveTo(row);
    // The name and ID are read before the dialog opens, while the clicked row is still current.
    const QString nome = fila.asString(QStringLiteral("NOME"));
    const qint64 id = fila.asInteger(QStringLiteral("ID"));
    const auto resposta = QMessageBox::question(this, windowTitle(),
                                                QStringLiteral("Confirma a Exclusão do Crachá de ") + nome
                                                    + QStringLiteral(" ??? "),
                                                QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    if (resposta == QMessageBox::Yes)
        FilaDeCrachas::exclui(*DM->ADOQuery_ExcluiCracha, id);
    // The queue is reopened whatever the answer.
    FilaDeCrachas::abreFila(fila);
}

void TForm_EmissaoCracha::BitBtn3Click()
{
    const auto resposta =
        QMessageBox::question(this, windowTitle(), QStringLiteral("Confirma a Exclusão dos Crachás ?"),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    if (resposta == QMessageBox::Yes) {
        // Emptying goes straight through the connection; the queue grid is reopened only after it,
        // while the search field is cleared and focused either way.
        FilaDeCrachas::limpa(DM->ADOConexao);
        FilaDeCrachas::abreFila(*DM->ADOQueryCrachas);
    }
    ui->Localiza->clear();
    ui->Localiza->setFocus();
}

void TForm_EmissaoCracha::BitBtn2Click()
{
    QString erro;
    // An empty `m_pastaProgramas`, the default, makes the printer be looked for beside the
    // executable.
    if (!FilaDeCrachas::iniciaImpressora(&erro, m_pastaProgramas))
        QMessageBox::warning(this, windowTitle(), erro);
}
