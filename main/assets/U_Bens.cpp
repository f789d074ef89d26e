/*
 * Runs the assets register window over the data module's shared DS_Bens. Edit boxes and lookup
 * boxes are bound to it, and its state changes switch between the browsing and the editing button
 * sets. Each button and the navigator run their handler through guard, so errors thrown by a
 * handler end there. FormCreate binds the controls once at construction; FormShow reopens the
 * lists and rereads the photo folder on each show by the program; FormClose drops any change that
 * was not stored. Photos are shown from, and copied into, the PhotoStore folder; the three lists
 * are previewed through RelBens.
 */
#include "U_Bens.h"
#include "ui_U_Bens.h"

#include "BensPatrimoniais.h"
#include "ApplicationTitle.h"
#include "EnterMovesFocus.h"
#include "EscapeKeepsOpen.h"
#include "FrmDM.h"
#include "HandlerGuard.h"
#include "RelBens.h"

#include <ReportPreview.h>

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QMessageBox>
#include <QPixmap>

#include <stdexcept>

namespace {

// The register lives in the data module and outlives this window, so every handler reaches it
// through here.
Dataset *bens()
{
    return DM->DS_Bens;
}

// True while a change has been typed but neither stored nor cancelled.
bool pendente(const Dataset *dados)
{
    return dados->state() == Dataset::State::Edit || dados->state() == Dataset::State::Insert;
}

} // namespace

// Each list has its own query on the data module's connection, so that setting one list's
// statement leaves the others alone.
TForm_Bens::TForm_Bens(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , ui(std::make_unique<Ui::TForm_Bens>())
    , QueryBensGeral(&DM->ADOConexao)
    , QueryBensPorIgreja(&DM->ADOConexao)
    , QueryBensDepto(&DM->ADOConexao)
{
    ui->setupUi(this);
    EnterMovesFocus::install(this);
    // Esc would hide the window past FormClose, leaving a typed asset
    // pending in the data module's register.
    EscapeKeepsOpen::install(this);
    QueryBensGeral.setObjectName(QStringLiteral("QueryBensGeral"));
    QueryBensPorIgreja.setObjectName(QStringLiteral("QueryBensPorIgreja"));
    QueryBensDepto.setObjectName(QStringLiteral("QueryBensDepto"));
    // The suggest button appears only once "Incluir" shows it. The FOTO edit is bound but hidden;
    // the picture itself is shown in Image1.
    ui->btSugerir->hide();
    ui->FOTO->hide();
    // The navigator only moves between assets: adding, changing and deleting go through the
    // window's buttons.
    ui->Navegador->setVisibleButtons(DBNavigator::MoveButtons);

    const std::pair<QAbstractButton *, void (TForm_Bens::*)()> botoes[] = {
        {ui->BtnIncluir, &TForm_Bens::BtnIncluirClick},
        {ui->BtnAlterar, &TForm_Bens::BtnAlterarClick},
        {ui->BtnExcluir, &TForm_Bens::BtnExcluirClick},
        {ui->BtnGravar, &TForm_Bens::BtnGravarClick},
        {ui->BtnCancelar, &TForm_Bens::BtnCancelarClick},
        {ui->BtnFechar, &TForm_Bens::BtnFecharClick},
        {ui->btSugerir, &TForm_Bens::btSugerirClick},
        {ui->SpeedButton2, &TForm_Bens::SpeedButton2Click},
        {ui->BitBtn3, &TForm_Bens::BitBtn3Click},
        {ui->BitBtn1, &TForm_Bens::BitBtn1Click},
        {ui->btnRelatPorIgreja, &TForm_Bens::btnRelatPorIgrejaClick},
        {ui->btnRelatPorDepto, &TForm_Bens::btnRelatPorDeptoClick},
    };
    for (const auto &[botao, acao] : botoes)
        connect(botao, &QAbstractButton::clicked, this, guard(this, [this, acao] { (this->*acao)(); }));
    connect(ui->Navegador, &DBNavigator::clicked, this, guard(this, [this] { NavegadorClick(); }));

    guarded(this, [this] { FormCreate(); });
}

TForm_Bens::~TForm_Bens() = default;

void TForm_Bens::FormCreate()
{
    // The window starts with the browsing button set.
    botoesNavegacao();
    Dataset *bem = bens();
    for (DBEdit *controle : {ui->NUMERO, ui->DESCRICAO, ui->NR_NOTAFISCAL, ui->DOADO_POR, ui->FOTO})
        controle->bind(bem);
    ui->VALOR->bind(bem);
    // These boxes take their choices from the data module's lists and write the chosen key into
    // the asset.
    const std::pair<DBLookupComboBox *, Dataset *> listas[] = {
        {ui->ID_DEPARTAMENTO, DM->DS_Departamentos},
        {ui->ID_TIPO, DM->DS_Tipos},
        {ui->ID_MINISTERIO, DM->DS_Ministerio},
    };
    for (const auto &[caixa, lista] : listas) {
        caixa->setListSource(lista);
        caixa->bind(bem);
    }
    // The two report boxes get lists but are not bound, so a choice in them picks a list's keys
    // and never changes the asset.
    ui->DBLookupIgreja->setListSource(DM->DS_Ministerio);
    ui->DBLookupDepto->setListSource(DM->DS_Departamentos);
    ui->Navegador->setDataset(bem);
    // Whatever starts a change (the buttons, the navigator) offers
    // "&Gravar"; a row stored or dropped gives the browsing buttons back.
    connect(bem, &Dataset::stateChanged, this, [this](Dataset::State estado) {
        if (estado == Dataset::State::Edit || estado == Dataset::State::Insert)
            botoesEdicao();
        else if (estado == Dataset::State::Browse)
            botoesNavegacao();
    });
    // The register is opened only when it is closed, because it stays open between openings of the
    // window.
    if (!bem->isActive())
        bem->open();
}

void TForm_Bens::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example on restoring a minimised
    // window; only a show by the program reloads the lists and the photo folder.
    if (!event->spontaneous())
        guarded(this, [this] { FormShow(); });
}

