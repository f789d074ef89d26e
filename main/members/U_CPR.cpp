/*
 * Runs the member register window: one member row shown and edited through data-aware controls,
 * plus a search grid, photos, postal-code lookup, letters and printed sheets. The member dataset
 * holds only the shown row, reopened by code in mostraMembro, while m_lista keeps the codes in
 * name order for the navigator. habilita and desabilita switch between browse mode and edit mode
 * through m_emEdicao, the buttons and trava. podeMudarDeMembro must pass before any move. Saves
 * and deletes reload m_lista, so the navigator sees the change.
 */
#include "U_CPR.h"
#include "ui_U_CPR.h"

#include "CadastroMembros.h"
#include "CartasMembro.h"
#include "CharCase.h"
#include "ConsultaCep.h"
#include "DBCheckBox.h"
#include "DateText.h"
#include "EnterMovesFocus.h"
#include "FrmDM.h"
#include "HandlerGuard.h"
#include "ImpressaoDoMembro.h"
#include "NetWorker.h"
#include "PendingRows.h"
#include "PostChecks.h"
#include "ResultadoDaBusca.h"
#include "U_CadProfissoes.h"
#include "U_FormWebCam.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QImageReader>
#include <QMessageBox>
#include <QPixmap>
#include <QStyle>
#include <QToolButton>

#include <stdexcept>

namespace {

// Every method works on this one member dataset of the data module.
Dataset *membros()
{
    return DM->DS_Membros;
}

// The register reads one member row at a time, by code; the list of codes
// in name order lives in the window (MembrosPorNome).
const QString kUmMembro = QStringLiteral("SELECT * FROM TBL_MEMBROS WHERE ID = :wID");

// The navigator's four buttons, as the data-aware navigator draws them.
struct BotaoNavegador
{
    const char *nome;
    QStyle::StandardPixmap icone;
    const char *dica;
};
// The order matters: DBNavigator1Click picks its target by the button's position, 0 to 3.
const BotaoNavegador kNavegador[] = {
    {"btnFirst", QStyle::SP_MediaSkipBackward, "Primeiro Registro"},
    {"btnPrior", QStyle::SP_MediaSeekBackward, "Registro Anterior"},
    {"btnNext", QStyle::SP_MediaSeekForward, "Próximo Registro"},
    {"btnLast", QStyle::SP_MediaSkipForward, "Último Registro"},
};

[[noreturn]] void falha(const QString &texto)
{
    throw std::runtime_error(texto.toStdString());
}

} // namespace

