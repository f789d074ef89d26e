/*
 * Builds the SMS gateway's GET requests from the saved settings, the typed message and the member
 * rows. monta() first checks and encodes the gateway base, login, token and message, raising
 * through recusa() before any request exists. It then appends each member's phone digits to one
 * shared prefix and lists members without digits separately. CodificaURL, SoNumero and
 * caracteresRecusados are the building blocks it uses.
 */
#include "PedidoSms.h"

#include "Dataset.h"
#include "Recusa.h"

#include <QUrl>

using namespace std::chrono_literals;

namespace PedidoSms {

namespace {

const QByteArray kCaminho = "/app/modulo/api/index.php?action=sendsms&lgn=";

// These are the characters CodificaURL copies unchanged; every other character except the blank is
// escaped.
bool passaComoEsta(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-'
        || c == u'.' || c == u'_';
}

// The gateway's address without a final "/", as the bytes of a URL.
QByteArray baseDoGateway(const QString &gateway)
{
    // A whitespace-only address counts as unconfigured, and the trimmed text is also what gets
    // parsed next.
    if (gateway.trimmed().isEmpty())
        recusa(QStringLiteral("O endereço do servidor de envio de SMS não está configurado "
                              "(chave wservidor da seção [SMS] de Vesmar.ini)."));
    const QUrl url(gateway.trimmed(), QUrl::StrictMode);
    const QString esquema = url.scheme().toLower();
    // Accepts only an http or https address with a host and no query or fragment, since kCaminho
    // adds its own query; the scheme is lower-cased first, so "HTTPS" passes too.
    if (!url.isValid() || (esquema != u"http" && esquema != u"https") || url.host().isEmpty()
        || url.hasQuery() || url.hasFragment())
        recusa(QStringLiteral("O endereço do servidor de envio de SMS \"%1\" não é válido: use http:// ou "
                              "https:// seguido do servidor.")
                   .arg(gateway));
    // Trailing slashes are chopped because kCaminho starts with "/", so a base ending in "/" would
    // otherwise give "//app".
    QByteArray base = url.toEncoded();
    while (base.endsWith('/'))
        base.chop(1);
    return base;
}

// Login and token are secrets: their characters are not repeated.
QByteArray credencial(const QString &valor, const QString &nome)
{
    if (valor.isEmpty())
        recusa(QStringLiteral("Informe o %1 na página Configurações e clique em Salvar.").arg(nome));
    // A character above code 255 cannot be encoded without ambiguity, so the credential is refused
    // instead of being sent altered.
    if (!caracteresRecusados(valor).isEmpty())
        recusa(QStringLiteral("O %1 contém caracteres que o envio de SMS não aceita.").arg(nome));
    // The encoder's output is plain ASCII, so toLatin1 loses nothing.
    return CodificaURL(valor, true).toLatin1();
}

} // namespace

QString CodificaURL(const QString &texto, bool espacoComoMais)
{
    QString codificado;
    // Each character becomes at most three ("%" and two digits) when its code is up to 255, and
    // that is the reserved room.
    codificado.reserve(texto.size() * 3);
    for (const QChar c : texto) {
        const char16_t codigo = c.unicode();
        if (passaComoEsta(codigo))
            codificado += c;
        else if (codigo == u' ')
            codificado += espacoComoMais ? QStringLiteral("+") : QStringLiteral("%20");
        else
            codificado += QLatin1Char('%') + QString::number(codigo, 16).toUpper().rightJustified(2, u'0');
    }
    return codificado;
}

QString SoNumero(const QString &texto)
{
    QString digitos;
    for (const QChar c : texto)
        if (c >= u'0' && c <= u'9')
            digitos += c;
    return digitos;
}

QStringList caracteresRecusados(const QString &texto)
{
    QStringList recusados;
    // toUcs4 joins surrogate pairs, so an emoji is reported as one character rather than two
    // halves.
    for (const char32_t codigo : texto.toUcs4()) {
        if (codigo <= 0xFF)
            continue;
        const QString caractere = QString::fromUcs4(&codigo, 1);
        // The first occurrence fixes the order, and repeats are left out.
        if (!recusados.contains(caractere))
            recusados.append(caractere);
    }
    return recusados;
}

QString consulta()
{
    return QStringLiteral("SELECT TBL_MEMBROS.NOME, TBL_MEMBROS.CELULAR FROM TBL_MEMBROS "
                          "WHERE TBL_MEMBROS.GRUPO = :wGrupo AND TBL_MEMBROS.ATIVO = 1");
}

QList<Membro> membrosDe(const Dataset &consulta)
{
    QList<Membro> membros;
    membros.reserve(consulta.recordCount());
    // Rows are read by index through valueAt, so the dataset's cursor is not moved.
    for (int linha = 0; linha < consulta.recordCount(); ++linha)
        membros.append({consulta.valueAt(linha, QStringLiteral("NOME")).toString(),
                        consulta.valueAt(linha, QStringLiteral("CELULAR")).toString()});
    return membros;
}

Lote monta(const QString &gateway, const QString &login, const QString &token, const QString &mensagem,
           const QList<Membro> &membros)
{
    // The checks run in this order, so the first reason the user sees is about the gateway, then
    // the login, then the token, then the message.
    const QByteArray base = baseDoGateway(gateway);
    const QByteArray lgn = credencial(login, QStringLiteral("usuário SMS"));
    const QByteArray pwd = credencial(token, QStringLiteral("token SMS"));
    if (mensagem.trimmed().isEmpty())
        recusa(QStringLiteral("Digite a mensagem a ser enviada."));
    if (const QStringList recusados = caracteresRecusados(mensagem); !recusados.isEmpty())
        recusa(QStringLiteral("A mensagem contém caracteres que o envio de SMS não aceita: %1\n"
                              "Troque-os ou apague-os e envie de novo; nada foi enviado.")
                   .arg(recusados.join(QLatin1Char(' '))));
    // The message box of the window this protocol was made for gave CR LF
    // line ends; the gateway expects them.
    QString texto = mensagem;
    // CR LF first becomes LF, then every LF becomes CR LF, so mixed line ends come out uniform:
    // "a\r\nb\nc" becomes "a\r\nb\r\nc".
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\n', QStringLiteral("\r\n"));
    // Built once and shared by every request; it ends with the encoded message so that the digits
    // can follow directly.
    const QByteArray prefixo =
        base + kCaminho + lgn + "&pwd=" + pwd + "&msg=" + CodificaURL(texto, true).toLatin1();

    Lote lote;
    for (const Membro &membro : membros) {
        // Only digits are kept: "(11) 1234-5678" gives "1112345678". An empty field, or one with
        // no digits at all, skips the member.
        const QString digitos = SoNumero(membro.celular);
        if (digitos.isEmpty()) {
            lote.semCelular.append(membro.nome);
            continue;
        }
        HttpRequest pedido;
        // The prefix and the digits are already percent-encoded ASCII, so fromEncoded takes them
        // as they stand.
        pedido.url = QUrl::fromEncoded(prefixo + digitos.toLatin1(), QUrl::StrictMode);
        pedido.connectTimeout = 10s;
        pedido.totalTimeout = 30s;
        pedido.maxBodyBytes = 1024 * 1024;
        lote.pedidos.append(pedido);
        // destinatarios grows only together with pedidos, which keeps index i of both for the same
        // member; smsEnviados in the window depends on this.
        lote.destinatarios.append(membro);
    }
    return lote;
}

} // namespace PedidoSms