void TForm_Bens::FormShow()
{
    for (Dataset *lista : {DM->ADOTable_Ministerios, DM->Query_Tipos, DM->Query_Departamentos})
        if (!lista->isActive())
            lista->open();
    // The photo folder setting is read again at each show, so a changed setting counts from the
    // next opening.
    m_fotos = PhotoStore::fromSettings();
    mostraFoto();
}

void TForm_Bens::closeEvent(QCloseEvent *event)
{
    guarded(this, [this] { FormClose(); });
    QDialog::closeEvent(event);
}

// The register stays open in the data module with its current asset; a
// change that was neither stored nor cancelled is dropped, so the next
// opening never shows it as if it were stored.
void TForm_Bens::FormClose()
{
    if (pendente(bens()))
        bens()->cancel();
}

// --- buttons -------------------------------------------------------------

void TForm_Bens::botoesNavegacao()
{
    for (QPushButton *botao : {ui->BtnIncluir, ui->BtnAlterar, ui->BtnExcluir, ui->BtnFechar})
        botao->setEnabled(true);
    // "Cancelar" stays enabled in both sets; while browsing it only shows the photo again.
    ui->BtnCancelar->setEnabled(true);
    ui->BtnGravar->setEnabled(false);
}

void TForm_Bens::botoesEdicao()
{
    for (QPushButton *botao : {ui->BtnIncluir, ui->BtnAlterar, ui->BtnExcluir, ui->BtnFechar})
        botao->setEnabled(false);
    ui->BtnCancelar->setEnabled(true);
    ui->BtnGravar->setEnabled(true);
}

// Puts the shown asset into changing (an empty register gets a new row).
void TForm_Bens::editaBemAtual()
{
    if (!pendente(bens()))
        bens()->edit();
}

void TForm_Bens::BtnIncluirClick()
{
    // Once shown, the suggest button stays visible for as long as this window lives.
    ui->btSugerir->show();
    try {
        botoesEdicao();
        // The photo box is cleared first, so the previous asset's picture is not shown beside the
        // new empty row.
        ui->Image1->setPixmap(QPixmap());
        bens()->append();
        ui->NUMERO->setFocus();
    } catch (const std::exception &) {
        QMessageBox::information(this, windowTitle(), QStringLiteral("Erro na inserção."));
    }
}

void TForm_Bens::BtnAlterarClick()
{
    botoesEdicao();
    editaBemAtual();
}

