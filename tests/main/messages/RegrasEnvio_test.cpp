// The rules of the e-mail and SMS window, without widgets: the SMS requests
// and their encoding, who gets the e-mail, the summary, the settings, the
// TLS choice, and the SMS run against a real gateway stand-in.
#include "ConfiguracaoEnvio.h"
#include "EnvioSms.h"
#include "ListaDeEmails.h"
#include "PedidoSms.h"
#include "ResumoEnvio.h"

#include "InstalledChurch.h"
#include "MessagePeers.h"

#include "Codifica.h"
#include "IniFile.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <filesystem>
#include <stdexcept>

using namespace std::chrono_literals;
using Kind = NetError::Kind;

namespace {

// The message of the refusal `action` raises; empty when it raises none.
template<class Action> QString refusal(Action &&action)
{
    // Only std::runtime_error is caught, so any other exception type escapes and fails the test; a
    // call that finishes normally gives an empty string, which the cases compare like any other
    // refusal text.
    try {
        action();
    } catch (const std::runtime_error &error) {
        // what() is read as UTF-8 so the accented Portuguese refusals compare equal to the
        // QStringLiteral expectations.
        return QString::fromUtf8(error.what());
    }
    return {};
}

// Comparing the percent-encoded form checks the exact characters put on the wire, not a decoded
// URL that would hide how each character was escaped.
QString encodedUrl(const HttpRequest &request)
{
    return QString::fromLatin1(request.url.toEncoded());
}

const QString kBase = QStringLiteral("http://127.0.0.1:8080/gw");
// What monta() is expected to build from kBase: the fixed API path and action, then the login
// parameter. The monta test passes kBase followed by "//" and still expects this prefix, so
// trailing slashes on the gateway address are dropped.
const QString kPrefix = kBase + QStringLiteral("/app/modulo/api/index.php?action=sendsms&lgn=");

} // namespace

// Characters up to U+00FF become one Latin-1 byte: "á" is %E1, not the UTF-8 pair. "-", ".", "_"
// stay as they are, while "~*'()" are escaped. "€" comes out as "%20AC", which a decoder reads as
// a space followed by "AC".
TEST(CodificaURL, EncodesTheGatewaysWay)
{
    const struct
    {
        QString text;
        // Chooses between "+" and "%20" for a space; every other character is encoded the same way
        // either way.
        bool spaceAsPlus;
        QString encoded;
    } cases[] = {
        {QStringLiteral("Olá, irmãos!"), true, QStringLiteral("Ol%E1%2C+irm%E3os%21")},
        {QStringLiteral("Olá, irmãos!"), false, QStringLiteral("Ol%E1%2C%20irm%E3os%21")},
        {QStringLiteral("linha\r\nnova"), true, QStringLiteral("linha%0D%0Anova")},
        {QStringLiteral("a-b.c_d~*'()"), true, QStringLiteral("a-b.c_d%7E%2A%27%28%29")},
        {QStringLiteral("1+1=2 & #3 ?/%"), true, QStringLiteral("1%2B1%3D2+%26+%233+%3F%2F%25")},
        {QStringLiteral("€"), true, QStringLiteral("%20AC")}, // why monta() refuses such characters
        {QString(), true, QString()},
    };
    // The input text is streamed into the failure message so a failing case can be identified.
    for (const auto &c : cases)
        EXPECT_EQ(PedidoSms::CodificaURL(c.text, c.spaceAsPlus), c.encoded) << c.text.toStdString();
}

TEST(SoNumero, KeepsTheDigitsOnly)
{
    EXPECT_EQ(PedidoSms::SoNumero(QStringLiteral("(11) 98765-4321")), QStringLiteral("11987654321"));
    // The Arabic-Indic digits are dropped along with the letters, leaving only "55".
    EXPECT_EQ(PedidoSms::SoNumero(QStringLiteral("+55 ١٢ abc")), QStringLiteral("55")) << "only ASCII digits";
    // Input with no digit gives an empty string, which monta() treats as a member without a mobile
    // number.
    EXPECT_EQ(PedidoSms::SoNumero(QStringLiteral(" - ")), QString());
}

