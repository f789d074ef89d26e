/*
 * Cash-book window. The first page enters and edits single entries, the search page lists one
 * congregation's entries over a period with their balance, and the report buttons build the seven
 * `RelEntradaSaida` reports. Checks and writes go through `LivroCaixa`: `confere` validates the
 * typed entry and `Gravador` inserts, changes or deletes it. `m_carregado` keeps the entry as read
 * from the grid, so `altera` and `exclui` can tell whether another user changed or deleted it, or
 * whether it came from a tithe. `Query_EntradaSaida` is shared between the search list and the
 * loading of one entry: a grid click swaps its SQL to a single entry, and `abreLista` swaps it
 * back. `dataDe` throws on a bad date, which ends the handler that called it.
 */
#include "U_EntradaSaida.h"
#include "ui_U_EntradaSaida.h"

#include "CharCase.h"
#include "DateText.h"
#include "EnterMovesFocus.h"
#include "EscapeKeepsOpen.h"
#include "FrmDM.h"
#include "HandlerGuard.h"
#include "RelEntradaSaida.h"

#include <ReportPreview.h>

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMessageBox>

#include <stdexcept>

namespace {

// Balance colours: red when below zero, blue for zero and above.
const QColor kSaldoNegativo(Qt::red);
const QColor kSaldoPositivo(Qt::blue);
// The shared ending of the edit and delete conflict messages.
const QString kAlteradoPorOutro = QStringLiteral(
    "outro usuário o alterou depois que ele foi carregado. Busque-o de novo para ver como ficou.");

// The date a period box holds; a box that holds none stops the handler.
QDate dataDe(const QLineEdit *caixa)
{
    // Any text that `fromBr` cannot turn into a valid date throws. The message quotes the text as
    // the box shows it.
    const QDate data = DateText::fromBr(caixa->text());
    if (!data.isValid())
        throw std::runtime_error(QStringLiteral("\"%1\" não é uma data válida (dia/mês/ano).")
                                     .arg(caixa->displayText())
                                     .toStdString());
    return data;
}

RelEntradaSaida::Periodo periodoDe(const QLineEdit *inicio, const QLineEdit *fim)
{
    // A braced list is evaluated left to right, so the start box is checked first and its error is
    // the one reported when both are bad.
    return {dataDe(inicio), dataDe(fim)};
}

} // namespace

