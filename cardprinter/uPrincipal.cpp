/*
 * Runs the card printer's main window. The constructor builds the card designer with its fields
 * and default layout but leaves it disabled. The first show calls FormShow, which, only when the
 * global DM is connected, opens the badge queue, binds the grid, loads the start layout and
 * enables the designer. btnAtualizarDadosClick reads the queue and the count again. Closing asks
 * about unsaved layout changes through podeFechar.
 */
#include "uPrincipal.h"
#include "ui_uPrincipal.h"

#include "CartaoMembro.h"
#include "ModeloCracha.h"
#include "uDM.h"

#include <AppPaths.h>
#include <HandlerGuard.h>
#include <IniFile.h>
#include <ReportDesigner.h>

#include <QCloseEvent>
#include <QMessageBox>

TFormPrincipal::TFormPrincipal(QWidget *parent)
    : QMainWindow(parent)
    , ui(std::make_unique<Ui::TFormPrincipal>())
{
    ui->setupUi(this);
    m_designer = new report::ReportDesigner(ui->Panel1);
    m_designer->setCaption(QStringLiteral("Configurador de Vozodezivedu Vesmar 8.0"));
    m_designer->setFields(CartaoMembro::camposDoCartao());
    m_designer->setDefaultLayout(CartaoMembro::ppReport1(), ModeloCracha::arquivoPadrao());
    // The designer stays disabled until FormShow finds a connection.
    m_designer->setEnabled(false);
    ui->Panel1->layout()->addWidget(m_designer);
    ui->DBGrid1->setReadOnly(true);
    connect(ui->btnAtualizarDados, &QPushButton::clicked, this,
            guard(this, [this] { btnAtualizarDadosClick(); }));
    // Each save the designer reports is stored as the layout for the next start.
    connect(m_designer, &report::ReportDesigner::saved, this,
            guard(this, [](const QString &arquivo) { ModeloCracha::lembraGravado(arquivo); }));
}

TFormPrincipal::~TFormPrincipal() = default;

void TFormPrincipal::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // showEvent runs on every show, so this flag limits FormShow to the first one.
    if (!m_shown) {
        m_shown = true;
        guarded(this, [this] { FormShow(); });
    }
}

// Closing would drop a layout changed in the designer and not yet saved:
// the user is asked first, and a save that fails keeps the window open.
void TFormPrincipal::closeEvent(QCloseEvent *event)
{
    if (!podeFechar())
        return event->ignore();
    QMainWindow::closeEvent(event);
}

bool TFormPrincipal::podeFechar()
{
    const report::DesignerDocument &modelo = m_designer->document();
    if (!modelo.isModified())
        return true;
    const auto resposta = QMessageBox::question(
        this, windowTitle(), QStringLiteral("O modelo do crachá foi alterado. Deseja salvar as alterações?"),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    if (resposta == QMessageBox::No)
        return true;
    // Cancel, or any answer other than Yes, keeps the window open.
    if (resposta != QMessageBox::Yes)
        return false;
    // Where the designer's "Salvar" writes it.
    return m_designer->saveFile(modelo.fileName().isEmpty() ? ModeloCracha::arquivoPadrao()
                                                            : modelo.fileName());
}

void TFormPrincipal::FormShow()
{
    // This is read before the connection check, so caminhoFotos() has its value even when the
    // window stays up without the queue.
    CaminhoFotos = IniFile(AppPaths::settingsFile())
                       .readString(QStringLiteral("BaseDados"), QStringLiteral("wcaminho_fotos"));
    // The connection failure was told at start; the window stays up
    // without the queue and without the designer.
    if (!DM || !DM->isConnected())
        return;
    DM->Query_Crachas->open();
    ui->DBGrid1->setDataset(DM->DS_Crachas,
                            {{QStringLiteral("ID"), QStringLiteral("Código:"), 50},
                             {QStringLiteral("NOME"), QStringLiteral("Nome do Membro:"), 360}});
    // The layout is loaded only once connected, so a failed start never reads the layout file.
    const ModeloCracha::Inicial inicial = ModeloCracha::carregaAoIniciar();
    m_designer->setLayout(inicial.layout, inicial.arquivo);
    // The preview reads DM's queue as it stands when asked, so after a refresh the cards follow
    // the new rows.
    m_designer->setPreview([this](const report::ReportDefinition &layout) {
        return CartaoMembro::imprime(layout, *DM->Query_Crachas, CaminhoFotos);
    });
    m_designer->setEnabled(true);
    mostraTotal();
    // The warning is shown last, with the program's own layout already in the designer.
    if (!inicial.erro.isEmpty())
        QMessageBox::warning(this, windowTitle(), inicial.erro);
}

void TFormPrincipal::btnAtualizarDadosClick()
{
    if (!DM || !DM->isConnected())
        return;
    // Closing and then opening runs the query again; the count is then taken from the new rows.
    DM->Query_Crachas->close();
    DM->Query_Crachas->open();
    mostraTotal();
}

void TFormPrincipal::mostraTotal()
{
    ui->Label1->setText(
        QStringLiteral("Total de Vozodezivedu a serem impressas: %1").arg(DM->Query_Crachas->recordCount()));
}