TForm_CPR::TForm_CPR(QWidget *owner, const UserRights &usuario)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , ui(std::make_unique<Ui::TForm_CPR>())
    , m_usuario(usuario)
{
    ui->setupUi(this);
    EnterMovesFocus::install(this);
    // Hidden until a new member, its place kept: the fields beside it and
    // the columns of the page stay where they are when it appears.
    QSizePolicy sugerir = ui->bt_sugerir->sizePolicy();
    sugerir.setRetainSizeWhenHidden(true);
    ui->bt_sugerir->setSizePolicy(sugerir);
    ui->bt_sugerir->hide();
    ui->Localiza->setValidator(new CharCaseValidator(CharCase::Upper, ui->Localiza));

    // The navigator is built by hand inside DBNavigator1: four tool buttons, each passing its
    // index to DBNavigator1Click.
    auto *navegador = new QHBoxLayout(ui->DBNavigator1);
    navegador->setContentsMargins(0, 0, 0, 0);
    navegador->setSpacing(0);
    for (int i = 0; i < 4; ++i) {
        auto *botao = new QToolButton(ui->DBNavigator1);
        botao->setObjectName(QLatin1String(kNavegador[i].nome));
        botao->setIcon(style()->standardIcon(kNavegador[i].icone));
        botao->setToolTip(QString::fromUtf8(kNavegador[i].dica));
        navegador->addWidget(botao);
        connect(botao, &QToolButton::clicked, this, guard(this, [this, i] { DBNavigator1Click(i); }));
    }

    // Each button is paired with its handler, and each is connected through guard.
    const std::pair<QAbstractButton *, void (TForm_CPR::*)()> botoes[] = {
        {ui->BtnIncluir, &TForm_CPR::BtnIncluirClick},
        {ui->BtnAlterar, &TForm_CPR::BtnAlterarClick},
        {ui->BtnExcluir, &TForm_CPR::BtnExcluirClick},
        {ui->BtnGravar, &TForm_CPR::BtnGravarClick},
        {ui->BtnCancelar, &TForm_CPR::BtnCancelarClick},
        {ui->BtnFechar, &TForm_CPR::BtnFecharClick},
        {ui->bt_sugerir, &TForm_CPR::bt_sugerirClick},
        {ui->bt_Localiza, &TForm_CPR::bt_LocalizaClick},
        {ui->SpeedButton2, &TForm_CPR::SpeedButton2Click},
        {ui->BitBtn3, &TForm_CPR::BitBtn3Click},
        {ui->btnWebCam, &TForm_CPR::btnWebCamClick},
        {ui->btIncluiProfissao, &TForm_CPR::btIncluiProfissaoClick},
        {ui->btnBuscaCEP, &TForm_CPR::btnBuscaCEPClick},
        {ui->btnFichaInteira, &TForm_CPR::btnFichaMembroFolhaInteiraClick},
        {ui->btnCartaMudanca, &TForm_CPR::BitBtn1Click},
        {ui->btnFichaMeia, &TForm_CPR::btnFichaMembroMeiaFolhaClick},
    };
    for (const auto &[botao, acao] : botoes)
        connect(botao, &QAbstractButton::clicked, this, guard(this, [this, acao] { (this->*acao)(); }));
    // Each change of the search text runs the search again.
    connect(ui->Localiza, &QLineEdit::textChanged, this, guard(this, [this] { bt_LocalizaClick(); }));
    connect(ui->DBGrid1, &QAbstractItemView::doubleClicked, this, guard(this, [this] { DBGrid1DblClick(); }));
    connect(ui->Outros, &QTabWidget::currentChanged, this, [this] {
        if (ui->Outros->currentWidget() == ui->Localizar)
            ui->Localiza->setFocus();
        else if (ui->Outros->currentWidget() == ui->TS_DadosPessoais)
            atualizaCabecalho();
        else if (ui->Outros->currentWidget() == ui->OutrosTab)
            OutrosTabShow();
    });
    // A letter is merged when it is chosen from the list or Enter is
    // pressed on the typed name, never at each key typed.
    connect(ui->ComboBoxCartas, &QComboBox::activated, this, guard(this, [this] { ComboBoxCartasChange(); }));
    // The filter sends the combo box's events to caixaDeCartas.
    ui->ComboBoxCartas->installEventFilter(this);
    // Leaving the box with a listed name typed in would count as choosing it.
    disconnect(ui->ComboBoxCartas->lineEdit(), &QLineEdit::editingFinished, ui->ComboBoxCartas, nullptr);
    // eventFilter handles clicks on the code and profession fields, and focus leaving the birth
    // date, district and mother fields.
    for (QWidget *vigiado : {static_cast<QWidget *>(ui->DBE_ID), static_cast<QWidget *>(ui->DBE_BAIRRO),
                             static_cast<QWidget *>(ui->DBE_MAE), static_cast<QWidget *>(ui->DBE_DATANASC),
                             static_cast<QWidget *>(ui->DBLookupComboBoxProfissao)})
        vigiado->installEventFilter(this);
    // Whichever way the dialog ends, FormClose closes the datasets.
    connect(this, &QDialog::finished, this, [this] { FormClose(); });

    // Runs once the ui and the connections above exist.
    guarded(this, [this] { FormCreate(); });
}

TForm_CPR::~TForm_CPR() = default;