TForm_CadEntradaSaida::TForm_CadEntradaSaida(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , ui(std::make_unique<Ui::TForm_CadEntradaSaida>())
{
    ui->setupUi(this);
    EnterMovesFocus::install(this);
    // Esc would close the window and drop the entry being typed.
    EscapeKeepsOpen::install(this);
    // Typed descriptions are forced to upper case.
    ui->txtDescricao->setValidator(new CharCaseValidator(CharCase::Upper, ui->txtDescricao));
    ui->gridEntradaSaida->setReadOnly(true);
    ui->gridEntradaSaida->setZebra(true);

    // Every button is connected the same way: clicked, wrapped by `guard`, then the member
    // handler.
    const auto liga = [this](QPushButton *botao, void (TForm_CadEntradaSaida::*handler)()) {
        connect(botao, &QPushButton::clicked, this, guard(this, [this, handler] { (this->*handler)(); }));
    };
    liga(ui->btnNovo, &TForm_CadEntradaSaida::btnNovoClick);
    liga(ui->btnGravar, &TForm_CadEntradaSaida::btnGravarClick);
    liga(ui->btnEditar, &TForm_CadEntradaSaida::btnEditarClick);
    liga(ui->btnExcluir, &TForm_CadEntradaSaida::btnExcluirClick);
    liga(ui->btnBuscar, &TForm_CadEntradaSaida::btnBuscarClick);
    liga(ui->btnImprimir, &TForm_CadEntradaSaida::btnImprimirClick);
    liga(ui->btnImpCategoria, &TForm_CadEntradaSaida::btnImpCategoriaClick);
    liga(ui->btnEspecificarCategoria, &TForm_CadEntradaSaida::btnEspecificarCategoriaClick);
    liga(ui->btnImprimirCreditos, &TForm_CadEntradaSaida::btnImprimirCreditosClick);
    liga(ui->btnImprimirDebitos, &TForm_CadEntradaSaida::btnImprimirDebitosClick);
    liga(ui->BitBtn1, &TForm_CadEntradaSaida::BitBtn1Click);
    liga(ui->btnRelatorioGeral, &TForm_CadEntradaSaida::btnRelatorioGeralClick);
    // The category list follows the chosen type through `cboTipoChange`.
    connect(ui->cboTipo, &QComboBox::currentTextChanged, this, guard(this, [this] { cboTipoChange(); }));
    connect(ui->gridEntradaSaida, &QAbstractItemView::clicked, this,
            guard(this, [this](const QModelIndex &index) { gridEntradaSaidaCellClick(index); }));
    // Page changes go through `paginaMudou`, which decides when the search list opens and closes.
    connect(ui->PageControl1, &QTabWidget::currentChanged, this,
            guard(this, [this](int pagina) { paginaMudou(pagina); }));

    guarded(this, [this] { FormShow(); });
}

TForm_CadEntradaSaida::~TForm_CadEntradaSaida() = default;

void TForm_CadEntradaSaida::closeEvent(QCloseEvent *event)
{
    guarded(this, [this] { FormClose(); });
    QDialog::closeEvent(event);
}

void TForm_CadEntradaSaida::FormShow()
{
    DM->ADOTable_Ministerios->open();
    // The ministries table feeds all three congregation boxes, and `FormClose` closes it again.
    for (DBLookupComboBox *igrejas :
         {ui->DBLookupComboBox_Igrejas, ui->DBLookupComboBox_Igrejas2, ui->DBLookupIgrejasCategorias})
        igrejas->setListSource(DM->DS_Ministerio, QStringLiteral("ID"), QStringLiteral("MINISTERIO"));
    for (DBLookupComboBox *categorias : {ui->DBLookupComboBox_Categoria, ui->DBLookupCategorias})
        categorias->setListSource(DM->DS_Categorias, QStringLiteral("ID"), QStringLiteral("CATEGORIA"));
    // The category list matches the type box from the start, so a debit
    // cannot be filed under a credit category.
    cboTipoChange();
    ui->gridEntradaSaida->setDataset(
        DM->DS_EntradaSaida,
        {{QStringLiteral("ID"), QStringLiteral("Código:"), 50},
         {QStringLiteral("DATA"), QStringLiteral("Data:"), 85, GridColumn::Kind::Date},
         {QStringLiteral("DESCRICAO"), QStringLiteral("Descrição:"), 375},
         {QStringLiteral("TIPO"), QStringLiteral("Tipo:"), 70},
         {QStringLiteral("DEBITO"), QStringLiteral("Débito:"), 120, GridColumn::Kind::Money},
         {QStringLiteral("CREDITO"), QStringLiteral("Crédito:"), 120, GridColumn::Kind::Money}});
    // The list starts closed and the balance label blank, so nothing shows until a search.
    fechaLista();

    ui->PageControl1->setCurrentWidget(ui->TabSheet1);
    // The entry date starts as today, and all three period pairs start as the current month, first
    // to last day.
    const QDate hoje = QDate::currentDate();
    ui->mskData->setText(DateText::toBr(hoje));
    const QString inicio = DateText::toBr(QDate(hoje.year(), hoje.month(), 1));
    const QString fim = DateText::toBr(QDate(hoje.year(), hoje.month(), hoje.daysInMonth()));
    for (QLineEdit *caixa :
         {ui->mskDataInicialConsultas, ui->mskDataInicialCategorias, ui->mskDataInicialGeral})
        caixa->setText(inicio);
    for (QLineEdit *caixa : {ui->mskDataFinalConsultas, ui->mskDataFinalCategorias, ui->mskDataFinalGeral})
        caixa->setText(fim);
}

void TForm_CadEntradaSaida::FormClose()
{
    fechaLista();
    DM->ADOTable_Ministerios->close();
    // Closes the category query that `cboTipoChange` opened.
    DM->Query_Categorias->close();
}

void TForm_CadEntradaSaida::cboTipoChange()
{
    Dataset *categorias = DM->Query_Categorias;
    // The SQL and parameter are set on every change, so the list holds only the categories of the
    // type text shown, for example only debit categories while the box shows the debit type.
    categorias->setSql(LivroCaixa::sqlCategorias());
    categorias->setParam(QStringLiteral("wtipo"), ui->cboTipo->currentText());
    categorias->open();
}

void TForm_CadEntradaSaida::LimpaDados()
{
    ui->txtDescricao->clear();
    ui->txtValor->setText(QStringLiteral("0,00"));
    ui->txtID->clear();
    // Resetting `m_carregado` clears its `idDizimo`, so a cleared form is no longer treated as a
    // loaded tithe entry.
    m_carregado = {};
}

void TForm_CadEntradaSaida::btnNovoClick()
{
    ui->PageControl1->setCurrentWidget(ui->TabSheet1);
    ui->mskData->setText(DateText::toBr(QDate::currentDate()));
    ui->mskData->setFocus();
    // `LimpaDados` does not touch the date, so the date just set to today stays.
    LimpaDados();
}

std::optional<LivroCaixa::Lancamento> TForm_CadEntradaSaida::lancamentoDigitado()
{
    QString motivo;
    auto lancamento =
        LivroCaixa::confere(DM->ADOConexao,
                            {ui->mskData->text(), ui->txtDescricao->text(), ui->cboTipo->currentText(),
                             ui->DBLookupComboBox_Categoria->keyValue(),
                             ui->DBLookupComboBox_Igrejas->keyValue(), ui->txtValor->text()},
                            &motivo);
    // On failure the reason is shown here and an empty result is returned, so callers only need to
    // return.
    if (!lancamento)
        erro(motivo);
    return lancamento;
}

void TForm_CadEntradaSaida::btnGravarClick()
{
    // An entry loaded from a tithe is not saved again as a new entry.
    if (m_carregado.idDizimo) {
        erro(LivroCaixa::textoCopiaDoDizimo());
        return;
    }
    const auto lancamento = lancamentoDigitado();
    if (!lancamento)
        return;
    // This always inserts a new entry, even when one is loaded; changing a loaded entry goes
    // through `btnEditarClick`.
    LivroCaixa::Gravador(DM->ADOConexao).grava(*lancamento);
    // The list is closed because it no longer matches the stored rows; a new search shows the
    // entry.
    fechaLista();
    informa(QStringLiteral("Registro gravado com Sucesso !!!"));
    LimpaDados();
    ui->btnNovo->setFocus();
}

void TForm_CadEntradaSaida::gridEntradaSaidaCellClick(const QModelIndex &index)
{
    Dataset *lista = DM->Query_EntradaSaida;
    if (!index.isValid() || !lista->isActive() || index.row() >= lista->recordCount())
        return;
    // The ID is read before the query is closed and its SQL replaced.
    const QVariant id = lista->valueAt(index.row(), QStringLiteral("ID"));
    lista->close();
    lista->setSql(LivroCaixa::sqlLancamento());
    lista->setParam(QStringLiteral("WID"), id);
    // From here `Query_EntradaSaida` holds only this entry, so the grid and the balance show that
    // one row until `abreLista` restores the search.
    lista->open();
    mostraSaldo();
    // Empty when the entry was deleted after the list was loaded; the form is then left as it was.
    if (lista->isEmpty())
        return;
    // `altera` and `exclui` compare the stored row against this copy.
    m_carregado = LivroCaixa::lido(*lista);
    ui->txtID->setText(lista->asString(QStringLiteral("ID")));
    ui->mskData->setText(DateText::toBr(lista->asDate(QStringLiteral("DATA"))));
    // As stored: the upper case applies to what is typed ("Dízimo de: ..."
    // stays as the tithe wrote it).
    setTextAsStored(ui->txtDescricao, lista->asString(QStringLiteral("DESCRICAO")));
    // The type first: it filters the category list the entry's category is
    // then shown from.
    const QString tipo = lista->asString(QStringLiteral("TIPO"));
    ui->cboTipo->setCurrentText(tipo);
    ui->DBLookupComboBox_Categoria->setKeyValue(lista->value(QStringLiteral("IDCATEGORIA")));
    ui->DBLookupComboBox_Igrejas->setKeyValue(lista->value(QStringLiteral("IDIGREJA")));
    // The value is read from the column matching the type: `DEBITO` for a debit, `CREDITO` for any
    // other type.
    const QString valor = tipo == LivroCaixa::kDebito ? QStringLiteral("DEBITO") : QStringLiteral("CREDITO");
    ui->txtValor->setAmount(lista->asMoney(valor));
    ui->PageControl1->setCurrentWidget(ui->TabSheet1);
}

void TForm_CadEntradaSaida::btnEditarClick()
{
    // An empty ID means nothing is loaded, since `LimpaDados` clears it.
    if (ui->txtID->text().isEmpty()) {
        erro(QStringLiteral("Localize e escolha um registro para edição !!!"));
        return;
    }
    if (m_carregado.idDizimo) {
        erro(LivroCaixa::textoDoDizimo());
        return;
    }
    // The typed entry is validated before the question, so the user is never asked to confirm an
    // entry that would be refused.
    const auto lancamento = lancamentoDigitado();
    if (!lancamento)
        return;
    if (QMessageBox::question(this, QStringLiteral("Edição de registro"),
                              QStringLiteral("Confirma a edição do registro ?"),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
        != QMessageBox::Yes)
        return;
    // A conflict shows its reason and keeps the form, so the user can search again before
    // retrying.
    switch (LivroCaixa::Gravador(DM->ADOConexao).altera(m_carregado, *lancamento)) {
    case LivroCaixa::Desfecho::Feito:
        break;
    case LivroCaixa::Desfecho::AlteradoPorOutro:
        erro(QStringLiteral("O lançamento não foi alterado: ") + kAlteradoPorOutro);
        return;
    case LivroCaixa::Desfecho::ExcluidoPorOutro:
        erro(QStringLiteral("O lançamento não foi alterado: ele foi excluído por outro usuário."));
        return;
    case LivroCaixa::Desfecho::DoDizimo:
        erro(LivroCaixa::textoDoDizimo());
        return;
    }
    // After a change the list is closed, because it no longer matches the stored rows; the form
    // keeps the new values.
    fechaLista();
    informa(QStringLiteral("Registro alterado com Sucesso !!!"));
}

void TForm_CadEntradaSaida::btnExcluirClick()
{
    if (ui->txtID->text().isEmpty()) {
        erro(QStringLiteral("Localize e escolha um registro para exclusão !!!"));
        return;
    }
    if (m_carregado.idDizimo) {
        erro(LivroCaixa::textoDoDizimo());
        return;
    }
    if (QMessageBox::question(this, QStringLiteral("Pergunta"),
                              QStringLiteral("Deseja remover este lançamento?"),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
        != QMessageBox::Yes)
        return;
    // A tithe entry leaves the form as it is. Any other outcome clears the form and reloads the
    // list, then explains a conflict if there was one.
    const LivroCaixa::Desfecho desfecho = LivroCaixa::Gravador(DM->ADOConexao).exclui(m_carregado);
    if (desfecho == LivroCaixa::Desfecho::DoDizimo) {
        erro(LivroCaixa::textoDoDizimo());
        return;
    }
    LimpaDados();
    abreLista();
    if (desfecho == LivroCaixa::Desfecho::AlteradoPorOutro)
        erro(QStringLiteral("O lançamento não foi excluído: ") + kAlteradoPorOutro);
    else if (desfecho == LivroCaixa::Desfecho::ExcluidoPorOutro)
        erro(QStringLiteral("O lançamento não foi excluído: ele já havia sido "
                            "excluído por outro usuário."));
}

void TForm_CadEntradaSaida::abreLista()
{
    // The period is read first, so a bad date throws before the list is closed.
    const RelEntradaSaida::Periodo periodo =
        periodoDe(ui->mskDataInicialConsultas, ui->mskDataFinalConsultas);
    Dataset *lista = DM->Query_EntradaSaida;
    lista->close();
    // This restores the search SQL, which a grid click may have replaced with the single-entry
    // one.
    lista->setSql(LivroCaixa::sqlBusca());
    LivroCaixa::definePeriodo(*lista, periodo.inicio, periodo.fim);
    lista->setParam(QStringLiteral("widigreja"), ui->DBLookupComboBox_Igrejas2->keyValue());
    lista->open();
    mostraSaldo();
}

void TForm_CadEntradaSaida::fechaLista()
{
    DM->Query_EntradaSaida->close();
    // A "." and the default palette mark that no list is open.
    ui->lblSaldo->setText(QStringLiteral("."));
    ui->lblSaldo->setPalette(QPalette());
}

void TForm_CadEntradaSaida::mostraSaldo()
{
    // The balance comes from the rows the query holds now, which may be the single entry a grid
    // click loaded.
    const Money saldo = LivroCaixa::saldo(*DM->Query_EntradaSaida);
    ui->lblSaldo->setText(LivroCaixa::textoSaldo(saldo));
    QPalette cores = ui->lblSaldo->palette();
    cores.setColor(QPalette::Window, saldo < Money() ? kSaldoNegativo : kSaldoPositivo);
    cores.setColor(QPalette::WindowText, Qt::white);
    ui->lblSaldo->setPalette(cores);
}

void TForm_CadEntradaSaida::btnBuscarClick()
{
    // A search needs a congregation.
    if (!igrejaEscolhida(ui->DBLookupComboBox_Igrejas2))
        return;
    fechaLista();
    abreLista();
    // The message comes after the list has opened empty, so the grid shows the empty result behind
    // it.
    if (DM->Query_EntradaSaida->isEmpty())
        informa(QStringLiteral("Não foi encontrado registros nesse período !!!"));
}

void TForm_CadEntradaSaida::TabSheet2Show()
{
    abreLista();
}

void TForm_CadEntradaSaida::TabSheet2Exit()
{
    fechaLista();
}

void TForm_CadEntradaSaida::paginaMudou(int pagina)
{
    // `std::exchange` returns the page left and stores the one shown, so the next change sees this
    // page as the previous one.
    const int anterior = std::exchange(m_paginaAnterior, pagina);
    QWidget *mostrada = ui->PageControl1->widget(pagina);
    // Going from the search page to the entry page, as a grid click does, keeps the list open;
    // leaving for any other page closes it. Coming back to the search page always runs `abreLista`
    // again.
    if (ui->PageControl1->widget(anterior) == ui->TabSheet2 && mostrada != ui->TabSheet1)
        TabSheet2Exit();
    if (mostrada == ui->TabSheet2)
        TabSheet2Show();
}

// ---- reports ---------------------------------------------------------------

RelEntradaSaida::Periodo TForm_CadEntradaSaida::periodoCategorias() const
{
    // Shared by the category-page reports; a bad date in either box throws here.
    return periodoDe(ui->mskDataInicialCategorias, ui->mskDataFinalCategorias);
}

void TForm_CadEntradaSaida::mostra(const std::function<report::ReportDocument()> &monta,
                                   const Dataset *avisaSemRegistros)
{
    // `buildReport` runs `monta` before returning, so the by-reference captures in the callers
    // stay valid. An empty result ends here without a preview.
    const std::optional<report::ReportDocument> impresso = report::buildReport(monta, windowTitle(), this);
    if (!impresso)
        return;
    // Emptiness is checked after the build, because the run reopens the query and leaves it open.
    if (avisaSemRegistros && avisaSemRegistros->isEmpty())
        informa(QStringLiteral("Não foi encontrado registros nesse período !!!"));
    report::previewReport(*impresso, this);
}

void TForm_CadEntradaSaida::btnImprimirClick()
{
    Dataset *lista = DM->Query_EntradaSaida;
    // The list must be open. An open but empty list prints nothing and shows no message.
    if (!lista->isActive())
        throw std::runtime_error("Faça a consulta antes de imprimir.");
    if (lista->isEmpty())
        return;
    mostra(
        [&] { return RelEntradaSaida::entradaSaida(*lista, ui->DBLookupComboBox_Igrejas2->currentText()); });
}

void TForm_CadEntradaSaida::btnImpCategoriaClick()
{
    Dataset *query = DM->Query_EntradaSaidaCategorias;
    mostra([&] {
        return RelEntradaSaida::porCategoria(*query, periodoCategorias(),
                                             ui->DBLookupIgrejasCategorias->keyValue());
    });
}

void TForm_CadEntradaSaida::btnEspecificarCategoriaClick()
{
    Dataset *query = DM->Query_EspecificarCategoria;
    mostra([&] {
        return RelEntradaSaida::categoriaEspecifica(*query, periodoCategorias(),
                                                    ui->DBLookupIgrejasCategorias->keyValue(),
                                                    ui->DBLookupCategorias->keyValue());
    });
}

bool TForm_CadEntradaSaida::igrejaEscolhida(const DBLookupComboBox *igrejas)
{
    // A valid key means a congregation is picked.
    if (igrejas->keyValue().isValid())
        return true;
    informa(QStringLiteral("Escolha uma Igreja para sua Consulta !!!"));
    return false;
}

void TForm_CadEntradaSaida::btnImprimirCreditosClick()
{
    // The credit and debit reports require a congregation; the category reports and the chart do
    // not check for one.
    if (!igrejaEscolhida(ui->DBLookupIgrejasCategorias))
        return;
    Dataset *query = DM->Query_EntradaSaidaCreditos;
    mostra(
        [&] {
            return RelEntradaSaida::creditos(*query, periodoCategorias(),
                                             ui->DBLookupIgrejasCategorias->keyValue());
        },
        query);
}

void TForm_CadEntradaSaida::btnImprimirDebitosClick()
{
    if (!igrejaEscolhida(ui->DBLookupIgrejasCategorias))
        return;
    Dataset *query = DM->Query_EntradaSaidaDebitos;
    mostra(
        [&] {
            // The congregation's name text is passed along with its key.
            return RelEntradaSaida::debitos(*query, periodoCategorias(),
                                            ui->DBLookupIgrejasCategorias->keyValue(),
                                            ui->DBLookupIgrejasCategorias->currentText());
        },
        query);
}

void TForm_CadEntradaSaida::BitBtn1Click()
{
    // The chart reads the same debits query as the debits report, with no check for a chosen
    // congregation.
    Dataset *query = DM->Query_EntradaSaidaDebitos;
    mostra([&] {
        return RelEntradaSaida::graficoDebitos(*query, periodoCategorias(),
                                               ui->DBLookupIgrejasCategorias->keyValue());
    });
}

void TForm_CadEntradaSaida::btnRelatorioGeralClick()
{
    Dataset *query = DM->Query_EntradaSaidaGeral;
    mostra(
        [&] {
            // The general report takes only its own period, from the third pair of date boxes.
            return RelEntradaSaida::geral(*query, periodoDe(ui->mskDataInicialGeral, ui->mskDataFinalGeral));
        },
        query);
}

// ---- messages --------------------------------------------------------------

void TForm_CadEntradaSaida::erro(const QString &texto)
{
    // Error and information messages both carry the application's display name as their title.
    QMessageBox::critical(this, QGuiApplication::applicationDisplayName(), texto);
}

void TForm_CadEntradaSaida::informa(const QString &texto)
{
    QMessageBox::information(this, QGuiApplication::applicationDisplayName(), texto);
}
