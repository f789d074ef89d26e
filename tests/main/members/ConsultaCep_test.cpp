// The postal-code look-up against a stand-in service on 127.0.0.1
// (cep_server.py): the request as the service expects it, the replies in
// every encoding it may use, and each way a look-up can fail.
#include "ConsultaCep.h"

#include "Database.h"
#include "Dataset.h"
#include "SchemaDatabase.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// Starts cep_server.py with python3 and passes it a log path, then reads the first stdout line
// "PORT n" to learn the port. The port stays 0 if that line never comes.
class CepService
{
public:
    CepService()
    {
        m_process.setProgram(QStringLiteral("/usr/bin/python3"));
        m_process.setArguments(
            {qEnvironmentVariable("VESMAR_SOURCE_DIR") + QStringLiteral("/tests/main/members/cep_server.py"),
             log()});
        // stderr goes to the test output; stdout is kept for the PORT line.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        QElapsedTimer clock;
        clock.start();
        // Waits up to 10 s in 100 ms steps, stopping early if the process exits.
        while (!m_process.canReadLine() && clock.elapsed() < 10000
               && m_process.state() != QProcess::NotRunning)
            m_process.waitForReadyRead(100);
        const QByteArray line = m_process.readLine().trimmed();
        if (line.startsWith("PORT "))
            m_port = line.mid(5).toInt();
    }
    ~CepService()
    {
        // Killed and waited for, so the server does not outlive the suite.
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    int port() const { return m_port; }
    QString log() const { return m_dir.filePath(QStringLiteral("requests.log")); }
    // The last line of the log, parsed as one JSON object; an empty object if the log cannot be
    // opened.
    QJsonObject lastRequest() const
    {
        QFile file(log());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QList<QByteArray> lines = file.readAll().trimmed().split('\n');
        return QJsonDocument::fromJson(lines.last()).object();
    }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
};

class CepLookup : public ::testing::Test
{
protected:
    // One server for the whole suite, started once and deleted after the last test.
    static void SetUpTestSuite() { service = new CepService; }
    static void TearDownTestSuite()
    {
        delete service;
        service = nullptr;
    }
    // Each test stops at once when the server gave no port.
    void SetUp() override { ASSERT_NE(service->port(), 0) << "cep_server.py did not start"; }

    // The look-up as the register runs it: the request, then the reply read.
    std::variant<ConsultaCep::Endereco, QString> lookUp(const QString &cep)
    {
        // A transport failure returns its message. Otherwise the body is decoded with the charset
        // taken from the HTTP reply.
        const HttpReply reply = httpGet(ConsultaCep::pedido(service->url(), cep));
        if (!reply.ok())
            return reply.error.message;
        return ConsultaCep::leResposta(reply.body, reply.charset);
    }

    static CepService *service;
};
CepService *CepLookup::service = nullptr;

} // namespace

TEST_F(CepLookup, TheRequestKeepsThePathQueryAndHeadersTheServiceExpects)
{
    // A trailing slash on the base URL still yields a single slash before web_cep.php.
    const HttpRequest request =
        ConsultaCep::pedido(service->url() + QStringLiteral("/"), QStringLiteral("01001-000"));
    EXPECT_EQ(request.connectTimeout, std::chrono::seconds(5));
    EXPECT_EQ(request.totalTimeout, std::chrono::seconds(10));
    ASSERT_TRUE(httpGet(request).ok());
    const QJsonObject sent = service->lastRequest();
    EXPECT_EQ(sent.value("path").toString(), QStringLiteral("/web_cep.php?cep=01001-000"));
    const QJsonObject headers = sent.value("headers").toObject();
    EXPECT_EQ(headers.value("User-Agent").toString(),
              QStringLiteral("Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV2"));
    EXPECT_EQ(headers.value("Accept").toString(),
              QStringLiteral("text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8"));

    // Whatever is typed reaches the service as one query value.
    httpGet(ConsultaCep::pedido(service->url(), QStringLiteral("01 & x=ç#")));
    EXPECT_EQ(service->lastRequest().value("path").toString(),
              QStringLiteral("/web_cep.php?cep=01%20%26%20x%3D%C3%A7%23"));
    // An empty code still sends the parameter with an empty value.
    httpGet(ConsultaCep::pedido(service->url(), QString()));
    EXPECT_EQ(service->lastRequest().value("path").toString(), QStringLiteral("/web_cep.php?cep="));
}

TEST_F(CepLookup, RepliesAreReadInTheirOwnEncoding)
{
    // Declared ISO-8859-1; declared UTF-8 (the declaration wins over the HTTP
    // charset); undeclared, sent as Latin-1; undeclared with an HTTP charset.
    for (const char *cep : {"01001-000", "20000000", "30000000", "31000000"}) {
        const auto read = lookUp(QString::fromLatin1(cep));
        ASSERT_EQ(read.index(), 0u) << cep << ": " << std::get<1>(read).toStdString();
        const auto &address = std::get<0>(read);
        EXPECT_EQ(address.logradouro, QStringLiteral("Rua das Flores")) << cep;
        EXPECT_EQ(address.bairro, QStringLiteral("Jardim São João")) << cep;
        EXPECT_EQ(address.cidade, QStringLiteral("São Paulo")) << cep;
        EXPECT_EQ(address.uf, QStringLiteral("SP")) << cep;
    }
    // A town-wide code gives a city and an empty street.
    const auto townWide = lookUp(QStringLiteral("90000000"));
    ASSERT_EQ(townWide.index(), 0u);
    EXPECT_EQ(std::get<0>(townWide).cidade, QStringLiteral("Maricá"));
    EXPECT_TRUE(std::get<0>(townWide).logradouro.isEmpty());
}

