/*
 * Member searches on the pages of PageControl1, each filling its grid and remembering its search
 * so that page's print button can report on it. Small lists run a Dataset from DM, while the
 * groups, general and neighbourhood lists use LinhasPorPagina models that read 100 rows at a time
 * as the grid scrolls. consulta and consultaPorPaginas record, per page, the last Busca in
 * m_ultimaBusca and the row count in m_encontrados, and imprime reads both back. Button, tab and
 * show/close handlers all run through guard or guarded, and the treatment and marital-status
 * counts are reread whenever they may be shown.
 */
#include "U_Consultas.h"
#include "ui_U_Consultas.h"

#include "CharCase.h"
#include "ApplicationTitle.h"
#include "EnterMovesFocus.h"
#include "FrmDM.h"
#include "HandlerGuard.h"
#include "RelConsultas.h"

#include <ReportPreview.h>

#include <QCloseEvent>
#include <QHeaderView>
#include <QMessageBox>
#include <QStyle>
#include <QTableView>

using ConsultasMembros::Busca;

namespace {

// The Pagina value is used directly as the index into the per-page arrays m_ultimaBusca and
// m_encontrados.
std::size_t indice(ConsultasMembros::Pagina pagina)
{
    return static_cast<std::size_t>(pagina);
}

// The item a choice box shows: its index, or -1 for typed text that is not
// one of its items.
int escolhido(const QComboBox *caixa)
{
    // The item texts are copied out so itemEscolhido can match the typed text against them.
    QStringList itens;
    for (int i = 0; i < caixa->count(); ++i)
        itens.append(caixa->itemText(i));
    return ConsultasMembros::itemEscolhido(itens, caixa->currentText());
}

// Phone columns are wide enough for "(11) 99999-9999" whatever the grid
// shows: the grids that list every column give them no width of their own,
// and a view's default cuts a mobile number. A column's header is its
// field's name unless a caption was given (none of the phones has one).
void alargaTelefones(QTableView *grade)
{
    static const QStringList telefones = {QStringLiteral("TELEFONE1"), QStringLiteral("TELEFONE2"),
                                          QStringLiteral("CELULAR"), QStringLiteral("TELEFONE_PAIS_ORIGEM")};
    const QAbstractItemModel *modelo = grade->model();
    // A grid with no model yet has no columns to widen.
    if (!modelo)
        return;
    // Focus-frame margin plus one on each side: a margin of 2 gives 6, so the width is the text's
    // advance plus 6 plus 4.
    const int margens = 2 * (grade->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grade) + 1);
    const int largura =
        grade->fontMetrics().horizontalAdvance(QStringLiteral("(11) 99999-9999")) + margens + 4;
    // Columns are matched by header text and only ever widened: qMax keeps a width already larger,
    // such as the 170 set for TELEFONE_PAIS_ORIGEM.
    for (int coluna = 0; coluna < modelo->columnCount(); ++coluna)
        if (telefones.contains(modelo->headerData(coluna, Qt::Horizontal).toString()))
            grade->setColumnWidth(coluna, qMax(grade->columnWidth(coluna), largura));
}

} // namespace