void TForm_Bens::BtnExcluirClick()
{
    // The editing set stays on while the question is open; the browsing set comes back on every
    // path, including a rethrown error.
    botoesEdicao();
    const auto resposta = QMessageBox::question(this, QStringLiteral("Cuidado!!!"),
                                                QStringLiteral("Confirma a Exclusão do Registro ?"),
                                                QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    try {
        // In an empty register there is nothing to remove, even after a "Yes".
        if (resposta == QMessageBox::Yes && !bens()->isEmpty()) {
            bens()->remove();
            // After the removal the register shows another asset, so its photo replaces the
            // removed one's.
            mostraFoto();
        }
    } catch (...) {
        botoesNavegacao();
        throw;
    }
    botoesNavegacao();
}

void TForm_Bens::BtnGravarClick()
{
    // The wait cursor is restored on both the error and the normal path before any message box
    // appears.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool gravado = false;
    try {
        gravado = bens()->post(); // a new asset with nothing typed is dropped, not stored
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    botoesNavegacao();
    if (!gravado) {
        QMessageBox::information(this, QStringLiteral("Salvar"),
                                 QStringLiteral("Nenhum dado do bem foi digitado: nada foi gravado."));
        mostraFoto(); // the asset shown again
        return;
    }
    QMessageBox::information(this, QStringLiteral("Salvar"), QStringLiteral("Registro Salvo com sucesso!"));
}

void TForm_Bens::BtnCancelarClick()
{
    // Nothing is cancelled while browsing, so this button is harmless without a pending change.
    if (pendente(bens()))
        bens()->cancel();
    botoesNavegacao();
    mostraFoto();
}

void TForm_Bens::BtnFecharClick()
{
    close();
}

void TForm_Bens::NavegadorClick()
{
    mostraFoto();
}

void TForm_Bens::btSugerirClick()
{
    // The number is worked out before editing starts, from the query it shares with other
    // registers: stored "007", "12" and "A-3" give "13".
    const QString numero = BensPatrimoniais::sugereNumero(*DM->ADOQueryUltimo);
    editaBemAtual();
    bens()->setField(QStringLiteral("NUMERO"), numero);
    ui->DESCRICAO->setFocus();
}

// --- photo ---------------------------------------------------------------

// The shown asset's photo from the photo folder; no photo when FOTO is
// empty. A photo that cannot be loaded leaves the box empty (never another
// asset's picture) and says so.
void TForm_Bens::mostraFoto()
{
    const Dataset *bem = bens();
    const QString nome = bem->isActive() ? bem->asString(QStringLiteral("FOTO")) : QString();
    // The box is cleared before loading, so a failed load leaves it empty.
    ui->Image1->setPixmap(QPixmap());
    if (nome.isEmpty())
        return;
    QPixmap foto;
    // With no folder set, pathOf gives an empty path, the load fails and the error names the
    // photo.
    if (!foto.load(m_fotos.pathOf(nome)))
        throw std::runtime_error(QStringLiteral("Não foi possível carregar a foto \"%1\" da pasta de fotos.")
                                     .arg(nome)
                                     .toStdString());
    ui->Image1->setPixmap(foto);
}

void TForm_Bens::SpeedButton2Click()
{
    // The folder is checked before editing starts, so an unset folder never leaves the asset in
    // changing.
    if (!m_fotos.isConfigured())
        throw std::runtime_error(PhotoStore::notConfiguredText().toStdString());
    editaBemAtual();
    botoesEdicao();
    const QString escolhido = QFileDialog::getOpenFileName(
        this, QStringLiteral("Foto do Bem"), m_fotos.folder(),
        QStringLiteral("Fotos (*.jpg *.jpeg *.png *.JPG *.JPEG *.PNG *.Jpg *.Jpeg *.Png)"));
    // A cancelled dialog leaves the asset in changing with "&Gravar" on, and FOTO unchanged.
    if (escolhido.isEmpty())
        return;
    // If obtemFoto throws, FOTO keeps its old name and the error goes to guard.
    bens()->setField(QStringLiteral("FOTO"), BensPatrimoniais::obtemFoto(m_fotos, escolhido));
    mostraFoto();
}

// Clears the asset's photo; "&Gravar" stores it, "&Cancelar" brings it back.
// The file stays in the folder: another asset or a member may name it.
void TForm_Bens::BitBtn3Click()
{
    const auto resposta = QMessageBox::question(this, QStringLiteral("Excluir Foto"),
                                                QStringLiteral("Confirma a Exclusão da Foto ?"),
                                                QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (resposta != QMessageBox::Yes)
        return;
    editaBemAtual();
    bens()->setField(QStringLiteral("FOTO"), QVariant());
    ui->Image1->setPixmap(QPixmap());
}

// --- reports -------------------------------------------------------------

void TForm_Bens::mostra(const std::function<report::ReportDocument()> &monta)
{
    // The preview receives the function that builds the document, not a document already built.
    report::previewReport(monta, windowTitle(), this);
}

void TForm_Bens::BitBtn1Click()
{
    // Here the logo is loaded inside the builder; the other two lists load it before the preview
    // opens.
    mostra([this] { return RelBens::geral(QueryBensGeral, RelBens::carregaLogo()); });
}

void TForm_Bens::btnRelatPorIgrejaClick()
{
    const QImage logo = RelBens::carregaLogo();
    // The congregation's key comes from the box; an empty key selects no row.
    mostra([&] { return RelBens::porIgreja(QueryBensPorIgreja, ui->DBLookupIgreja->keyValue(), logo); });
}

void TForm_Bens::btnRelatPorDeptoClick()
{
    // The shown texts of both boxes are checked, the congregation first, before any logo or query
    // is touched.
    if (const auto recusa = BensPatrimoniais::recusaRelatorioPorDepto(ui->DBLookupIgreja->currentText(),
                                                                      ui->DBLookupDepto->currentText())) {
        QMessageBox::critical(this, applicationTitle(), recusa->texto);
        (recusa->falta == BensPatrimoniais::Escolha::Igreja ? ui->DBLookupIgreja : ui->DBLookupDepto)
            ->showPopup();
        return;
    }
    const QImage logo = RelBens::carregaLogo();
    mostra([&] {
        return RelBens::porDepto(QueryBensDepto, ui->DBLookupIgreja->keyValue(),
                                 ui->DBLookupDepto->keyValue(), logo);
    });
}