TEST(CaracteresRecusados, NamesEachCharacterAboveLatin1Once)
{
    // "ÿ" is U+00FF, the last Latin-1 character, so it is still accepted.
    EXPECT_EQ(PedidoSms::caracteresRecusados(QStringLiteral("Olá ÿ irmãos")), QStringList());
    // Each refused character is named once, in order of first appearance; the repeated "€" is
    // listed once, and the emoji counts as one character even though it takes two UTF-16 units.
    EXPECT_EQ(
        PedidoSms::caracteresRecusados(QStringLiteral("“Paz” € € 😀")),
        (QStringList{QStringLiteral("“"), QStringLiteral("”"), QStringLiteral("€"), QStringLiteral("😀")}));
}

TEST(PedidoSmsMonta, BuildsOneRequestPerMemberWithAMobileNumber)
{
    const QList<PedidoSms::Membro> membros{{QStringLiteral("ANA"), QStringLiteral("(11) 91111-1111")},
                                           {QStringLiteral("BETO"), QString()},
                                           {QStringLiteral("CAIO"), QStringLiteral("sem número")},
                                           {QStringLiteral("DORA"), QStringLiteral("21 2222-2222")}};
    // The gateway address ends in "//" to show the slashes being dropped; the token holds &, # and
    // =, which must be escaped so they cannot split the query.
    const PedidoSms::Lote lote =
        PedidoSms::monta(kBase + QStringLiteral("//"), QStringLiteral("igreja central"),
                         QStringLiteral("t&k#n=1"), QStringLiteral("Culto às 19h + ceia\nVenha!"), membros);
    // "igreja central" turns into "igreja+central", "à" into %E0 and the message's lone "\n" into
    // %0D%0A, so the newline goes out as CR LF.
    const QString query =
        QStringLiteral("igreja+central&pwd=t%26k%23n%3D1&msg=Culto+%E0s+19h+%2B+ceia%0D%0AVenha%21");
    // BETO (no number) and CAIO (no digit in "sem número") get no request, so two requests remain,
    // kept in the same order as destinatarios.
    ASSERT_EQ(lote.pedidos.size(), 2);
    EXPECT_EQ(encodedUrl(lote.pedidos[0]), kPrefix + query + QStringLiteral("11911111111"));
    EXPECT_EQ(encodedUrl(lote.pedidos[1]), kPrefix + query + QStringLiteral("2122222222"));
    EXPECT_EQ(lote.destinatarios[0].nome, QStringLiteral("ANA"));
    EXPECT_EQ(lote.destinatarios[1].nome, QStringLiteral("DORA"));
    // Skipped members are listed by name, in input order.
    EXPECT_EQ(lote.semCelular, (QStringList{QStringLiteral("BETO"), QStringLiteral("CAIO")}));
    // Each request carries a 10 s connect limit and a 30 s overall limit.
    EXPECT_EQ(lote.pedidos[0].connectTimeout, 10s);
    EXPECT_EQ(lote.pedidos[0].totalTimeout, 30s);
}