TForm_Consulta::TForm_Consulta(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , ui(std::make_unique<Ui::TForm_Consulta>())
{
    // setupUi must run before any ui member is touched below.
    ui->setupUi(this);
    EnterMovesFocus::install(this);
    // The validator is parented to the edit, so Qt deletes it with the edit.
    ui->edBairro->setValidator(new CharCaseValidator(CharCase::Upper, ui->edBairro));
    ui->gridGrupos->horizontalHeader()->setCursor(Qt::PointingHandCursor);
    ui->PageControl1->setCurrentWidget(ui->TS_Grupos);
    // No month chosen, the prompt shown as the box's text.
    ui->cbMesAni->setCurrentIndex(-1);
    // While the index is -1, the first item's text is shown as typed text, so no month is
    // selected.
    ui->cbMesAni->setEditText(ui->cbMesAni->itemText(0));

    // Each button is paired with its handler, and every pair is connected the same way, through
    // guard.
    const std::pair<QAbstractButton *, void (TForm_Consulta::*)()> botoes[] = {
        {ui->btConsultarGrupos, &TForm_Consulta::btConsultarGruposClick},
        {ui->btConsultarAni, &TForm_Consulta::btConsultarAniClick},
        {ui->btConsultarPara, &TForm_Consulta::btConsultarParaClick},
        {ui->btConsultarDatas, &TForm_Consulta::btConsultarDatasClick},
        {ui->btConsultarGeral, &TForm_Consulta::btConsultarGeralClick},
        {ui->btConsultarBairro, &TForm_Consulta::btConsultarBairroClick},
        {ui->btImprimirGrupos, &TForm_Consulta::btImprimirGruposClick},
        {ui->btImprimirAni, &TForm_Consulta::btImprimirAniClick},
        {ui->bt_imprimirPara, &TForm_Consulta::bt_imprimirParaClick},
        {ui->BitBtn1, &TForm_Consulta::BitBtn1Click},
        {ui->btImprimir, &TForm_Consulta::btImprimirClick},
        {ui->btImprimeBairro, &TForm_Consulta::btImprimeBairroClick},
    };
    for (const auto &[botao, acao] : botoes)
        connect(botao, &QAbstractButton::clicked, this, guard(this, [this, acao] { (this->*acao)(); }));
    // Unchecking "all groups" shows the group chooser and its label again.
    connect(ui->cbTodosGrupos, &QCheckBox::toggled, this, [this](bool todos) {
        ui->DBLookupGrupo->setVisible(!todos);
        ui->lblGrupo->setVisible(!todos);
    });
    connect(ui->PageControl1, &QTabWidget::currentChanged, this,
            guard(this, [this](int pagina) { paginaMostrada(pagina); }));

    guarded(this, [this] { FormCreate(); });
}

TForm_Consulta::~TForm_Consulta() = default;

void TForm_Consulta::FormCreate()
{
    // Lists shared through DM are opened only when closed, so one another window already opened is
    // not reread.
    for (Dataset *lista : {DM->Query_Grupos, DM->Query_Tratamentos, DM->ADOTable_Ministerios})
        if (!lista->isActive())
            lista->open();
    ui->DBLookupGrupo->setListSource(DM->DS_Grupos);
    ui->DBLookupTratamento->setListSource(DM->DS_Tratamentos);
    for (DBLookupComboBox *igrejas :
         {ui->DBLookupIgrejaGrupos, ui->DBLookupIgrejaAni, ui->DBLookupIgrejaPara})
        igrejas->setListSource(DM->DS_Ministerio);

    // Helper for grid columns: the field name is Latin-1, the caption UTF-8, with width 0 and text
    // kind by default.
    const auto campo = [](const char *nome, const char *titulo = "", int largura = 0,
                          GridColumn::Kind tipo = GridColumn::Kind::Text) {
        return GridColumn{QString::fromLatin1(nome), QString::fromUtf8(titulo), largura, tipo};
    };
    const auto data = GridColumn::Kind::Date;
    // The lists that reach every member of a congregation, or of the
    // church, are read a page at a time, as the grid scrolls.
    constexpr int kPagina = 100;
    // The paged models are children of the dialog and are deleted with it.
    m_grupos = new LinhasPorPagina(DM->ADOConexao, kPagina, this);
    // Only the groups grid gets explicit columns; the phones without a width are widened later by
    // alargaTelefones.
    m_grupos->defineColunas({{QStringLiteral("NOME"), 240},
                             {QStringLiteral("CONGREGAÇÃO"), 160},
                             {QStringLiteral("TELEFONE1")},
                             {QStringLiteral("TELEFONE2")},
                             {QStringLiteral("TELEFONE_PAIS_ORIGEM"), 170},
                             {QStringLiteral("CELULAR")},
                             {QStringLiteral("EMAIL"), 180},
                             {QStringLiteral("OBS"), 200}});
    ui->gridGrupos->setModel(m_grupos);
    m_grupos->ajustaLarguras(*ui->gridGrupos);
    m_geral = new LinhasPorPagina(DM->ADOConexao, kPagina, this);
    ui->gridGeral->setModel(m_geral);
    m_bairro = new LinhasPorPagina(DM->ADOConexao, kPagina, this);
    ui->gridBairro->setModel(m_bairro);
    // A failed page read is shown as a warning carrying the model's reason.
    for (LinhasPorPagina *grade : {m_grupos, m_geral, m_bairro})
        connect(grade, &LinhasPorPagina::leituraFalhou, this,
                [this](const QString &motivo) { QMessageBox::warning(this, windowTitle(), motivo); });
    ui->gridAni->setDataset(DM->ds_Aniversarios,
                            {campo("NOME", "", 240), campo("ENDERECO", "", 220),
                             campo("DATA_NASC", "", 90, data), campo("TELEFONE1"), campo("CELULAR")});
    ui->gridPara->setDataset(DM->DS_Parametrizado,
                             {campo("NOME", "", 240), campo("ENDERECO", "", 220), campo("NUMERO"),
                              campo("TELEFONE1"), campo("TELEFONE2"), campo("CELULAR")});
    // gridDatas shares DS_Parametrizado with gridPara, so a search on either page replaces the
    // rows both show.
    ui->gridDatas->setDataset(DM->DS_Parametrizado,
                              {campo("NOME", "", 240), campo("ENDERECO", "", 220), campo("TRATAMENTO"),
                               campo("EMAIL", "", 180), campo("TELEFONE1"), campo("TELEFONE2"),
                               campo("CELULAR")});
    ui->gridTratamentos->setDataset(DM->DS_Conta_Tratamento,
                                    {campo("TRATAMENTO", "", 200), campo("QUANTIDADE", "", 100)});
    ui->gridEstadoCivil->setDataset(
        DM->DS_ContaEstadoCivil, {campo("ESTADO_CIVIL", "ESTADO CIVIL", 200), campo("QUANTIDADE", "", 100)});
    // Every DBGrid is read-only; all but gridBairro are striped.
    for (DBGrid *grade : findChildren<DBGrid *>()) {
        grade->setReadOnly(true);
        grade->setZebra(grade != ui->gridBairro);
        alargaTelefones(grade);
        // A new search lays the columns out again.
        connect(grade->model(), &QAbstractItemModel::modelReset, grade, [grade] { alargaTelefones(grade); });
    }
    // The marital-status grid takes the window colour as its background.
    QPalette menu = ui->gridEstadoCivil->palette();
    menu.setColor(QPalette::Base, palette().color(QPalette::Window));
    ui->gridEstadoCivil->setPalette(menu);
}

void TForm_Consulta::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only a show the application asks for recounts; a spontaneous show from the window system
    // does not.
    if (!event->spontaneous())
        guarded(this, [this] { FormShow(); });
}

