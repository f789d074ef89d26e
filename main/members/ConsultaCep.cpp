/*
 * Looks up a postal code for the member register. servidor reads the service address from the
 * settings, and pedido builds the GET. The caller sends it, then leResposta decodes the XML reply
 * into an Endereco or a reason. preenche writes that address into the member's row, or
 * mensagemDeFalha words the reason; no state is shared between the calls.
 */
#include "ConsultaCep.h"

#include "AppPaths.h"
#include "CadastroMembros.h"
#include "Dataset.h"
#include "IniFile.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>

namespace ConsultaCep {

namespace {

const QByteArray kUserAgent = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV2";
const QByteArray kAccept = "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8";

// The encoding named by the XML declaration, or empty.
QByteArray encodingDeclarado(const QByteArray &corpo)
{
    static const QRegularExpression declaracao(
        QStringLiteral("^\\s*<\\?xml[^>]*encoding\\s*=\\s*[\"']([A-Za-z0-9._:-]+)[\"']"));
    // Only the first 200 bytes are read, as Latin-1 so every byte maps to one character. The
    // declaration must open the body, so a body starting with a UTF-8 byte-order mark falls back
    // to the HTTP charset.
    const auto achado = declaracao.match(QString::fromLatin1(corpo.left(200)));
    return achado.hasMatch() ? achado.captured(1).toLatin1() : QByteArray();
}

// The body as text, decoded from the encoding its XML declaration names,
// else from the HTTP charset, else from ISO-8859-1 (what the service sends).
std::variant<QString, QString> texto(const QByteArray &corpo, const QByteArray &charsetHttp)
{
    QByteArray encoding = encodingDeclarado(corpo);
    if (encoding.isEmpty())
        encoding = charsetHttp.isEmpty() ? QByteArray("ISO-8859-1") : charsetHttp;
    // An unknown encoding name, from the declaration or the header, makes the decoder invalid and
    // the reply is refused.
    QStringDecoder decodificador(encoding.constData());
    if (!decodificador.isValid())
        return std::variant<QString, QString>(std::in_place_index<1>,
                                              QStringLiteral("a resposta usa a codificação desconhecida %1.")
                                                  .arg(QString::fromLatin1(encoding)));
    QString decodificado = decodificador(corpo);
    // Bytes invalid in the chosen encoding refuse the reply; ISO-8859-1 maps every byte, so the
    // default never fails here.
    if (decodificador.hasError())
        return std::variant<QString, QString>(
            std::in_place_index<1>,
            QStringLiteral("a resposta não está em %1.").arg(QString::fromLatin1(encoding)));
    // Both alternatives are QString, so only the index tells text (0) from reason (1).
    return std::variant<QString, QString>(std::in_place_index<0>, decodificado);
}

QString cortado(const QString &valor, const QString &coluna)
{
    // Upper case first, then cut to the width the register gives for that column name.
    return valor.toUpper().left(CadastroMembros::larguraDe(coluna));
}

} // namespace

QString servidor()
{
    const QString configurado =
        IniFile(AppPaths::settingsFile()).readString(QStringLiteral("CEP"), QStringLiteral("wservidor"));
    // An empty value, or no [CEP] entry at all, gives the built-in address.
    return configurado.isEmpty() ? QStringLiteral("http://cep.republicavirtual.com.br") : configurado;
}

HttpRequest pedido(const QString &servidor, const QString &cep)
{
    QString base = servidor;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    QUrl url(base + QStringLiteral("/web_cep.php"));
    // Percent-encoding keeps characters such as '&' or '=' in the typed code from adding query
    // parameters.
    url.setQuery(QStringLiteral("cep=") + QString::fromLatin1(QUrl::toPercentEncoding(cep)),
                 QUrl::StrictMode);
    HttpRequest pedido;
    pedido.url = url;
    pedido.headers = {{"User-Agent", kUserAgent}, {"Accept", kAccept}};
    pedido.connectTimeout = std::chrono::seconds(5);
    pedido.totalTimeout = std::chrono::seconds(10);
    pedido.maxBodyBytes = 64 * 1024;
    return pedido;
}

std::variant<Endereco, QString> leResposta(const QByteArray &corpo, const QByteArray &charsetHttp)
{
    const auto decodificado = texto(corpo, charsetHttp);
    if (decodificado.index() == 1)
        return std::get<1>(decodificado);

    QXmlStreamReader xml(std::get<0>(decodificado));
    QHash<QString, QString> campos;
    // The first call enters the root element. Each inner call reads one child, and readElementText
    // moves past that child's end, so the loop stops at the root's end. A repeated name keeps its
    // last value.
    if (xml.readNextStartElement()) {
        while (xml.readNextStartElement())
            campos.insert(xml.name().toString(),
                          xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed());
    }
    if (xml.hasError())
        return QStringLiteral("a resposta do serviço não é um XML válido (%1).").arg(xml.errorString());

    Endereco endereco;
    // A missing street type leaves " Flores", which trimmed() makes "Flores".
    endereco.logradouro = (campos.value(QStringLiteral("tipo_logradouro")) + QLatin1Char(' ')
                           + campos.value(QStringLiteral("logradouro")))
                              .trimmed();
    endereco.bairro = campos.value(QStringLiteral("bairro"));
    endereco.cidade = campos.value(QStringLiteral("cidade"));
    endereco.uf = campos.value(QStringLiteral("uf"));
    if (endereco.cidade.isEmpty() || endereco.uf.isEmpty())
        return QStringLiteral("o serviço não informou a cidade e o estado deste CEP.");
    return endereco;
}

QString mensagemDeFalha(const QString &motivo)
{
    return QStringLiteral("CEP não encontrado, erro: ") + motivo;
}

void preenche(Dataset &membro, const Endereco &endereco)
{
    const std::pair<const char *, const QString &> campos[] = {
        {"ENDERECO", endereco.logradouro},
        {"BAIRRO", endereco.bairro},
        {"CIDADE", endereco.cidade},
        {"ESTADO", endereco.uf},
    };
    // Only a row being browsed is put into editing; a row already being inserted or edited keeps
    // that state.
    if (membro.state() == Dataset::State::Browse)
        membro.edit();
    // Empty parts are skipped, so they never blank what the member already had.
    for (const auto &[coluna, valor] : campos)
        if (!valor.isEmpty())
            membro.setField(QLatin1String(coluna), cortado(valor, QLatin1String(coluna)));
}

} // namespace ConsultaCep
