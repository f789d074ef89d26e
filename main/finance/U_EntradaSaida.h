#pragma once

#include "LivroCaixa.h"
#include "RelEntradaSaida.h"

#include <QDialog>

#include <functional>
#include <memory>

namespace Ui {
class TForm_CadEntradaSaida;
}
class DBLookupComboBox;
class Dataset;
class QLineEdit;
class QModelIndex;

// The cash book: entries of money coming in (CREDITO) and going out
// (DEBITO) of each congregation, searched by period with the period's
// balance, and the cash book's seven reports. The rules live in LivroCaixa
// and RelEntradaSaida; this window binds them to its controls.
class TForm_CadEntradaSaida : public QDialog
{
    Q_OBJECT
public:
    explicit TForm_CadEntradaSaida(QWidget *owner = nullptr);
    ~TForm_CadEntradaSaida() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void FormShow();
    void FormClose();
    void cboTipoChange();
    void btnNovoClick();
    void btnGravarClick();
    void gridEntradaSaidaCellClick(const QModelIndex &index);
    void btnEditarClick();
    void btnExcluirClick();
    void btnBuscarClick();
    void TabSheet2Show();
    void TabSheet2Exit();
    void paginaMudou(int pagina);

    void btnImprimirClick();
    void btnImpCategoriaClick();
    void btnEspecificarCategoriaClick();
    void btnImprimirCreditosClick();
    void btnImprimirDebitosClick();
    void BitBtn1Click();
    void btnRelatorioGeralClick();

    RelEntradaSaida::Periodo periodoCategorias() const;
    void LimpaDados();
    // The entry page as typed; nothing, after telling the user why, when it
    // cannot be written.
    std::optional<LivroCaixa::Lancamento> lancamentoDigitado();
    // Opens the list with the search page's period and congregation.
    void abreLista();
    void fechaLista();
    void mostraSaldo();
    // Shows the report, after the no-rows message where the report has one.
    // Builds the report (progress and Cancelar when long), says when the
    // period had no rows, and previews it.
    void mostra(const std::function<report::ReportDocument()> &monta,
                const Dataset *avisaSemRegistros = nullptr);

    // False, after asking for one, when no congregation is chosen in the box.
    bool igrejaEscolhida(const DBLookupComboBox *igrejas);
    void erro(const QString &texto);
    void informa(const QString &texto);

    std::unique_ptr<Ui::TForm_CadEntradaSaida> ui;
    int m_paginaAnterior = 0;
    // The entry loaded from the list, as it was stored then; none once the
    // entry page was cleared.
    LivroCaixa::Lido m_carregado;
};