// Both counts are taken again at each showing, so they are current.
void TForm_Consulta::FormShow()
{
    contaTratamentos();
    contaEstadoCivil();
}

void TForm_Consulta::closeEvent(QCloseEvent *event)
{
    // FormClose runs before the base class handles the close.
    guarded(this, [this] { FormClose(); });
    QDialog::closeEvent(event);
}

void TForm_Consulta::FormClose()
{
    // The shared parametrized query is closed so its rows are not held while the dialog is closed.
    DM->ADOQueryParametrizado->close();
}

void TForm_Consulta::paginaMostrada(int pagina)
{
    QWidget *mostrada = ui->PageControl1->widget(pagina);
    // Showing the dates or neighbourhood page closes the shared parametrized query, so rows from
    // another page's search are not shown there; the numbers page recounts treatments.
    if (mostrada == ui->TS_PorDatas || mostrada == ui->TS_PorBairro)
        DM->ADOQueryParametrizado->close();
    else if (mostrada == ui->TS_Numeros)
        contaTratamentos();
}

void TForm_Consulta::contaTratamentos()
{
    // Closing and reopening reruns the count query.
    DM->Query_Conta_Tratamentos->close();
    DM->Query_Conta_Tratamentos->open();
}

void TForm_Consulta::contaEstadoCivil()
{
    DM->Query_ContaEstadoCivil->close();
    DM->Query_ContaEstadoCivil->open();
}

void TForm_Consulta::informa(const QString &texto)
{
    QMessageBox::information(this, applicationTitle(), texto);
}

// --- searches ------------------------------------------------------------

void TForm_Consulta::consulta(Pagina pagina, Dataset *lista, const Busca &busca, QLabel *contagem)
{
    // The count is taken from the executed Dataset, so the label and the print check agree.
    ConsultasMembros::executa(*lista, busca);
    m_ultimaBusca[indice(pagina)] = busca;
    m_encontrados[indice(pagina)] = lista->recordCount();
    contagem->setText(ConsultasMembros::textoContagem(pagina, lista->recordCount()));
}

void TForm_Consulta::consultaPorPaginas(Pagina pagina, LinhasPorPagina *grade, const ListaOrdenada &lista,
                                        const Busca &impressao, QLabel *contagem)
{
    // Until the read and count below return, this page has no search to print.
    m_ultimaBusca[indice(pagina)].reset();
    grade->le(lista);
    // Without a count label, the first page says whether there is anything
    // to print.
    const qint64 encontrados = contagem ? contaAsLinhas(DM->ADOConexao, lista) : grade->rowCount();
    m_ultimaBusca[indice(pagina)] = impressao;
    // The count is narrowed to int for m_encontrados.
    m_encontrados[indice(pagina)] = int(encontrados);
    if (contagem)
        contagem->setText(ConsultasMembros::textoContagem(pagina, int(encontrados)));
}