TEST(PedidoSmsMonta, RefusesBeforeAnythingIsBuilt)
{
    const QList<PedidoSms::Membro> um{{QStringLiteral("ANA"), QStringLiteral("11911111111")}};
    const QString login = QStringLiteral("igreja");
    const QString token = QStringLiteral("abc");
    // Each case spoils one input and keeps the rest valid, so the refusal text shows which check
    // caught it.
    const struct
    {
        // A message of only spaces and a newline is refused as empty; a gateway address with a
        // query string is refused like a non-HTTP scheme; a token outside Latin-1 is refused
        // without naming the characters.
        QString gateway, login, token, message, refusal;
    } cases[] = {
        {kBase, login, token, QStringLiteral("Custa 5 € “já”"),
         QStringLiteral("A mensagem contém caracteres que o envio de SMS não aceita: € “ ”\n"
                        "Troque-os ou apague-os e envie de novo; nada foi enviado.")},
        {kBase, login, token, QStringLiteral("  \n"), QStringLiteral("Digite a mensagem a ser enviada.")},
        {QString(), login, token, QStringLiteral("Oi"),
         QStringLiteral("O endereço do servidor de envio de SMS não está configurado "
                        "(chave wservidor da seção [SMS] de Vesmar.ini).")},
        {QStringLiteral("ftp://gw.example/"), login, token, QStringLiteral("Oi"),
         QStringLiteral(
             "O endereço do servidor de envio de SMS \"ftp://gw.example/\" não é válido: use http:// ou "
             "https:// seguido do servidor.")},
        {kBase + QStringLiteral("?x=1"), login, token, QStringLiteral("Oi"),
         QStringLiteral("O endereço do servidor de envio de SMS \"%1?x=1\" não é válido: use http:// ou "
                        "https:// seguido do servidor.")
             .arg(kBase)},
        {kBase, QString(), token, QStringLiteral("Oi"),
         QStringLiteral("Informe o usuário SMS na página Configurações e clique em Salvar.")},
        {kBase, login, QString(), QStringLiteral("Oi"),
         QStringLiteral("Informe o token SMS na página Configurações e clique em Salvar.")},
        {kBase, login, QStringLiteral("tok€n"), QStringLiteral("Oi"),
         QStringLiteral("O token SMS contém caracteres que o envio de SMS não aceita.")},
    };
    // monta() throws before returning, so a refused call produces no batch at all.
    for (const auto &c : cases)
        EXPECT_EQ(refusal([&] { PedidoSms::monta(c.gateway, c.login, c.token, c.message, um); }), c.refusal);
}

TEST(ResumoEnvio, CountsAndListsEveryFailure)
{
    const NetError refused{
        Kind::RecipientRefused, QStringLiteral("O servidor recusou o destinatário b@x.org."), {}};
    // A default NetError counts as sent; any other counts as failed and is listed with its label
    // and message.
    const ResumoEnvio resumo = resumeEnvio({{QStringLiteral("Ana <a@x.org>"), {}},
                                            {QStringLiteral("Beto <b@x.org>"), refused},
                                            {QStringLiteral("Caio <c@x.org>"), {}}});
    EXPECT_EQ(resumo.enviados, 2);
    EXPECT_EQ(resumo.falharam, 1);
    // completo() is false as soon as anything failed.
    EXPECT_FALSE(resumo.completo());
    EXPECT_EQ(resumo.texto,
              QStringLiteral("Enviados: 2; falharam: 1\n\nFalharam:\n"
                             "Beto <b@x.org>: O servidor recusou o destinatário b@x.org."));
    // detalhes stays empty while the whole failure list fits in texto.
    EXPECT_TRUE(resumo.detalhes.isEmpty()) << "everything fits the text";

    const ResumoEnvio tudoCerto = resumeEnvio({{QStringLiteral("Ana (11)"), {}}});
    EXPECT_TRUE(tudoCerto.completo());
    EXPECT_EQ(tudoCerto.texto, QStringLiteral("Enviados: 1; falharam: 0"));

    // The third argument is the heading for the skipped names; the heading is followed by their
    // count in parentheses.
    const ResumoEnvio semCelular = resumeEnvio({{QStringLiteral("Ana (11)"), {}}}, {QStringLiteral("BETO")},
                                               QStringLiteral("Sem celular"));
    // A send with skipped members is not complete, even when every request succeeded.
    EXPECT_FALSE(semCelular.completo()) << "a skipped member is not a complete send";
    EXPECT_EQ(semCelular.texto, QStringLiteral("Enviados: 1; falharam: 0\n\nSem celular (1):\nBETO"));
}

