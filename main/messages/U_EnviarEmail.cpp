/*
 * Runs the "Enviar Email" dialog. On the e-mail page, each group consultation adds addresses to
 * m_emails. On the SMS page, a consultation opens the member query, and the settings page saves
 * ConfiguracaoEnvio. Each send button reads the saved settings, builds its work and hands it to
 * m_envioEmails or m_envioSms. Progress signals move the bars, and the final signal re-enables the
 * buttons and shows a ResumoEnvio. Refusals are raised with recusa() inside handlers wrapped by
 * guard(). enviando() and mostraAndamento keep a second send from starting while one runs.
 */
#include "U_EnviarEmail.h"
#include "ui_U_EnviarEmail.h"

#include "ConfiguracaoEnvio.h"
#include "EnterMovesFocus.h"
#include "EscapeKeepsOpen.h"
#include "FrmDM.h"
#include "HandlerGuard.h"
#include "Recusa.h"
#include "ResumoEnvio.h"

#include <QMessageBox>

namespace {

// Gives the summary's label for an address: the bare address when the name is empty, otherwise
// "Nome <address>".
QString quem(const MailAddress &endereco)
{
    return endereco.name.isEmpty() ? endereco.address
                                   : QStringLiteral("%1 <%2>").arg(endereco.name, endereco.address);
}

} // namespace