void TForm_Consulta::btConsultarGruposClick()
{
    // The old rows and search are dropped before the check, so a refused search leaves nothing
    // from the previous one to print.
    m_grupos->limpa();
    m_ultimaBusca[indice(Pagina::Grupos)].reset();
    // recusaGrupos judges the church text and returns a message when the search is refused.
    if (const auto recusa = ConsultasMembros::recusaGrupos(ui->DBLookupIgrejaGrupos->currentText())) {
        informa(*recusa);
        return;
    }
    const bool todos = ui->cbTodosGrupos->isChecked();
    const QVariant grupo = ui->DBLookupGrupo->keyValue();
    const QVariant igreja = ui->DBLookupIgrejaGrupos->keyValue();
    consultaPorPaginas(Pagina::Grupos, m_grupos, ConsultasMembros::gradeDosGrupos(todos, grupo, igreja),
                       ConsultasMembros::grupos(todos, grupo, igreja), ui->lblTotalGrupos);
}

void TForm_Consulta::btConsultarAniClick()
{
    // A month typed outside the list reaches the search as -1.
    consulta(Pagina::Aniversariantes, DM->ADOQuery_Aniversarios,
             ConsultasMembros::aniversariantes(escolhido(ui->cbMesAni), ui->DBLookupIgrejaAni->keyValue()),
             ui->lblTotalAni);
}

void TForm_Consulta::btConsultarParaClick()
{
    consulta(Pagina::Parametrizado, DM->ADOQueryParametrizado,
             ConsultasMembros::parametrizado(ui->rbAtivos->isChecked(), ui->DBLookupTratamento->keyValue(),
                                             ui->DBLookupIgrejaPara->keyValue()),
             ui->lblTotalPara);
}

void TForm_Consulta::btConsultarDatasClick()
{
    // When porDatas returns no search, nothing runs, and the page keeps its previous rows and
    // stored search.
    if (const auto busca = ConsultasMembros::porDatas(escolhido(ui->cbRelatorio), escolhido(ui->cbMesDatas)))
        consulta(Pagina::PorDatas, DM->ADOQueryParametrizado, *busca, ui->lblTotalDatas);
}

void TForm_Consulta::btConsultarGeralClick()
{
    const int classificacao = escolhido(ui->cbClassificado);
    const auto lista = ConsultasMembros::gradeGeral(classificacao);
    const auto impressao = ConsultasMembros::geral(classificacao);
    // Both the grid list and the print search must exist; otherwise the page is left unchanged.
    if (lista && impressao)
        consultaPorPaginas(Pagina::Geral, m_geral, *lista, *impressao, nullptr);
}

void TForm_Consulta::btConsultarBairroClick()
{
    const QString bairro = ui->edBairro->text();
    // The same typed neighbourhood feeds both the grid and the report.
    consultaPorPaginas(Pagina::PorBairro, m_bairro, ConsultasMembros::gradeDoBairro(bairro),
                       ConsultasMembros::porBairro(bairro), ui->lblTotalBairro);
}

// --- printing --------------------------------------------------------------

void TForm_Consulta::imprime(Pagina pagina)
{
    const auto &busca = m_ultimaBusca[indice(pagina)];
    // Printing needs a stored search; pages for which exigeLinhas is true also need at least one
    // row found.
    if (!busca || (ConsultasMembros::exigeLinhas(pagina) && m_encontrados[indice(pagina)] == 0)) {
        informa(ConsultasMembros::avisoSemConsulta(pagina));
        return;
    }
    // The general list of a big church takes seconds to read and lay out:
    // both run under the progress window, with its Cancelar, counted from
    // the click (the rows are read as the report lays them out).
    report::previewReport([&] { return RelConsultas::imprime(pagina, DM->ADOConexao, *busca); },
                          windowTitle(), this);
}

void TForm_Consulta::btImprimirGruposClick()
{
    imprime(Pagina::Grupos);
}

void TForm_Consulta::btImprimirAniClick()
{
    imprime(Pagina::Aniversariantes);
}

void TForm_Consulta::bt_imprimirParaClick()
{
    imprime(Pagina::Parametrizado);
}

// BitBtn1 prints the dates page.
void TForm_Consulta::BitBtn1Click()
{
    imprime(Pagina::PorDatas);
}

void TForm_Consulta::btImprimirClick()
{
    imprime(Pagina::Geral);
}

void TForm_Consulta::btImprimeBairroClick()
{
    imprime(Pagina::PorBairro);
}