void TForm_CPR::FormCreate()
{
    Dataset *membro = membros();
    // Code 0 is only a starting value; mostraMembroDaLista at the end opens the real member.
    membro->setSql(kUmMembro);
    membro->setParam(QStringLiteral("wID"), 0);
    // Whatever stores the row (a save, a move, closing), the checks of
    // "&Gravar" come first.
    PostChecks::add(membro, this, [](Dataset &dados) {
        // For a new row, the check gets the typed code and no stored ID. For an edited row it gets
        // no code text and the stored ID.
        const bool novo = dados.state() == Dataset::State::Insert;
        if (const auto recusa =
                CadastroMembros::recusaGravacao(DM->ADOConexao, dados.asString(QStringLiteral("NOME")),
                                                novo ? dados.asString(QStringLiteral("ID")) : QString(),
                                                novo ? QVariant() : dados.value(QStringLiteral("ID"))))
            throw std::runtime_error(recusa->toStdString());
    });
    for (auto *c : ui->Outros->findChildren<DBEdit *>())
        c->bind(membro);
    for (auto *c : ui->Outros->findChildren<DBDateEdit *>())
        c->bind(membro);
    for (auto *c : ui->Outros->findChildren<DBComboBox *>())
        c->bind(membro);
    for (auto *c : ui->Outros->findChildren<DBMemo *>())
        c->bind(membro);
    ui->DBCheckBoxAtivo->bind(membro);
    const std::pair<DBLookupComboBox *, Dataset *> listas[] = {
        {ui->DBLookupComboBoxGrupo, DM->DS_Grupos},
        {ui->DBLookupComboBoxTratamento, DM->DS_Tratamentos},
        {ui->DBLookupComboBoxMinisterio, DM->DS_Ministerio},
        {ui->DBLookupComboBoxEscolaridade, DM->DS_GrauEscolaridade},
        {ui->DBLookupComboBoxProfissao, DM->DS_Profissoes},
    };
    // The lookup queries are opened only when they are not already active.
    for (Dataset *lista : {DM->Query_Grupos, DM->Query_Tratamentos, DM->ADOTable_Ministerios,
                           DM->Query_Profissoes, DM->ADOTableGrauescolaridade})
        if (!lista->isActive())
            lista->open();
    for (const auto &[caixa, lista] : listas) {
        caixa->setListSource(lista);
        caixa->bind(membro);
    }
    // The grid's model is a child of the window, so it goes with it.
    m_busca = new ResultadoDaBusca(DM->ADOConexao, this);
    ui->DBGrid1->setModel(m_busca);
    m_busca->ajustaLarguras(*ui->DBGrid1);
    // A later page that fails to load is reported here as a warning.
    connect(m_busca, &ResultadoDaBusca::leituraFalhou, this,
            [this](const QString &motivo) { QMessageBox::warning(this, windowTitle(), motivo); });

    connect(membro, &Dataset::rowChanged, this, [this] {
        // Counts shown rows. btnBuscaCEPClick stores the count, and recebeEndereco compares it to
        // drop an address that arrives for an earlier member.
        ++m_membroMostrado;
        atualizaCabecalho();
        atualizaIdade();
        mostraFoto();
    });
    connect(membro, &Dataset::dataChanged, this, [this](const QString &campo) {
        // An empty field name stands for every field.
        if (campo.isEmpty() || campo == QLatin1String("FOTO"))
            mostraFoto();
        if (campo.isEmpty() || campo == QLatin1String("DATA_NASC"))
            atualizaIdade();
    });
    // Any state change relocks by mode. trava also recomputes whether DBE_ID takes typing, which
    // depends on the insert state.
    connect(membro, &Dataset::stateChanged, this, [this] { trava(!m_emEdicao); });

    // Codes are loaded first, then the current one is shown, then browse mode begins.
    m_lista.carrega(DM->ADOConexao);
    mostraMembroDaLista();
    habilita();
}

void TForm_CPR::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Show events from the window system, such as restoring a minimised window, skip FormShow.
    if (!event->spontaneous())
        guarded(this, [this] { FormShow(); });
}

// The close box stores a member still being typed, after the checks of
// "&Gravar"; a refused row keeps the window open with the reason shown.
void TForm_CPR::closeEvent(QCloseEvent *event)
{
    // A refused row keeps the window open.
    if (!postPendingRows(this, {membros()}))
        return event->ignore();
    QDialog::closeEvent(event);
}

// Esc would close the register past the pending member: only "&Fechar" and
// the close box close it.
void TForm_CPR::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape)
        return event->ignore();
    QDialog::keyPressEvent(event);
}

void TForm_CPR::FormShow()
{
    ui->Outros->setCurrentWidget(ui->TS_DadosPessoais);
    // Both the read-only flag and the photo store are read again on every show.
    m_somenteConsulta = m_usuario.somenteConsulta();
    m_fotos = PhotoStore::fromSettings();
    // A window shown while it is still editing stays in edit mode.
    if (m_emEdicao)
        desabilita();
    else
        habilita();
    atualizaCabecalho();
    mostraFoto();
}

void TForm_CPR::FormClose()
{
    // Stops a postal-code lookup still running.
    if (m_cep)
        m_cep->cancel();
    for (Dataset *dados :
         {DM->ADOQuery_Membros, DM->Query_Grupos, DM->Query_Tratamentos, DM->ADOTable_Ministerios,
          DM->Query_Profissoes, DM->ADOTableGrauescolaridade, DM->ADOQueryLocaliza})
        dados->close();
}

// --- modes ---------------------------------------------------------------

void TForm_CPR::habilita()
{
    m_emEdicao = false;
    const bool pode = !m_somenteConsulta;
    ui->BtnIncluir->setEnabled(pode);
    ui->BtnAlterar->setEnabled(pode);
    ui->BtnExcluir->setEnabled(pode);
    // Fechar stays enabled in browse mode, while Gravar stays disabled until an edit begins.
    ui->BtnFechar->setEnabled(true);
    ui->BtnCancelar->setEnabled(pode);
    ui->BtnGravar->setEnabled(false);
    ui->DBNavigator1->setEnabled(true);
    trava(true);
}