TEST_F(CepLookup, EachFailureIsAPortugueseReason)
{
    struct Case
    {
        const char *cep;
        const char *reasonContains;
    };
    // HTTP 404 and 500 appear by their status code, then a body that is not XML, then a reply
    // without a city.
    const Case cases[] = {
        {"40400000", "404"},
        {"50000000", "500"},
        {"60000000", "não é um XML válido"},
        {"70000000", "não informou a cidade"},
    };
    for (const Case &c : cases) {
        const auto read = lookUp(QString::fromLatin1(c.cep));
        ASSERT_EQ(read.index(), 1u) << c.cep;
        EXPECT_TRUE(std::get<1>(read).contains(QString::fromUtf8(c.reasonContains)))
            << c.cep << ": " << std::get<1>(read).toStdString();
    }
    EXPECT_EQ(ConsultaCep::mensagemDeFalha(QStringLiteral("x")),
              QStringLiteral("CEP não encontrado, erro: x"));

    HttpRequest slow = ConsultaCep::pedido(service->url(), QStringLiteral("80000000"));
    // The server answers this code slowly, so 800 ms must end in a Timeout error rather than a
    // reply.
    slow.totalTimeout = std::chrono::milliseconds(800); // the 10 s of the register, shortened
    const HttpReply late = httpGet(slow);
    EXPECT_EQ(late.error.kind, NetError::Kind::Timeout) << late.error.message.toStdString();
}

TEST(CepReply, AnUnknownOrWrongEncodingIsRefusedNotGuessed)
{
    // An encoding name it does not know is refused with that name in the message.
    const auto unknown =
        ConsultaCep::leResposta("<?xml version=\"1.0\" encoding=\"x-nada\"?><a><cidade>X</cidade></a>", {});
    ASSERT_EQ(unknown.index(), 1u);
    EXPECT_TRUE(std::get<1>(unknown).contains(QStringLiteral("x-nada")));
    // Bytes invalid in the declared UTF-8 are refused rather than read another way.
    const auto broken = ConsultaCep::leResposta(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a><cidade>S\xe3o</cidade><uf>SP</uf></a>", {});
    ASSERT_EQ(broken.index(), 1u) << "Latin-1 bytes declared as UTF-8";
}

TEST(CepFill, TheAddressGoesIntoTheMemberRowUpperCaseAndCutToWidth)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("igreja.db"));
    // A real schema database, so the column widths apply when posting.
    ASSERT_NO_FATAL_FAILURE(createSchemaDatabase(path));
    Database database(QStringLiteral("cep-fill"));
    ASSERT_TRUE(database.open(path));
    Dataset member(&database);
    member.setSql(QStringLiteral("SELECT * FROM TBL_MEMBROS"));
    member.open();
    // A saved row with an old address, then filled from a look-up.
    member.append();
    member.setField(QStringLiteral("NOME"), QStringLiteral("ANA"));
    member.setField(QStringLiteral("ENDERECO"), QStringLiteral("RUA ANTIGA"));
    ASSERT_TRUE(member.post());

    ConsultaCep::preenche(member,
                          {QStringLiteral("Avenida Presidente Juscelino Kubitschek de Oliveira e mais"),
                           QString(), QStringLiteral("Belo Horizonte"), QStringLiteral("mg")});
    // preenche leaves the row in Edit without posting it.
    EXPECT_EQ(member.state(), Dataset::State::Edit) << "saved or cancelled by the user";
    // Upper-cased and cut to fifty characters, the width the expected value shows.
    EXPECT_EQ(member.asString(QStringLiteral("ENDERECO")),
              QStringLiteral("AVENIDA PRESIDENTE JUSCELINO KUBITSCHEK DE OLIVEIR"));
    EXPECT_EQ(member.asString(QStringLiteral("CIDADE")), QStringLiteral("BELO HORIZONTE"));
    EXPECT_EQ(member.asString(QStringLiteral("ESTADO")), QStringLiteral("MG"));
    // Posting succeeds without throwing: every value fits its column.
    EXPECT_NO_THROW(EXPECT_TRUE(member.post())) << "every value fits its column";

    // An empty street leaves ENDERECO as it was; the city is upper-cased with its accent.
    ConsultaCep::preenche(member, {QString(), QString(), QStringLiteral("Maricá"), QStringLiteral("RJ")});
    EXPECT_EQ(member.asString(QStringLiteral("ENDERECO")),
              QStringLiteral("AVENIDA PRESIDENTE JUSCELINO KUBITSCHEK DE OLIVEIR"))
        << "a town-wide code leaves the street as typed";
    EXPECT_EQ(member.asString(QStringLiteral("CIDADE")), QStringLiteral("MARICÁ"));
}