TEST(ResumoEnvio, ALongListGoesWholeToTheDetails)
{
    const NetError down{Kind::ConnectRefused, QStringLiteral("recusada"), {}};
    QList<ResultadoEnvio> resultados;
    // 25 failures, more than texto lists.
    for (int i = 1; i <= 25; ++i)
        resultados.append({QStringLiteral("m%1").arg(i), down});
    const ResumoEnvio resumo = resumeEnvio(resultados);
    EXPECT_EQ(resumo.falharam, 25);
    // texto lists the first ten failures (m1 to m10) and then summarises the rest: 25 − 10 = 15
    // appear as "... e mais 15".
    EXPECT_TRUE(resumo.texto.contains(QStringLiteral("m10: recusada")));
    EXPECT_FALSE(resumo.texto.contains(QStringLiteral("m11: recusada")));
    EXPECT_TRUE(resumo.texto.endsWith(QStringLiteral("... e mais 15 (veja os detalhes).")));
    // detalhes carries all 25 failures, not only the 15 left out of texto.
    EXPECT_EQ(resumo.detalhes.count(QStringLiteral(": recusada")), 25);
}

TEST(ConfiguracaoServidor, TlsFromTheFirstByteForPort465OrTheConfiguredHost)
{
    ConfiguracaoEnvio c;
    // Spaces and mixed case here must come out trimmed and lowercased in the server host.
    c.servidorSmtp = QStringLiteral(" SMTP.Igreja.org ");
    c.usuario = QStringLiteral("u");
    c.senha = QStringLiteral("p");
    const struct
    {
        QString porta;
        QString hostImplicito;
        SmtpServer::Security security;
    } cases[] = {
        {QStringLiteral("465"), QString(), SmtpServer::Security::ImplicitTls},
        {QStringLiteral("587"), QString(), SmtpServer::Security::StartTls},
        {QStringLiteral(" 25 "), QString(), SmtpServer::Security::StartTls},
        {QStringLiteral("587"), QStringLiteral("smtp.igreja.ORG"), SmtpServer::Security::ImplicitTls},
        {QStringLiteral("587"), QStringLiteral("smtp.outra.org"), SmtpServer::Security::StartTls},
    };
    for (const auto &x : cases) {
        c.porta = x.porta;
        c.hostTlsImplicito = x.hostImplicito;
        const SmtpServer s = c.servidor();
        EXPECT_EQ(s.security, x.security) << x.porta.toStdString() << " " << x.hostImplicito.toStdString();
        EXPECT_EQ(s.host, QStringLiteral("smtp.igreja.org"));
        // The port is parsed after trimming, so " 25 " gives 25.
        EXPECT_EQ(s.port, x.porta.trimmed().toInt());
        EXPECT_EQ(s.user, QStringLiteral("u"));
        EXPECT_EQ(s.password, QStringLiteral("p"));
        EXPECT_EQ(s.connectTimeout, 10s);
    }
}