void TForm_CPR::desabilita()
{
    m_emEdicao = true;
    const bool pode = !m_somenteConsulta;
    ui->BtnIncluir->setEnabled(false);
    ui->BtnAlterar->setEnabled(false);
    ui->BtnExcluir->setEnabled(false);
    ui->BtnFechar->setEnabled(false);
    ui->BtnCancelar->setEnabled(pode);
    ui->BtnGravar->setEnabled(pode);
    // Moving away now would store the row without the checks of "&Gravar".
    ui->DBNavigator1->setEnabled(false);
    trava(false);
}

// Locks the controls marked "travado" (browse mode) or unlocks them (edit
// mode); a read-only user gets every control locked. The code is typed only
// for a new member: after the insert it names the member for good.
void TForm_CPR::trava(bool travado)
{
    // Locked edits are painted Midlight and open edits Base.
    const QColor bloqueado = palette().color(QPalette::Midlight);
    const QColor livre = palette().color(QPalette::Base);
    for (QWidget *controle : ui->Outros->findChildren<QWidget *>()) {
        const QVariant marca = controle->property("travado");
        // Controls without the "travado" property are left alone.
        if (!marca.isValid())
            continue;
        // A read-only user gets every marked control locked. Otherwise a control marked true is
        // locked only in browse mode, and a control marked false stays open in both modes.
        const bool fechado = m_somenteConsulta || (travado && marca.toBool());
        if (auto *edit = qobject_cast<QLineEdit *>(controle)) {
            edit->setReadOnly(fechado);
            // Only controls marked true change colour.
            if (marca.toBool()) {
                QPalette cores = edit->palette();
                cores.setColor(QPalette::Base, fechado ? bloqueado : livre);
                edit->setPalette(cores);
            }
        } else if (auto *memo = qobject_cast<QPlainTextEdit *>(controle)) {
            memo->setReadOnly(fechado);
        } else if (auto *caixa = qobject_cast<DBCheckBox *>(controle)) {
            caixa->setReadOnly(fechado);
        } else {
            // Controls that cannot be made read-only, such as combo and date boxes, are disabled
            // instead.
            controle->setEnabled(!fechado);
        }
    }
    // Overrides the loop for the code field: it takes typing only while a new row is being
    // inserted.
    ui->DBE_ID->setReadOnly(m_somenteConsulta || membros()->state() != Dataset::State::Insert);
    // These action buttons depend only on the read-only flag, not on the mode.
    for (QWidget *acao :
         {static_cast<QWidget *>(ui->SpeedButton2), static_cast<QWidget *>(ui->BitBtn3),
          static_cast<QWidget *>(ui->btnWebCam), static_cast<QWidget *>(ui->btnBuscaCEP),
          static_cast<QWidget *>(ui->bt_sugerir), static_cast<QWidget *>(ui->btIncluiProfissao)})
        acao->setEnabled(!m_somenteConsulta);
}

// Puts the shown member into editing (an empty register gets a new row).
void TForm_CPR::editaMembroAtual()
{
    Dataset *membro = membros();
    // A row already in insert or edit is left as it is.
    if (membro->state() != Dataset::State::Browse)
        return;
    if (membro->isEmpty())
        membro->append();
    else
        membro->edit();
}

// --- moving between members ------------------------------------------------

// While the window is in edit mode the user saves or cancels first. No
// control takes typing while it browses; a row left in editing then
// ("Sugerir Código" before "&Incluir") is stored on the way out, after the
// checks of "&Gravar" (unchanged, it is dropped).
bool TForm_CPR::podeMudarDeMembro()
{
    if (m_emEdicao) {
        QMessageBox::information(
            this, windowTitle(),
            QStringLiteral("Grave ou cancele as alterações deste membro antes de mudar de membro."));
        return false;
    }
    Dataset *membro = membros();
    // Nothing is pending, so the move can go ahead.
    if (membro->state() == Dataset::State::Browse)
        return true;
    // Checks the typed name and code, as BtnGravarClick does.
    if (const auto recusa = CadastroMembros::recusaGravacao(
            DM->ADOConexao, ui->DBE_NOME->text(), ui->DBE_ID->text(), membro->value(QStringLiteral("ID")))) {
        QMessageBox::information(this, windowTitle(), *recusa);
        return false;
    }
    // The name is required: the row is never the blank new one post() drops.
    static_cast<void>(membro->post());
    return true;
}

void TForm_CPR::mostraMembro(qint64 codigo)
{
    Dataset *membro = membros();
    // Reopened with the new code as the only row.
    membro->close();
    membro->setParam(QStringLiteral("wID"), codigo);
    membro->open();
}

