/*
 * Reads and writes the mail and SMS settings through IniFile, with the user-edited values passing
 * through readDados and writeDados. It then turns those values into the SmtpServer and sender
 * address used for sending. Values that cannot be used are refused through recusa with a
 * Portuguese message, so nothing after the refusal runs.
 */
#include "ConfiguracaoEnvio.h"

#include "AppPaths.h"
#include "Codifica.h"
#include "IniFile.h"
#include "Recusa.h"

using namespace std::chrono_literals;

namespace {

constexpr int kPortaTlsImplicito = 465;

} // namespace

bool apagaSenhaAoGravar(const ConfiguracaoEnvio &gravada, const ConfiguracaoEnvio &nova, bool senhaDigitada)
{
    // Nothing is dropped when the password was typed again or the new one is already empty.
    if (senhaDigitada || nova.senha.isEmpty())
        return false;
    // Stored " smtp.a.com " and port "587" against new "SMTP.A.COM" and "587" count as the same
    // server (false); a new port "465" without retyping the password gives true.
    const bool outroServidor =
        gravada.servidorSmtp.trimmed().compare(nova.servidorSmtp.trimmed(), Qt::CaseInsensitive) != 0;
    return outroServidor || gravada.porta.trimmed() != nova.porta.trimmed();
}

QString textoDoSsl(bool marcado)
{
    return marcado ? QStringLiteral("-1") : QStringLiteral("0");
}

bool sslDoTexto(const QString &texto)
{
    const QString valor = texto.trimmed();
    bool numero = false;
    // "-1" and "5" read as ticked, "0" not; "TRUE" matches "true" and reads as ticked; "yes" and
    // empty text fail both tests and read as not ticked.
    const qlonglong n = valor.toLongLong(&numero);
    if (numero)
        return n != 0;
    return valor.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

ConfiguracaoEnvio ConfiguracaoEnvio::ler()
{
    const IniFile ini(AppPaths::settingsFile());
    ConfiguracaoEnvio c;
    // Each key is read on its own: a value that fails to unscramble records its key in `ilegiveis`
    // and reads empty, and the keys after it are still read.
    const auto le = [&ini, &c](const QString &chave) {
        try {
            return readDados(ini, chave);
        } catch (const CodificaError &) {
            c.ilegiveis.append(chave);
            return QString();
        }
    };
    c.servidorSmtp = le(QStringLiteral("wServerSMTP"));
    c.porta = le(QStringLiteral("wPortaEnvio"));
    c.usuario = le(QStringLiteral("wUsuario"));
    c.senha = le(QStringLiteral("wSenha"));
    c.remetente = le(QStringLiteral("wRemetente"));
    c.emailRemetente = le(QStringLiteral("wEmailRemetente"));
    c.ssl = sslDoTexto(le(QStringLiteral("wEnabelSSL")));
    c.usuarioSms = le(QStringLiteral("wUsuarioSMS"));
    c.tokenSms = le(QStringLiteral("wTokenSMS"));
    // These three are plain text in their own sections, trimmed and read outside `le`, so they
    // never appear in `ilegiveis`.
    c.gatewaySms = ini.readString(QStringLiteral("SMS"), QStringLiteral("wservidor")).trimmed();
    c.hostTlsImplicito = ini.readString(QStringLiteral("SMTP"), QStringLiteral("wtls_implicito")).trimmed();
    c.arquivoCertificados = ini.readString(QStringLiteral("SMTP"), QStringLiteral("wcertificados")).trimmed();
    return c;
}

void ConfiguracaoEnvio::gravar() const
{
    IniFile ini(AppPaths::settingsFile());
    ini.beginUpdate();
    writeDados(ini, QStringLiteral("wServerSMTP"), servidorSmtp);
    writeDados(ini, QStringLiteral("wPortaEnvio"), porta);
    writeDados(ini, QStringLiteral("wEnabelSSL"), textoDoSsl(ssl));
    writeDados(ini, QStringLiteral("wUsuario"), usuario);
    writeDados(ini, QStringLiteral("wSenha"), senha);
    writeDados(ini, QStringLiteral("wRemetente"), remetente);
    writeDados(ini, QStringLiteral("wEmailRemetente"), emailRemetente);
    writeDados(ini, QStringLiteral("wUsuarioSMS"), usuarioSms);
    writeDados(ini, QStringLiteral("wTokenSMS"), tokenSms);
    ini.endUpdate();
}

SmtpServer ConfiguracaoEnvio::servidor() const
{
    // Lower-cased so the comparison with the implicit-TLS host ignores case: with that setting
    // "Mail.X.org", a server " mail.x.org " uses implicit TLS on any port.
    const QString host = servidorSmtp.trimmed().toLower();
    if (host.isEmpty())
        recusa(QStringLiteral("Informe o servidor SMTP na página Configurações e clique em Salvar."));
    bool numero = false;
    // "abc", empty text, "0" and "65536" are refused; "587" becomes port 587, with STARTTLS unless
    // the host is the implicit-TLS one.
    const int numeroDaPorta = porta.trimmed().toInt(&numero);
    if (!numero || numeroDaPorta < 1 || numeroDaPorta > 65535)
        recusa(
            QStringLiteral("A porta para envio de email \"%1\" não é um número de porta válido (1 a 65535).")
                .arg(porta));

    SmtpServer servidor;
    servidor.host = host;
    servidor.port = numeroDaPorta;
    const bool implicito = numeroDaPorta == kPortaTlsImplicito
        || (!hostTlsImplicito.isEmpty() && host == hostTlsImplicito.toLower());
    servidor.security = implicito ? SmtpServer::Security::ImplicitTls : SmtpServer::Security::StartTls;
    servidor.user = usuario;
    servidor.password = senha;
    servidor.caFile = arquivoCertificados;
    // Fixed limits: 10 seconds to connect and 30 seconds per message.
    servidor.connectTimeout = 10s;
    servidor.messageTimeout = 30s;
    return servidor;
}

MailAddress ConfiguracaoEnvio::remetenteDaMensagem() const
{
    MailAddress de{remetente.trimmed(), emailRemetente.trimmed()};
    // The empty address is checked first so it gets its own message instead of the invalid-address
    // one.
    if (de.address.isEmpty())
        recusa(QStringLiteral("Informe o email do remetente na página Configurações e clique em Salvar."));
    if (!de.isValid())
        recusa(QStringLiteral("O email do remetente \"%1\" não é um endereço válido.").arg(de.address));
    return de;
}