TEST(ConfiguracaoServidor, RefusesWhatCannotBeUsed)
{
    ConfiguracaoEnvio c;
    c.servidorSmtp = QStringLiteral("smtp.igreja.org");
    // Refused ports: empty, not a number, 0, above 65535, and "58 7", where the space inside the
    // number is not ignored.
    for (const QString &porta : {QString(), QStringLiteral("abc"), QStringLiteral("0"),
                                 QStringLiteral("70000"), QStringLiteral("58 7")}) {
        c.porta = porta;
        // The refusal quotes the port exactly as it was typed.
        EXPECT_EQ(
            refusal([&] { c.servidor(); }),
            QStringLiteral("A porta para envio de email \"%1\" não é um número de porta válido (1 a 65535).")
                .arg(porta));
    }
    c.porta = QStringLiteral("587");
    // A server made only of spaces counts as missing; the port is valid by now, so this refusal is
    // the one that fires.
    c.servidorSmtp = QStringLiteral("  ");
    EXPECT_EQ(refusal([&] { c.servidor(); }),
              QStringLiteral("Informe o servidor SMTP na página Configurações e clique em Salvar."));

    c.emailRemetente = QString();
    EXPECT_EQ(refusal([&] { c.remetenteDaMensagem(); }),
              QStringLiteral("Informe o email do remetente na página Configurações e clique em Salvar."));
    // An address carrying CR LF and an SMTP command must be refused rather than put into the
    // message.
    c.emailRemetente = QStringLiteral("secretaria@igreja.org\r\nRCPT TO:<x@y>");
    EXPECT_FALSE(refusal([&] { c.remetenteDaMensagem(); }).isEmpty());
    // Name and address are both trimmed before use.
    c.remetente = QStringLiteral(" Secretaria da Igreja ");
    c.emailRemetente = QStringLiteral(" secretaria@igreja.org ");
    const MailAddress de = c.remetenteDaMensagem();
    EXPECT_EQ(de.name, QStringLiteral("Secretaria da Igreja"));
    EXPECT_EQ(de.address, QStringLiteral("secretaria@igreja.org"));
}

TEST(ApagaSenhaAoGravar, OnlyForAnotherServerOrPortWithThePasswordNotTypedAgain)
{
    ConfiguracaoEnvio gravada;
    gravada.servidorSmtp = QStringLiteral("smtp.igreja.org");
    gravada.porta = QStringLiteral("587");
    gravada.senha = QStringLiteral("segredo");
    // apaga is true only when the server or port really changed (compared after trimming and
    // ignoring case), a password is stored, and it was not typed again.
    const struct
    {
        const char *servidor;
        const char *porta;
        const char *senha;
        bool digitada;
        bool apaga;
    } cases[] = {
        {"smtp.igreja.org", "587", "segredo", false, false}, // the same server
        {" SMTP.Igreja.ORG ", " 587", "segredo", false, false}, // written otherwise
        {"smtp.outro.org", "587", "segredo", false, true},
        {"smtp.igreja.org", "2525", "segredo", false, true},
        {"smtp.outro.org", "587", "segredo", true, false}, // typed again
        {"smtp.outro.org", "587", "nova", true, false},
        {"smtp.outro.org", "587", "", false, false}, // nothing to drop
    };
    for (const auto &c : cases) {
        // Labels each case so a failure shows which one broke.
        SCOPED_TRACE(std::string(c.servidor) + ":" + c.porta + (c.digitada ? " typed" : ""));
        ConfiguracaoEnvio nova = gravada;
        nova.servidorSmtp = QString::fromLatin1(c.servidor);
        nova.porta = QString::fromLatin1(c.porta);
        nova.senha = QString::fromLatin1(c.senha);
        EXPECT_EQ(apagaSenhaAoGravar(gravada, nova, c.digitada), c.apaga);
    }
}

TEST(SslDoTexto, ReadsTheBoxTheWayItWasStored)
{
    EXPECT_EQ(textoDoSsl(true), QStringLiteral("-1"));
    EXPECT_EQ(textoDoSsl(false), QStringLiteral("0"));
    for (const QString &ticked : {QStringLiteral("-1"), QStringLiteral("1"), QStringLiteral("True")})
        EXPECT_TRUE(sslDoTexto(ticked)) << ticked.toStdString();
    for (const QString &clear :
         {QStringLiteral("0"), QString(), QStringLiteral("sim"), QStringLiteral("false")})
        EXPECT_FALSE(sslDoTexto(clear)) << clear.toStdString();
}

// The settings file of an installed program folder.
using Configuracao = InstalledChurch;

