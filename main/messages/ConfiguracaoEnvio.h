#pragma once

#include "MailMessage.h"
#include "SmtpClient.h"

#include <QString>
#include <QStringList>

// The mail and SMS settings of the e-mail window, as Vesmar.ini keeps them.
//
// The nine settings the user edits live in section `dados`, names and values
// scrambled (Codifica); the file is kept readable by its owner only, as it
// holds the mail password and the SMS token. Three settings that belong to
// the installation are plain text, like the postal-code service's address:
//   [SMS]  wservidor       the SMS gateway's base address (http:// or https://)
//   [SMTP] wtls_implicito  a mail host spoken to with TLS from the first byte
//                          whatever its port (port 465 always is)
//   [SMTP] wcertificados   a PEM file of the certificate authorities to trust,
//                          for a server with a private certificate; empty
//                          for the system's
struct ConfiguracaoEnvio
{
    QString servidorSmtp; // wServerSMTP
    QString porta; // wPortaEnvio, as typed
    bool ssl = false; // wEnabelSSL: "-1" ticked, "0" not
    QString usuario; // wUsuario
    QString senha; // wSenha
    QString remetente; // wRemetente, the sender's name
    QString emailRemetente; // wEmailRemetente
    QString usuarioSms; // wUsuarioSMS
    QString tokenSms; // wTokenSMS

    QString gatewaySms; // [SMS] wservidor
    QString hostTlsImplicito;
    QString arquivoCertificados;

    // Keys of section `dados` whose stored value does not unscramble (a
    // damaged file); they read as empty, the others as stored.
    QStringList ilegiveis;

    // Reads every setting; a missing key reads as empty (the SSL box as not
    // ticked), and so does one that does not unscramble (see `ilegiveis`):
    // one damaged value never hides the others, which a save would then
    // overwrite with empty fields.
    static ConfiguracaoEnvio ler();
    // Writes the nine settings of section `dados` in one save, in the order
    // wServerSMTP, wPortaEnvio, wEnabelSSL, wUsuario, wSenha, wRemetente,
    // wEmailRemetente, wUsuarioSMS, wTokenSMS. Raises IniError when the file
    // cannot be written (the old file stays whole).
    void gravar() const;

    // The SMTP server to send through: implicit TLS for port 465 or the
    // configured host, STARTTLS required otherwise. Raises std::runtime_error
    // with the Portuguese reason when the host or the port is missing or
    // not usable.
    SmtpServer servidor() const;
    // The `From:` of every message: the "Remetente:" name and address.
    // Raises std::runtime_error when the address is missing or invalid.
    MailAddress remetenteDaMensagem() const;
};

// The e-mail window needs no right, so anyone at the program may change the
// mail server: the stored password must never follow it there unasked.
// True when saving `nova` over the settings as stored (`gravada`) must drop
// the password: the server or its port changed (case and surrounding
// spaces aside) and the password was not typed again (`senhaDigitada`).
bool apagaSenhaAoGravar(const ConfiguracaoEnvio &gravada, const ConfiguracaoEnvio &nova, bool senhaDigitada);

// The SSL box's value as stored: "-1" ticked, "0" not; read back as a
// number (non-zero is ticked) or "true"/"false". Anything else, the empty
// text of a file never saved included, is not ticked.
QString textoDoSsl(bool marcado);
bool sslDoTexto(const QString &texto);
