#pragma once

#include "EnvioSms.h"
#include "ListaDeEmails.h"
#include "NetWorker.h"
#include "PedidoSms.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TForm_EnviarEmail;
}

struct ResumoEnvio;

// "Enviar Email": e-mail to the members of one or more groups, SMS to the
// active members of a group through the SMS gateway, and the mail and SMS
// settings.
//
// Each send takes the settings as saved and every listed member from the
// first one, runs off the GUI thread with its progress bar and "Cancelar",
// and ends with a summary of who got it and who did not and why. E-mail goes
// one message per member over one encrypted connection, so nobody sees the
// others' addresses and one refused address does not stop the rest.
class TForm_EnviarEmail : public QDialog
{
    Q_OBJECT
public:
    explicit TForm_EnviarEmail(QWidget *owner = nullptr);
    ~TForm_EnviarEmail() override;

    // Closing while a send runs cancels it; the window stays until its
    // summary has been shown.
    void reject() override;

private slots:
    void btnConsultarClick();
    void btnEnviarEmailsClick();
    void bt_GravarClick();
    void btnConsultarGrupos2Click();
    void btnEnviarSMSClick();

private:
    void FormCreate();
    void FormClose();
    bool enviando() const;
    void mostraAndamento(bool emAndamento);
    void emailsEnviados(const QList<RecipientResult> &resultados);
    void smsEnviados(const QList<NetError> &erros);
    void mostraResumo(const ResumoEnvio &resumo);

    std::unique_ptr<Ui::TForm_EnviarEmail> ui;
    ListaDeEmails m_emails;
    QList<PedidoSms::Membro> m_destinatariosSms; // of the SMS run in progress
    QStringList m_semCelular;
    // Last, so they stop (and drop their results) before the controls go.
    NetWorker m_envioEmails;
    EnvioSms m_envioSms;
};