TEST_F(Configuracao, SavedScrambledOwnerOnlyAndReadBack)
{
    {
        // The block ends this IniFile before the permissions are set and before ler() and gravar()
        // touch the file.
        IniFile ini(AppPaths::settingsFile());
        ini.writeString(QStringLiteral("Mensagens"), QStringLiteral("M1"), QStringLiteral("Bem-vindo"));
        ini.writeString(QStringLiteral("SMS"), QStringLiteral("wservidor"),
                        QStringLiteral(" https://sms.example/ "));
    }
    // The file starts readable by group and others, so the check near the end shows that gravar()
    // narrows it.
    QFile::setPermissions(AppPaths::settingsFile(),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    // An [dados] section that has never been saved reads the SSL box as not ticked.
    EXPECT_FALSE(ConfiguracaoEnvio::ler().ssl) << "a file never saved reads as not ticked";

    ConfiguracaoEnvio salva;
    salva.servidorSmtp = QStringLiteral("smtp.igreja.org");
    salva.porta = QStringLiteral("587");
    salva.ssl = true;
    salva.usuario = QStringLiteral("secretaria@igreja.org");
    salva.senha = QStringLiteral("Senha&Secreta-çã");
    salva.remetente = QStringLiteral("Secretaria da Igreja São João");
    salva.emailRemetente = QStringLiteral("secretaria@igreja.org");
    salva.usuarioSms = QStringLiteral("igreja");
    salva.tokenSms = QStringLiteral("TokenDoGateway#42");
    salva.gravar();

    const ConfiguracaoEnvio lida = ConfiguracaoEnvio::ler();
    EXPECT_EQ(lida.servidorSmtp, salva.servidorSmtp);
    EXPECT_EQ(lida.porta, salva.porta);
    EXPECT_TRUE(lida.ssl);
    EXPECT_EQ(lida.usuario, salva.usuario);
    EXPECT_EQ(lida.senha, salva.senha);
    EXPECT_EQ(lida.remetente, salva.remetente);
    EXPECT_EQ(lida.emailRemetente, salva.emailRemetente);
    EXPECT_EQ(lida.usuarioSms, salva.usuarioSms);
    EXPECT_EQ(lida.tokenSms, salva.tokenSms);
    // The gateway comes from [SMS] wservidor and is trimmed on reading.
    EXPECT_EQ(lida.gatewaySms, QStringLiteral("https://sms.example/"));

    QFile file(AppPaths::settingsFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // The password, the token and even the key name "wSenha" must not appear in plain text, in any
    // case; "Secreta" catches a fragment of the password.
    for (const QString &secret :
         {salva.senha, salva.tokenSms, QStringLiteral("wSenha"), QStringLiteral("Secreta")})
        EXPECT_FALSE(text.contains(secret, Qt::CaseInsensitive)) << secret.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("M1=Bem-vindo"))) << "the rest of the file stays";
    namespace fs = std::filesystem;
    // Only owner read and write remain, whatever the file allowed before.
    EXPECT_EQ(fs::status(AppPaths::settingsFile().toStdString()).permissions(),
              fs::perms::owner_read | fs::perms::owner_write)
        << "the file holds the mail password";
    const IniFile ini(AppPaths::settingsFile());
    // Key and value both go through Codifica; a ticked box is stored as the encoded "-1".
    EXPECT_EQ(ini.readString(QStringLiteral("dados"), Codifica(QStringLiteral("wEnabelSSL"))),
              Codifica(QStringLiteral("-1")));

    // The order the keys are written in.
    QStringList order;
    // Names are decoded so the order can be compared as plain key names.
    for (const auto &[name, value] : ini.sectionValues(QStringLiteral("dados")))
        order.append(Decodifica(name));
    EXPECT_EQ(order,
              (QStringList{"wServerSMTP", "wPortaEnvio", "wEnabelSSL", "wUsuario", "wSenha", "wRemetente",
                           "wEmailRemetente", "wUsuarioSMS", "wTokenSMS"}));
}