TForm_EnviarEmail::TForm_EnviarEmail(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , ui(std::make_unique<Ui::TForm_EnviarEmail>())
{
    ui->setupUi(this);
    ui->PageControl1->setCurrentWidget(ui->TabSheet3);
    EnterMovesFocus::install(this);
    // Settings and a message typed but not sent or saved stay on Esc; the
    // close box (reject) still closes, or cancels a running send.
    EscapeKeepsOpen::install(this);

    connect(ui->btnConsultar, &QPushButton::clicked, this, guard(this, [this] { btnConsultarClick(); }));
    connect(ui->btnEnviarEmails, &QPushButton::clicked, this,
            guard(this, [this] { btnEnviarEmailsClick(); }));
    connect(ui->bt_Gravar, &QPushButton::clicked, this, guard(this, [this] { bt_GravarClick(); }));
    connect(ui->btnConsultarGrupos2, &QPushButton::clicked, this,
            guard(this, [this] { btnConsultarGrupos2Click(); }));
    connect(ui->btnEnviarSMS, &QPushButton::clicked, this, guard(this, [this] { btnEnviarSMSClick(); }));
    // Cancel goes straight to the sender, without guard; the buttons are reset by the sender's
    // final signal, not by this click.
    connect(ui->btnCancelarEmails, &QPushButton::clicked, &m_envioEmails, &NetWorker::cancel);
    connect(ui->btnCancelarSMS, &QPushButton::clicked, &m_envioSms, &EnvioSms::cancela);

    // The index is zero-based, so finishing recipient 0 sets the bar to 1 of the range set in
    // btnEnviarEmailsClick.
    connect(
        &m_envioEmails, &NetWorker::recipientFinished, this,
        [this](qsizetype indice, const RecipientResult &) { ui->ProgressBar1->setValue(int(indice) + 1); });
    connect(&m_envioEmails, &NetWorker::mailFinished, this,
            guard(this, [this](const QList<RecipientResult> &resultados) { emailsEnviados(resultados); }));
    connect(&m_envioSms, &EnvioSms::pedidoConcluido, this,
            [this](qsizetype indice, const NetError &) { ui->ProgressBar2->setValue(int(indice) + 1); });
    connect(&m_envioSms, &EnvioSms::concluido, this,
            guard(this, [this](const QList<NetError> &erros) { smsEnviados(erros); }));
    // finished is emitted however the dialog ends, so FormClose closes the datasets on every exit.
    connect(this, &QDialog::finished, this, guard(this, [this] { FormClose(); }));

    guarded(this, [this] { FormCreate(); });
}

TForm_EnviarEmail::~TForm_EnviarEmail() = default;

void TForm_EnviarEmail::FormCreate()
{
    ui->DBGrid1->setDataset(DM->DS_EnvioDeEmail, {{QStringLiteral("NOME"), QStringLiteral("NOME"), 320}});
    ui->DBGrid2->setDataset(DM->DS_EnvioDeSMS,
                            {{QStringLiteral("NOME"), QStringLiteral("NOME"), 320},
                             {QStringLiteral("CELULAR"), QStringLiteral("CELULAR"), 160}});
    DM->Query_Grupos->open();
    // Both group boxes list the same groups, keyed by ID and showing NOME_GRUPO; their keyValue()
    // is what each consultation binds to :wGrupo.
    for (DBLookupComboBox *grupo : {ui->DBLookupComboBoxGrupo, ui->DBLookupComboBoxGrupo2})
        grupo->setListSource(DM->DS_Grupos, QStringLiteral("ID"), QStringLiteral("NOME_GRUPO"));

    const ConfiguracaoEnvio configuracao = ConfiguracaoEnvio::ler();
    ui->EditHost->setText(configuracao.servidorSmtp);
    ui->EditPorta->setText(configuracao.porta);
    ui->EditUsuario->setText(configuracao.usuario);
    ui->EditSenha->setText(configuracao.senha);
    ui->EditRemetente->setText(configuracao.remetente);
    ui->EditEmailRemente->setText(configuracao.emailRemetente);
    ui->ckSSL->setChecked(configuracao.ssl);
    ui->EditUsuarioSMS->setText(configuracao.usuarioSms);
    ui->EditTokenSMS->setText(configuracao.tokenSms);
    // ilegiveis names the settings that could not be read; the user is warned about them once,
    // when the window opens.
    if (!configuracao.ilegiveis.isEmpty())
        QMessageBox::warning(
            this, windowTitle(),
            QStringLiteral("As configurações %1 estão danificadas em Vesmar.ini e aparecem em "
                           "branco: digite-as de novo na página Configurações e clique em "
                           "Salvar.")
                .arg(configuracao.ilegiveis.join(QStringLiteral(", "))));
}

void TForm_EnviarEmail::FormClose()
{
    // Closes the group list and both consultation results that this window opens.
    for (Dataset *dados : {DM->Query_Grupos, DM->QueryEnvioDeSMS, DM->ADOQueryEnvioDeEmail})
        dados->close();
}

void TForm_EnviarEmail::reject()
{
    if (!enviando()) {
        QDialog::reject();
        return;
    }
    // Both senders are cancelled because either one may be the one running; the dialog itself
    // stays open.
    m_envioEmails.cancel();
    m_envioSms.cancela();
}

bool TForm_EnviarEmail::enviando() const
{
    return m_envioEmails.isBusy() || m_envioSms.emAndamento();
}

void TForm_EnviarEmail::mostraAndamento(bool emAndamento)
{
    // One send at a time: both send buttons wait for the one running.
    ui->btnEnviarEmails->setEnabled(!emAndamento);
    ui->btnEnviarSMS->setEnabled(!emAndamento);
    // Only the e-mail button's text changes to show its send is busy; the SMS button only changes
    // its enabled state.
    ui->btnEnviarEmails->setText(emAndamento && m_envioEmails.isBusy() ? QStringLiteral("Enviando emails...")
                                                                       : QStringLiteral("Enviar Emails"));
    // Each cancel button is enabled only while its own sender runs, so an SMS run leaves the
    // e-mail cancel button disabled.
    ui->btnCancelarEmails->setEnabled(emAndamento && m_envioEmails.isBusy());
    ui->btnCancelarSMS->setEnabled(emAndamento && m_envioSms.emAndamento());
}

void TForm_EnviarEmail::btnConsultarClick()
{
    Dataset *consulta = DM->ADOQueryEnvioDeEmail;
    consulta->setSql(ListaDeEmails::consulta());
    consulta->setParam(QStringLiteral("wGrupo"), ui->DBLookupComboBoxGrupo->keyValue());
    consulta->open();
    // Repeated consultations add to m_emails, and only the addresses newly accepted are appended
    // to lstDestinatarios.
    for (const MailAddress &novo : m_emails.acrescenta(*consulta))
        ui->lstDestinatarios->addItem(novo.address);
}

void TForm_EnviarEmail::btnEnviarEmailsClick()
{
    // While either send runs, this returns silently.
    if (enviando())
        return;
    // Settings come from storage, not from the edit boxes, so edits on the settings page count
    // only after Salvar.
    const ConfiguracaoEnvio configuracao = ConfiguracaoEnvio::ler();
    const SmtpServer servidor = configuracao.servidor();
    const MailMessage mensagem{configuracao.remetenteDaMensagem(), ui->txtAssunto->text(),
                               ui->txtMensagem->toPlainText()};
    if (m_emails.isEmpty())
        recusa(QStringLiteral("Nenhum email na lista: escolha o grupo e clique em Consultar."));

    const QList<MailAddress> &destinatarios = m_emails.destinatarios();
    // The bar counts recipients from 0 to N, and each recipientFinished moves it one step.
    ui->ProgressBar1->setRange(0, int(destinatarios.size()));
    ui->ProgressBar1->setValue(0);
    // A false return means the sender is busy; the refusal comes before mostraAndamento(true), so
    // the buttons stay as they were.
    if (!m_envioEmails.startMail(servidor, mensagem, destinatarios))
        recusa(QStringLiteral("Um envio ainda está em andamento."));
    mostraAndamento(true);
}

void TForm_EnviarEmail::emailsEnviados(const QList<RecipientResult> &resultados)
{
    // Buttons are restored first. No skipped list is passed, because blank and repeated addresses
    // never entered m_emails.
    mostraAndamento(false);
    QList<ResultadoEnvio> porDestinatario;
    for (const RecipientResult &resultado : resultados)
        porDestinatario.append({quem(resultado.recipient), resultado.error});
    mostraResumo(resumeEnvio(porDestinatario));
}

void TForm_EnviarEmail::bt_GravarClick()
{
    ConfiguracaoEnvio configuracao;
    configuracao.servidorSmtp = ui->EditHost->text();
    configuracao.porta = ui->EditPorta->text();
    configuracao.ssl = ui->ckSSL->isChecked();
    configuracao.usuario = ui->EditUsuario->text();
    configuracao.senha = ui->EditSenha->text();
    configuracao.remetente = ui->EditRemetente->text();
    configuracao.emailRemetente = ui->EditEmailRemente->text();
    configuracao.usuarioSms = ui->EditUsuarioSMS->text();
    configuracao.tokenSms = ui->EditTokenSMS->text();
    // Decided from the stored settings, the new ones and whether the password box was edited. When
    // it returns true, the password is saved empty and the warning below explains why.
    const bool apagaSenha =
        apagaSenhaAoGravar(ConfiguracaoEnvio::ler(), configuracao, ui->EditSenha->isModified());
    if (apagaSenha)
        configuracao.senha.clear();
    configuracao.gravar();
    // What is typed from here on counts against the settings just saved.
    ui->EditSenha->setModified(false);
    if (!apagaSenha) {
        QMessageBox::information(this, windowTitle(), QStringLiteral("Dados Gravados com Sucesso !!!"));
        return;
    }
    // The box is emptied to match the password just stored empty.
    ui->EditSenha->clear();
    QMessageBox::warning(this, windowTitle(),
                         QStringLiteral("Dados Gravados com Sucesso !!!\n\n"
                                        "O servidor de email mudou: a senha gravada foi apagada, para não "
                                        "ser enviada a outro servidor. Digite a senha e clique em Salvar."));
}

void TForm_EnviarEmail::btnConsultarGrupos2Click()
{
    // Unlike the e-mail page, consulting here replaces the list. The send later reads whatever
    // this query last returned, through membrosDe.
    Dataset *consulta = DM->QueryEnvioDeSMS;
    consulta->setSql(PedidoSms::consulta());
    consulta->setParam(QStringLiteral("wGrupo"), ui->DBLookupComboBoxGrupo2->keyValue());
    consulta->open();
}

void TForm_EnviarEmail::btnEnviarSMSClick()
{
    if (enviando())
        return;
    // isActive catches a send before any consultation, and isEmpty catches a group with no active
    // members.
    if (!DM->QueryEnvioDeSMS->isActive() || DM->QueryEnvioDeSMS->isEmpty())
        recusa(QStringLiteral("Nenhum membro na lista: escolha o grupo e clique em Consultar."));
    const ConfiguracaoEnvio configuracao = ConfiguracaoEnvio::ler();
    // monta() raises before any state is stored or shown, so a refused send leaves the previous
    // run's lists untouched.
    const PedidoSms::Lote lote =
        PedidoSms::monta(configuracao.gatewaySms, configuracao.usuarioSms, configuracao.tokenSms,
                         ui->Memo1->toPlainText(), PedidoSms::membrosDe(*DM->QueryEnvioDeSMS));
    // These are kept for smsEnviados, which labels result i with member i. They are not
    // overwritten mid-run, because a new send cannot start while this one runs.
    m_destinatariosSms = lote.destinatarios;
    m_semCelular = lote.semCelular;
    ui->ProgressBar2->setRange(0, int(lote.pedidos.size()));
    ui->ProgressBar2->setValue(0);
    // When every member lacks digits, the summary shows 0 sent plus the skipped list at once,
    // without starting the sender.
    if (lote.pedidos.isEmpty()) {
        smsEnviados({}); // nobody with a mobile number: only the summary
        return;
    }
    m_envioSms.inicia(lote.pedidos);
    mostraAndamento(true);
}

void TForm_EnviarEmail::smsEnviados(const QList<NetError> &erros)
{
    mostraAndamento(false);
    QList<ResultadoEnvio> porMembro;
    for (qsizetype i = 0; i < erros.size(); ++i) {
        const PedidoSms::Membro &membro = m_destinatariosSms.at(i);
        // The label shows the mobile field as stored, not the digits that were sent.
        porMembro.append({QStringLiteral("%1 (%2)").arg(membro.nome, membro.celular), erros.at(i)});
    }
    mostraResumo(
        resumeEnvio(porMembro, m_semCelular, QStringLiteral("Sem celular cadastrado, não enviados")));
}

void TForm_EnviarEmail::mostraResumo(const ResumoEnvio &resumo)
{
    // The warning icon appears whenever something failed or a member was skipped. Details appear
    // only when the text was cut after ten lines per list.
    QMessageBox caixa(resumo.completo() ? QMessageBox::Information : QMessageBox::Warning, windowTitle(),
                      resumo.texto, QMessageBox::Ok, this);
    if (!resumo.detalhes.isEmpty())
        caixa.setDetailedText(resumo.detalhes);
    caixa.exec();
}