void TForm_CPR::mostraMembroDaLista()
{
    mostraMembro(m_lista.atual());
}

void TForm_CPR::DBNavigator1Click(int botao)
{
    if (!podeMudarDeMembro())
        return;
    // For example, at position 5 of 10 the targets are 0, 4, 6 and 9 for First, Prior, Next and
    // Last.
    const int alvo[] = {0, m_lista.posicao() - 1, m_lista.posicao() + 1, m_lista.quantidade() - 1};
    m_lista.vaiPara(alvo[botao]);
    mostraMembroDaLista();
}

// --- caption, age, photo ----------------------------------------------------

void TForm_CPR::atualizaCabecalho()
{
    const Dataset *membro = membros();
    // With no row or no code the plain title is shown; otherwise the title reads "code - name".
    if (!membro->isActive() || membro->isNull(QStringLiteral("ID")))
        setWindowTitle(QStringLiteral("Cadastro de Membros"));
    else
        setWindowTitle(membro->asString(QStringLiteral("ID")) + QStringLiteral(" - ")
                       + membro->asString(QStringLiteral("NOME")));
}

void TForm_CPR::atualizaIdade()
{
    ui->lblIdade->setText(CadastroMembros::idade(ui->DBE_DATANASC->date(), QDate::currentDate()));
}

void TForm_CPR::mostraFoto()
{
    const Dataset *membro = membros();
    // An empty FOTO field, or a file that fails to load, leaves the frame blank.
    const QString nome = membro->isActive() ? membro->asString(QStringLiteral("FOTO")) : QString();
    QPixmap foto;
    if (!nome.isEmpty())
        foto.load(m_fotos.pathOf(nome));
    ui->Image1->setPixmap(foto);
}

// --- buttons ---------------------------------------------------------------

void TForm_CPR::BtnIncluirClick()
{
    desabilita();
    try {
        ui->bt_sugerir->show();
        ui->Outros->setCurrentWidget(ui->TS_DadosPessoais);
        Dataset *membro = membros();
        // A row left in editing, for example by "Sugerir Código", is dropped before the new one is
        // added.
        if (membro->state() != Dataset::State::Browse)
            membro->cancel();
        // The congregation box keeps the congregations at the shown member's
        // church: the new member starts in its city and state.
        Dataset *igrejas = DM->ADOTable_Ministerios;
        // With no congregation row, both values are null.
        const QVariant cidade = igrejas->isEmpty() ? QVariant() : igrejas->value(QStringLiteral("CIDADE"));
        const QVariant estado = igrejas->isEmpty() ? QVariant() : igrejas->value(QStringLiteral("ESTADO"));
        membro->append();
        membro->setField(QStringLiteral("CIDADE"), cidade);
        membro->setField(QStringLiteral("ESTADO"), estado);
        // New members start active.
        membro->setField(QStringLiteral("ATIVO"), 1);
        // Locks again now that the insert state is set, so DBE_ID takes the code.
        trava(false);
        ui->Image1->setPixmap(QPixmap());
        ui->DBE_ID->setFocus();
    } catch (const std::exception &) {
        QMessageBox::information(this, windowTitle(), QStringLiteral("Erro na inserção."));
    }
}

void TForm_CPR::BtnAlterarClick()
{
    ui->Outros->setCurrentWidget(ui->TS_DadosPessoais);
    desabilita();
    editaMembroAtual();
    ui->DBE_NOME->setFocus();
}

void TForm_CPR::BtnCancelarClick()
{
    Dataset *membro = membros();
    // After an insert is cancelled, the list's member is opened again.
    const bool eraNovo = membro->state() == Dataset::State::Insert;
    if (membro->state() != Dataset::State::Browse)
        membro->cancel();
    habilita();
    if (eraNovo)
        mostraMembroDaLista();
}