// Who gets the e-mail, over a real church database.
class ListaDeEmailsTeste : public InstalledChurch
{
protected:
    void SetUp() override
    {
        InstalledChurch::SetUp();
        // If the base setup failed fatally, there is no database to insert rows into.
        if (HasFatalFailure())
            return;
        exec(QStringLiteral("INSERT INTO TBL_GRUPOS (ID, NOME_GRUPO) VALUES (71, 'JOVENS'), (72, 'CORAL')"));
        // Group 71 mixes an address with spaces, an inactive member, a blank and a NULL address,
        // and a repeat of ANA's address in other case; GUTO in 72 repeats BETO's address, and HELO
        // has no group.
        exec(QStringLiteral("INSERT INTO TBL_MEMBROS (ID, NOME, EMAIL, GRUPO, ATIVO) VALUES "
                            "(1, 'ANA', 'ana@igreja.org', 71, 1),"
                            "(2, 'BETO', '  beto@igreja.org ', 71, 1),"
                            "(3, 'CAIO INATIVO', 'caio@igreja.org', 71, 0),"
                            "(4, 'DORA', '   ', 71, 1),"
                            "(5, 'EDU', NULL, 71, 1),"
                            "(6, 'ANA DE NOVO', 'ANA@Igreja.org', 71, 1),"
                            "(7, 'FABI', 'fabi@igreja.org', 72, 1),"
                            "(8, 'GUTO', 'beto@igreja.org', 72, 1),"
                            "(9, 'HELO', 'helo@igreja.org', NULL, 1)"));
    }

    QList<MailAddress> consulta(int grupo)
    {
        Dataset *q = DM->ADOQueryEnvioDeEmail;
        // The wGrupo parameter picks the group whose members are read.
        q->setSql(ListaDeEmails::consulta());
        q->setParam(QStringLiteral("wGrupo"), grupo);
        q->open();
        q->last(); // the list starts at the first row whatever the current one
        // acrescenta() returns only the addresses it had not seen before and remembers them for
        // later calls.
        return lista.acrescenta(*q);
    }

    static QStringList enderecos(const QList<MailAddress> &lista)
    {
        QStringList e;
        for (const MailAddress &a : lista)
            e.append(a.name + QLatin1Char('<') + a.address + QLatin1Char('>'));
        return e;
    }

    ListaDeEmails lista;
};

TEST_F(ListaDeEmailsTeste, ActiveMembersWithAnAddressEachAddressOnce)
{
    // Inactive, blank, NULL and case-only duplicate addresses are left out, and BETO's address
    // arrives trimmed.
    EXPECT_EQ(enderecos(consulta(71)), (QStringList{"ANA<ana@igreja.org>", "BETO<beto@igreja.org>"}));
    EXPECT_EQ(enderecos(consulta(72)), QStringList{"FABI<fabi@igreja.org>"}) << "GUTO shares BETO's address";
    // The list remembers every address from earlier calls, so a repeated group adds no one.
    EXPECT_TRUE(consulta(71).isEmpty()) << "consulting a group again adds nobody";
    // destinatarios() keeps everyone added so far, in the order they were added.
    EXPECT_EQ(enderecos(lista.destinatarios()),
              (QStringList{"ANA<ana@igreja.org>", "BETO<beto@igreja.org>", "FABI<fabi@igreja.org>"}));
}

// The SMS run against the gateway stand-in.
class EnvioSmsTeste : public ::testing::Test
{
protected:
    QList<NetError> run(EnvioSms &envio, const QList<HttpRequest> &pedidos)
    {
        // The spy is created before inicia() so a fast concluido cannot be missed.
        QSignalSpy done(&envio, &EnvioSms::concluido);
        EXPECT_TRUE(envio.inicia(pedidos));
        // A second inicia() while a run is active is refused and must not disturb the first run.
        EXPECT_FALSE(envio.inicia(pedidos)) << "one run at a time";
        EXPECT_TRUE(done.wait(60000));
        // If concluido never came, an empty list is returned so the caller's checks fail instead
        // of crashing.
        return done.isEmpty() ? QList<NetError>() : done.first().first().value<QList<NetError>>();
    }

