#pragma once

#include "FilaDeCrachas.h"

#include <QDialog>
#include <QString>

#include <memory>

class Database;
class Dataset;

namespace Ui {
class TForm_EmissaoCracha;
}

// The badge queue's rules, apart from the window: the statements over
// TBL_CRACHAS and the member search, and the start of the card printer. The
// queue's list is statementQ (FilaDeCrachas.h), which the card printer
// reads too. Every value is bound; names with quotes queue like any other.
namespace FilaDeCrachas {

// The member search (parameter wNome, a LIKE pattern with "\" as escape,
// in the search form of nomeDeBusca()), over the stored search form of the
// name (NOME_BUSCA, lower case without accents) as the member register
// searches.
QString statementS();

// Reopens the queue list with statementQ.
void abreFila(Dataset &ADOQueryCrachas);
// Members whose name begins with `texto` (contem false) or contains it,
// ignoring case and accents ("jose" finds "JOSÉ"); "%" and "_" typed by the
// user are taken as they are.
void localiza(Dataset &ADOQueryLocaliza, const QString &texto, bool contem);
// Queues the search list's current row (its ID, NOME and form-of-address
// name); false, and nothing written, when the list has no current row.
[[nodiscard]] bool enfileira(Dataset &ADOQueryInsereCracha, const Dataset &ADOQueryLocaliza);
// Removes every queue row of that member.
void exclui(Dataset &ADOQuery_ExcluiCracha, qint64 id);
// Empties the queue.
void limpa(Database &database);

// The card printer's file in `pasta` (the executables' folder by default).
QString programaDeCrachas(const QString &pasta = {});
// Starts the card printer without waiting for it; false with the reason in
// Portuguese in `erro` when it is missing or does not start.
bool iniciaImpressora(QString *erro, const QString &pasta = {});

} // namespace FilaDeCrachas

// "Emissão de Crachá/Vozodezivedu": search members by name, double-click to
// queue one, double-click a queued member to remove them, empty the queue,
// and start the card printer. Both grids are read-only.
class TForm_EmissaoCracha : public QDialog
{
    Q_OBJECT
public:
    explicit TForm_EmissaoCracha(QWidget *owner = nullptr);
    ~TForm_EmissaoCracha() override;

    // Where "Imprimir Crachas da Tabela" looks for the card printer (tests).
    void setPastaDosProgramas(const QString &pasta) { m_pastaProgramas = pasta; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormShow();
    void LocalizaChange();
    void BitBtn1Click();
    void DBGrid1DblClick(int row);
    void DBGrid2DblClick(int row);
    void BitBtn2Click();
    void BitBtn3Click();

    std::unique_ptr<Ui::TForm_EmissaoCracha> ui;
    QString m_pastaProgramas;
};