void TForm_CPR::BtnExcluirClick()
{
    Dataset *membro = membros();
    // An empty register or a row without a code deletes nothing.
    if (membro->isEmpty() || membro->isNull(QStringLiteral("ID")))
        return;
    const qint64 codigo = membro->asInteger(QStringLiteral("ID"));
    CadastroMembros::recusaExclusaoComDizimos(DM->ADOConexao, codigo);
    // The buttons are locked while the question is open.
    desabilita();
    const auto resposta =
        QMessageBox::question(this, windowTitle(), QStringLiteral("Confirma a Exclusão do Registro ?"),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    if (resposta != QMessageBox::Yes) {
        habilita();
        return;
    }
    // After the delete the codes are reloaded, and the member at the list's current place is
    // shown.
    membro->remove();
    habilita();
    m_lista.carrega(DM->ADOConexao);
    mostraMembroDaLista();
}

void TForm_CPR::BtnGravarClick()
{
    Dataset *membro = membros();
    // A new row is checked with no stored ID, an edited one with its own ID.
    if (const auto recusa = CadastroMembros::recusaGravacao(
            DM->ADOConexao, ui->DBE_NOME->text(), ui->DBE_ID->text(),
            membro->state() == Dataset::State::Insert ? QVariant() : membro->value(QStringLiteral("ID")))) {
        QMessageBox::information(this, windowTitle(), *recusa);
        // Focus goes to the field that needs fixing: the name when it is blank, otherwise the
        // code.
        if (ui->DBE_NOME->text().trimmed().isEmpty())
            ui->DBE_NOME->setFocus();
        else
            ui->DBE_ID->setFocus();
        return;
    }
    if (membro->state() != Dataset::State::Browse) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        try {
            // The name is required above: the row is never the blank new
            // one post() drops, so it is stored or refused.
            static_cast<void>(membro->post());
        } catch (...) {
            // Restores the cursor before passing on the error, so a refused row does not leave the
            // wait cursor behind.
            QApplication::restoreOverrideCursor();
            throw;
        }
        QApplication::restoreOverrideCursor();
        // After the save the codes are reloaded, the list is placed on the saved code, and the row
        // is reopened as the database holds it.
        const qint64 codigo = membro->asInteger(QStringLiteral("ID"));
        m_lista.carrega(DM->ADOConexao);
        m_lista.localiza(codigo);
        mostraMembro(codigo);
        QMessageBox::information(this, QStringLiteral("Salvar"),
                                 QStringLiteral("Registro Salvo com sucesso !!!"));
        ui->Outros->setCurrentWidget(ui->TS_DadosPessoais);
    }
    habilita();
}

void TForm_CPR::BtnFecharClick()
{
    close();
}

void TForm_CPR::bt_sugerirClick()
{
    // Used when the next code cannot be read.
    QString codigo = QStringLiteral("1");
    try {
        codigo = QString::number(CadastroMembros::proximoCodigo(DM->ADOConexao));
    } catch (const std::exception &) {
        // An unreadable register still gets a code to start from.
    }
    // Appends only on an empty register and otherwise edits the shown row. The code is set only
    // while inserting, so on an existing member this only starts an edit.
    editaMembroAtual();
    if (membros()->state() == Dataset::State::Insert)
        membros()->setField(QStringLiteral("ID"), codigo.toLongLong());
    ui->DBE_NOME->setFocus();
}

// --- search ------------------------------------------------------------------

void TForm_CPR::bt_LocalizaClick()
{
    // rbBusca1 and rbBusca2 map to modes 1 and 2; with neither checked the mode is 0.
    int modo = 0;
    if (ui->rbBusca1->isChecked())
        modo = 1;
    else if (ui->rbBusca2->isChecked())
        modo = 2;
    m_busca->busca(static_cast<CadastroMembros::ModoBusca>(modo), ui->Localiza->text());
}

void TForm_CPR::DBGrid1DblClick()
{
    // An empty grid or a blocked move does nothing.
    if (m_busca->rowCount() == 0 || !podeMudarDeMembro())
        return;
    // The grid's current row; the first before any row was picked.
    const QModelIndex atual = ui->DBGrid1->currentIndex();
    const qint64 codigo = m_busca->codigo(atual.isValid() ? atual.row() : 0);
    // The codes are reloaded first, so a member added since the last load can be found by
    // localiza.
    m_lista.carrega(DM->ADOConexao);
    m_lista.localiza(codigo);
    mostraMembro(codigo);
    ui->Outros->setCurrentWidget(ui->TS_DadosPessoais);
}

// --- photo -------------------------------------------------------------------

QString TForm_CPR::nomeDoMembro() const
{
    return ui->DBE_NOME->text();
}

void TForm_CPR::SpeedButton2Click()
{
    // Without a photo folder, falha throws with the store's message.
    if (!m_fotos.isConfigured())
        falha(PhotoStore::notConfiguredText());
    const QString escolhido =
        QFileDialog::getOpenFileName(this, QStringLiteral("Foto do Membro"), m_fotos.folder(),
                                     QStringLiteral("Imagens (*.jpg *.jpeg *.png *.JPG *.JPEG *.PNG)"));
    // Only a photo that made it into the folder puts the member into
    // editing: a cancelled dialog or a refused file leaves the window as it
    // was, with nothing to cancel.
    if (escolhido.isEmpty())
        return;
    // The file must pass both the extension check and a readable image size.
    if (!isPictureFileName(escolhido) || QImageReader(escolhido).size().isEmpty())
        falha(QStringLiteral("O arquivo \"%1\" não é uma foto (JPG ou PNG) que o programa consiga abrir.")
                  .arg(QFileInfo(escolhido).fileName()));
    // The member's FOTO field gets the name returned by store, which may differ from the chosen
    // file's name.
    const QString nome = m_fotos.store(escolhido, QFileInfo(escolhido).fileName());
    editaMembroAtual();
    desabilita();
    membros()->setField(QStringLiteral("FOTO"), nome);
    mostraFoto();
}