    static QList<Kind> kinds(const QList<NetError> &erros)
    {
        QList<Kind> k;
        for (const NetError &e : erros)
            k.append(e.kind);
        return k;
    }
};

TEST_F(EnvioSmsTeste, AFailedRequestDoesNotStopTheOthers)
{
    // Only a query ending in B's number gets a 500, so just the middle request fails.
    GatewayPeer gateway({QStringLiteral("msg=Paz22222222")});
    ASSERT_GT(gateway.port(), 0);
    const PedidoSms::Lote lote =
        PedidoSms::monta(gateway.baseUrl(), QStringLiteral("lg"), QStringLiteral("tk"), QStringLiteral("Paz"),
                         {{"A", "11111111"}, {"B", "22222222"}, {"C", "33333333"}});
    EnvioSms envio;
    QSignalSpy each(&envio, &EnvioSms::pedidoConcluido);
    const QList<NetError> erros = run(envio, lote.pedidos);
    // The errors come in request order, and the failure of B leaves C still sent.
    EXPECT_EQ(kinds(erros), (QList<Kind>{Kind::None, Kind::HttpStatus, Kind::None}));
    EXPECT_EQ(each.size(), 3);
    // The gateway records the three queries in the order of the batch.
    EXPECT_EQ(
        gateway.queries(),
        (QStringList{"/gateway/app/modulo/api/index.php?action=sendsms&lgn=lg&pwd=tk&msg=Paz11111111",
                     "/gateway/app/modulo/api/index.php?action=sendsms&lgn=lg&pwd=tk&msg=Paz22222222",
                     "/gateway/app/modulo/api/index.php?action=sendsms&lgn=lg&pwd=tk&msg=Paz33333333"}));
    EXPECT_FALSE(envio.emAndamento());
}

TEST_F(EnvioSmsTeste, CancelEndsTheRequestInProgressAndSendsNoMore)
{
    GatewayPeer gateway;
    ASSERT_GT(gateway.port(), 0);
    // slow/20 holds every request for 20 s, so the first is still in progress when the cancel
    // comes.
    const PedidoSms::Lote lote = PedidoSms::monta(
        gateway.baseUrl(QStringLiteral("slow/20")), QStringLiteral("lg"), QStringLiteral("tk"),
        QStringLiteral("Paz"), {{"A", "11111111"}, {"B", "22222222"}, {"C", "33333333"}});
    EnvioSms envio;
    QSignalSpy done(&envio, &EnvioSms::concluido);
    ASSERT_TRUE(envio.inicia(lote.pedidos));
    // Waiting for the first query to be recorded makes sure the cancel hits a request that is
    // already in progress.
    ASSERT_TRUE(QTest::qWaitFor([&] { return gateway.queries().size() == 1; }, 10000));
    QElapsedTimer clock;
    clock.start();
    envio.cancela();
    ASSERT_TRUE(done.wait(10000));
    // The run ends well before the 20 s delay, so the cancel interrupts the open request instead
    // of waiting for it.
    EXPECT_LT(clock.elapsed(), 5000);
    const auto erros = done.first().first().value<QList<NetError>>();
    // The two requests never sent are reported as cancelled too, so there is one error for each
    // request.
    EXPECT_EQ(kinds(erros), (QList<Kind>{Kind::Cancelled, Kind::Cancelled, Kind::Cancelled}));
    EXPECT_EQ(erros.last().message, QStringLiteral("Operação cancelada pelo usuário."));
    // Only the interrupted request ever reached the gateway.
    EXPECT_EQ(gateway.queries().size(), 1) << "nothing asked after the cancel";
}