void TForm_CPR::BitBtn3Click()
{
    const auto resposta = QMessageBox::question(this, QStringLiteral("Excluir Foto"),
                                                QStringLiteral("Confirma a Exclusão da Foto ?"),
                                                QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (resposta != QMessageBox::Yes)
        return;
    // Clearing the photo is an edit like any other: it is saved with Gravar or undone with
    // Cancelar.
    editaMembroAtual();
    desabilita();
    membros()->setField(QStringLiteral("FOTO"), QVariant());
    ui->Image1->setPixmap(QPixmap());
}

void TForm_CPR::btnWebCamClick()
{
    if (!m_fotos.isConfigured())
        falha(PhotoStore::notConfiguredText());
    try {
        TForm_WebCam webcam(this);
        // Runs modally; an exception raised while building or running the dialog only shows a
        // message.
        webcam.exec();
    } catch (const std::exception &) {
        QMessageBox::critical(this, windowTitle(),
                              QStringLiteral("Erro ao tentar exibir o formulário de Captura de Foto !!"));
    }
}

// Follows the same path as a chosen file once the frame is stored: edit mode, FOTO set, picture
// shown.
void TForm_CPR::recebeFotoDaWebCam(const QString &arquivo)
{
    editaMembroAtual();
    desabilita();
    membros()->setField(QStringLiteral("FOTO"), arquivo);
    mostraFoto();
}

// --- professions ---------------------------------------------------------------

void TForm_CPR::btIncluiProfissaoClick()
{
    {
        // The scope closes the dialog before the list is read again.
        TForm_CadProfissoes profissoes(this);
        profissoes.exec();
    }
    // Reopened so that professions just added appear in the list.
    DM->Query_Profissoes->close();
    DM->Query_Profissoes->open();
}

// --- postal code ---------------------------------------------------------------

void TForm_CPR::btnBuscaCEPClick()
{
    // Created on the first lookup and reused afterwards; its answers go to recebeEndereco.
    if (!m_cep) {
        m_cep = new NetWorker(this);
        connect(m_cep, &NetWorker::httpFinished, this,
                guard(this, [this](const HttpReply &resposta) { recebeEndereco(resposta); }));
    }
    // If the request does not start, nothing changes.
    if (!m_cep->startGet(ConsultaCep::pedido(ConsultaCep::servidor(), ui->DBE_CEP->text())))
        return;
    m_cepPedidoPara = m_membroMostrado;
    // Stays disabled until the answer arrives, which prevents a second request.
    ui->btnBuscaCEP->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void TForm_CPR::recebeEndereco(const HttpReply &resposta)
{
    // The cursor and the button are restored whatever the answer is.
    QApplication::restoreOverrideCursor();
    ui->btnBuscaCEP->setEnabled(!m_somenteConsulta);
    if (resposta.error.kind == NetError::Kind::Cancelled)
        return;
    // Another member was shown while the service answered: the address is not
    // this member's.
    if (m_cepPedidoPara != m_membroMostrado) {
        QMessageBox::information(
            this, windowTitle(),
            QStringLiteral("O endereço do CEP chegou depois que outro membro foi mostrado "
                           "e não foi preenchido. Busque o CEP de novo."));
        return;
    }
    if (!resposta.ok()) {
        QMessageBox::warning(this, windowTitle(), ConsultaCep::mensagemDeFalha(resposta.error.message));
        return;
    }
    const auto lido = ConsultaCep::leResposta(resposta.body, resposta.charset);
    if (const QString *motivo = std::get_if<QString>(&lido)) {
        QMessageBox::warning(this, windowTitle(), ConsultaCep::mensagemDeFalha(*motivo));
        return;
    }
    // The address now fills unsaved fields, so the window switches to edit mode.
    ConsultaCep::preenche(*membros(), std::get<ConsultaCep::Endereco>(lido));
    desabilita();
}

// --- letters -----------------------------------------------------------------

// The letters are listed once per window, the first time the page is shown.
void TForm_CPR::OutrosTabShow()
{
    if (m_cartasListadas)
        return;
    m_cartasListadas = true;
    ui->ComboBoxCartas->addItems(CartasMembro::leListaDeCartas(CartasMembro::arquivoDaLista()));
}

void TForm_CPR::ComboBoxCartasChange()
{
    // A blank name merges nothing.
    const QString carta = ui->ComboBoxCartas->currentText().trimmed();
    if (carta.isEmpty())
        return;
    CartasMembro::DadosDoMembro membro;
    membro.id = ui->DBE_ID->text();
    membro.nome = ui->DBE_NOME->text();
    membro.endereco = ui->DBE_ENDERECO->text();
    // Dates go to the letter as Brazilian text.
    membro.dataNascimento = DateText::toBr(ui->DBE_DATANASC->date());
    membro.congregacao = ui->DBLookupComboBoxMinisterio->currentText();
    membro.hoje = QDate::currentDate();
    membro.estadoCivil = ui->DBCB_ESTADO_CIVIL->currentText();
    membro.tratamento = ui->DBLookupComboBoxTratamento->currentText();
    membro.dataBatismo = DateText::toBr(ui->DBD_DATA_BATISMO->date());
    membro.rg = ui->DBE_RG->text();
    membro.cpf = ui->DBE_CPF->text();
    membro.conjuge = ui->DBE_CONJUGE->text();
    CartasMembro::ImprimeCarta(this, carta, membro);
}

// Enter merges the typed letter. Arrow keys and the wheel would otherwise
// choose entry after entry, each a merge: the arrows open the list instead,
// and the letter is chosen there.
bool TForm_CPR::caixaDeCartas(QEvent *event)
{
    QComboBox *caixa = ui->ComboBoxCartas;
    // The wheel is swallowed so that it never picks an entry.
    if (event->type() == QEvent::Wheel)
        return true;
    if (event->type() != QEvent::KeyPress)
        return false;
    switch (static_cast<QKeyEvent *>(event)->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Runs through guarded, since the filter is not a connected slot.
        guarded(this, [this] { ComboBoxCartasChange(); });
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        caixa->showPopup();
        return true;
    default:
        return false;
    }
}

// --- member sheets and transfer letter --------------------------------------

ImpressaoDoMembro::MembroNaTela TForm_CPR::membroNaTela() const
{
    // Taken from the controls, so values typed but not yet saved are printed.
    return {ui->DBE_ID->text(), ui->DBE_FOTO->text(), ui->DBLookupComboBoxTratamento->currentText()};
}

void TForm_CPR::btnFichaMembroFolhaInteiraClick()
{
    ImpressaoDoMembro::fichaInteira(this, m_fotos, membroNaTela());
}

void TForm_CPR::BitBtn1Click()
{
    ImpressaoDoMembro::cartaMudanca(this, m_fotos, membroNaTela());
}

void TForm_CPR::btnFichaMembroMeiaFolhaClick()
{
    ImpressaoDoMembro::fichaMeiaFolha(this, m_fotos, membroNaTela());
}

// --- focus -------------------------------------------------------------------

bool TForm_CPR::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->ComboBoxCartas)
        return caixaDeCartas(event) || QDialog::eventFilter(watched, event);
    if (watched == ui->DBE_ID && event->type() == QEvent::MouseButtonPress) {
        // A click on the code field shows "Sugerir Código".
        ui->bt_sugerir->show(); // DBE_IDClick
    } else if (watched == ui->DBLookupComboBoxProfissao && event->type() == QEvent::MouseButtonPress) {
        // Professions added in another window since the list was read.
        guarded(this, [] {
            DM->Query_Profissoes->close();
            DM->Query_Profissoes->open();
        });
    } else if (event->type() == QEvent::FocusOut) {
        const auto motivo = static_cast<QFocusEvent *>(event)->reason();
        // Only Tab triggers the jumps below; a mouse click moves focus normally.
        const bool seguiu = motivo == Qt::TabFocusReason;
        if (watched == ui->DBE_DATANASC) {
            atualizaIdade(); // DBE_DATANASCExit
        } else if (watched == ui->DBE_BAIRRO && seguiu && !ui->DBE_CIDADE->text().isEmpty()) {
            // Queued so that the new focus is set after this focus-out has finished; with a city
            // filled in, Tab skips to nationality.
            QMetaObject::invokeMethod(ui->DBEditNacionalidade, qOverload<>(&QWidget::setFocus),
                                      Qt::QueuedConnection);
        } else if (watched == ui->DBE_MAE && seguiu) {
            // Tab from the mother's name moves on to the group box on the other page.
            ui->Outros->setCurrentWidget(ui->OutrosTab);
            QMetaObject::invokeMethod(ui->DBLookupComboBoxGrupo, qOverload<>(&QWidget::setFocus),
                                      Qt::QueuedConnection);
        }
    }
    return QDialog::eventFilter(watched, event);
}
