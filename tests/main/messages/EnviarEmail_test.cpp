// The e-mail and SMS window over a real installed church database, sending
// through aiosmtpd with a self-signed certificate and through the gateway
// stand-in, both on 127.0.0.1.
#include "U_EnviarEmail.h"

#include "InstalledChurch.h"
#include "KeyTyping.h"
#include "MessageBoxAnswerer.h"
#include "MessagePeers.h"

#include "Codifica.h"
#include "Comandos.h"
#include "ConfiguracaoEnvio.h"
#include "DBGrid.h"
#include "DBLookupComboBox.h"
#include "IniFile.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <memory>

namespace {

// Group keys matching the rows `SetUp` inserts into TBL_GRUPOS.
constexpr int kGrupoJovens = 71;
constexpr int kGrupoCoral = 72;

// Fixture for the e-mail and SMS window. Each test gets a fresh database with two groups and five
// members plus saved send settings, and opens the window itself after adjusting the settings it
// needs.
class EnviarEmail : public InstalledChurch
{
protected:
    // One certificate is made for the whole suite and shared by every test; it is deleted when the
    // suite ends.
    static void SetUpTestSuite() { certificate = new TestCertificate; }
    static void TearDownTestSuite()
    {
        delete certificate;
        certificate = nullptr;
    }

    void SetUp() override
    {
        // The certificate is checked before the database is installed, so a missing openssl stops
        // the test early.
        ASSERT_TRUE(certificate->ok()) << "openssl could not make the test certificate";
        InstalledChurch::SetUp();
        if (HasFatalFailure())
            return;
        exec(QStringLiteral("INSERT INTO TBL_GRUPOS (ID, NOME_GRUPO) VALUES (71, 'JOVENS'), (72, 'CORAL')"));
        // These members drive the expected counts. JOVENS has three active members (ANA, BETO,
        // CAIO), with BETO lacking a mobile number and DORA inactive. CORAL has only EDU.
        exec(QStringLiteral("INSERT INTO TBL_MEMBROS (ID, NOME, EMAIL, CELULAR, GRUPO, ATIVO) VALUES "
                            "(1, 'ANA', 'ana@igreja.org', '(11) 91111-1111', 71, 1),"
                            "(2, 'BETO', 'beto@igreja.org', NULL, 71, 1),"
                            "(3, 'CAIO', 'caio@igreja.org', '11 93333-3333', 71, 1),"
                            "(4, 'DORA INATIVA', 'dora@igreja.org', '11 94444-4444', 71, 0),"
                            "(5, 'EDU', 'edu@igreja.org', '11 95555-5555', 72, 1)"));

        ConfiguracaoEnvio configuracao;
        configuracao.servidorSmtp = QStringLiteral("127.0.0.1");
        // Port "1" is replaced by the peer's port, through `setDados` on wPortaEnvio, in every
        // test that actually sends.
        configuracao.porta = QStringLiteral("1");
        configuracao.usuario = kSmtpUser;
        configuracao.senha = kSmtpPassword;
        configuracao.remetente = QStringLiteral("Secretaria da Igreja São João");
        configuracao.emailRemetente = QStringLiteral("secretaria@igreja.org");
        configuracao.usuarioSms = QStringLiteral("igreja central");
        // The token holds "&" and "#" so the SMS query shows them percent-encoded as "tk%26%231".
        configuracao.tokenSms = QStringLiteral("tk&#1");
        configuracao.gravar();
        // The certificate path is written as a plain value under SMTP, not through `setDados`.
        setPlain(QStringLiteral("SMTP"), QStringLiteral("wcertificados"), certificate->certificateFile());
    }

    void TearDown() override
    {
        // The window is destroyed before the base teardown removes the installed database.
        window.reset();
        InstalledChurch::TearDown();
    }

    void setPlain(const QString &section, const QString &key, const QString &value)
    {
        IniFile(AppPaths::settingsFile()).writeString(section, key, value);
    }
    // "dados" settings go through `writeDados`. A later test shows these keys are stored under a
    // `Codifica`-transformed name.
    void setDados(const QString &name, const QString &value)
    {
        IniFile ini(AppPaths::settingsFile());
        writeDados(ini, name, value);
    }

    void open()
    {
        // Each `open` builds a new window; assigning the new pointer destroys any previous one.
        window = std::make_unique<TForm_EnviarEmail>();
        window->show();
        // Waiting until the window is exposed lets the later key presses and visibility checks
        // apply to a shown window.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    template<class T> T *control(const char *name) { return window->findChild<T *>(QLatin1String(name)); }
    QPushButton *button(const char *name) { return control<QPushButton>(name); }

    // Choosing a group by key and consulting adds its active members' addresses to the recipient
    // list; two calls add up both groups.
    void consultEmails(int group)
    {
        control<DBLookupComboBox>("DBLookupComboBoxGrupo")->setKeyValue(group);
        button("btnConsultar")->click();
    }
    void consultSms(int group)
    {
        control<DBLookupComboBox>("DBLookupComboBoxGrupo2")->setKeyValue(group);
        button("btnConsultarGrupos2")->click();
    }

    // Clicks `send` and waits for the summary (or any other box).
    void sendAndWait(const char *send, MessageBoxAnswerer &answers)
    {
        button(send)->click();
        // Waits up to 60 seconds for any message box, which is normally the send summary.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !answers.texts().isEmpty(); }, 60000)) << "no summary";
    }

    static QStringList lines(const QListWidget *list)
    {
        QStringList items;
        for (int i = 0; i < list->count(); ++i)
            items.append(list->item(i)->text());
        return items;
    }

    static inline TestCertificate *certificate = nullptr;
    std::unique_ptr<TForm_EnviarEmail> window;
};

} // namespace

TEST_F(EnviarEmail, OpensOnTheSmsPageWithTheSavedSettingsAndSavesThem)
{
    // The stored "-1" is read back as a checked SSL box, as the check below shows.
    setDados(QStringLiteral("wEnabelSSL"), QStringLiteral("-1"));
    open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Enviar Email"));
    // The window opens on TabSheet3, not on the first tab.
    EXPECT_EQ(control<QTabWidget>("PageControl1")->currentWidget()->objectName(),
              QStringLiteral("TabSheet3"));
    EXPECT_EQ(control<QLineEdit>("EditHost")->text(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(control<QLineEdit>("EditSenha")->text(), kSmtpPassword);
    EXPECT_EQ(control<QLineEdit>("EditSenha")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(control<QLineEdit>("EditTokenSMS")->echoMode(), QLineEdit::Password)
        << "a secret is never shown";
    EXPECT_TRUE(control<QCheckBox>("ckSSL")->isChecked());
    EXPECT_EQ(control<QLineEdit>("txtAssunto")->text(), QStringLiteral("Assunto:"));
    EXPECT_EQ(control<QPlainTextEdit>("txtMensagem")->toPlainText(), QStringLiteral("Reunião"));
    EXPECT_EQ(control<QPlainTextEdit>("Memo1")->toPlainText(), QStringLiteral("Olá"));
    // The SMS group lookup lists the two inserted groups.
    EXPECT_EQ(control<DBLookupComboBox>("DBLookupComboBoxGrupo2")->count(), 2);

    // Tab 1 holds the server settings fields.
    control<QTabWidget>("PageControl1")->setCurrentIndex(1);
    QLineEdit *host = control<QLineEdit>("EditHost");
    host->setFocus();
    host->selectAll();
    typeText(host, QStringLiteral("smtp.igreja.org"));
    control<QLineEdit>("EditTokenSMS")->setText(QStringLiteral("novo-tóken"));
    control<QCheckBox>("ckSSL")->setChecked(false);
    {
        MessageBoxAnswerer answers;
        button("bt_Gravar")->click();
        ASSERT_EQ(answers.texts().size(), 1);
        EXPECT_TRUE(answers.texts()[0].startsWith(QStringLiteral("Dados Gravados com Sucesso !!!")));
    }
    const ConfiguracaoEnvio lida = ConfiguracaoEnvio::ler();
    EXPECT_EQ(lida.servidorSmtp, QStringLiteral("smtp.igreja.org"));
    EXPECT_EQ(lida.tokenSms, QStringLiteral("novo-tóken"));
    // The host changed and the password was not typed again, so the stored password is cleared.
    EXPECT_EQ(lida.senha, QString()) << "another server does not get the stored password";
    EXPECT_FALSE(lida.ssl);
}

TEST_F(EnviarEmail, AnotherServerOrPortTakesThePasswordOnlyWhenTypedAgain)
{
    open();
    control<QTabWidget>("PageControl1")->setCurrentIndex(1);
    QLineEdit *port = control<QLineEdit>("EditPorta");
    QLineEdit *password = control<QLineEdit>("EditSenha");
    port->setFocus();
    port->selectAll();
    typeText(port, QStringLiteral("2525"));
    {
        MessageBoxAnswerer answers;
        button("bt_Gravar")->click();
        ASSERT_EQ(answers.texts().size(), 1);
        EXPECT_TRUE(answers.texts()[0].startsWith(QStringLiteral("Dados Gravados com Sucesso !!!")));
        // Changing only the port also clears the saved password, and the save message says so with
        // a warning icon.
        EXPECT_TRUE(answers.texts()[0].contains(QStringLiteral("a senha gravada foi apagada")))
            << answers.texts()[0].toStdString();
        EXPECT_EQ(answers.icons(), QList<QMessageBox::Icon>{QMessageBox::Warning});
    }
    // The password field is emptied along with the stored value.
    EXPECT_TRUE(password->text().isEmpty());
    EXPECT_EQ(ConfiguracaoEnvio::ler().porta, QStringLiteral("2525"));
    EXPECT_TRUE(ConfiguracaoEnvio::ler().senha.isEmpty());

    // Typed again, it is kept, also with yet another server in the same save.
    password->setFocus();
    typeText(password, QStringLiteral("outra-senha"));
    QLineEdit *host = control<QLineEdit>("EditHost");
    host->setFocus();
    host->selectAll();
    typeText(host, QStringLiteral("smtp.igreja.org"));
    {
        MessageBoxAnswerer answers;
        button("bt_Gravar")->click();
        EXPECT_EQ(answers.texts(), QStringList{QStringLiteral("Dados Gravados com Sucesso !!!")});
    }
    EXPECT_EQ(ConfiguracaoEnvio::ler().senha, QStringLiteral("outra-senha"));

    // What was typed before the last save does not carry a later change.
    host->setFocus();
    host->selectAll();
    typeText(host, QStringLiteral("smtp.outro.org"));
    {
        MessageBoxAnswerer answers;
        button("bt_Gravar")->click();
    }
    // A typed password counts only for the save it was typed for; a later host change clears it
    // again.
    EXPECT_TRUE(ConfiguracaoEnvio::ler().senha.isEmpty());
}

TEST_F(EnviarEmail, ASettingThatCannotBeReadLeavesTheOthersShownAndKept)
{
    // A damaged value (the file edited by hand): not the scrambler's hexadecimal.
    setPlain(QStringLiteral("dados"), Codifica(QStringLiteral("wTokenSMS")), QStringLiteral("ZZ"));
    MessageBoxAnswerer warning;
    open();
    // One warning names the unreadable key. Every other field still loads, and only the token
    // stays empty.
    ASSERT_EQ(warning.texts().size(), 1);
    EXPECT_TRUE(warning.texts()[0].contains(QStringLiteral("wTokenSMS"))) << warning.texts()[0].toStdString();
    EXPECT_EQ(control<QLineEdit>("EditHost")->text(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(control<QLineEdit>("EditSenha")->text(), kSmtpPassword);
    EXPECT_EQ(control<QLineEdit>("EditUsuarioSMS")->text(), QStringLiteral("igreja central"));
    EXPECT_TRUE(control<QLineEdit>("EditTokenSMS")->text().isEmpty());

    // Typing the token again and saving keeps every other setting.
    control<QLineEdit>("EditTokenSMS")->setText(QStringLiteral("novo"));
    MessageBoxAnswerer ok;
    button("bt_Gravar")->click();
    const ConfiguracaoEnvio lida = ConfiguracaoEnvio::ler();
    EXPECT_EQ(lida.servidorSmtp, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(lida.senha, kSmtpPassword);
    EXPECT_EQ(lida.emailRemetente, QStringLiteral("secretaria@igreja.org"));
    EXPECT_EQ(lida.tokenSms, QStringLiteral("novo"));
    // After the save, no setting is left unreadable.
    EXPECT_TRUE(lida.ilegiveis.isEmpty());
}

TEST_F(EnviarEmail, EscapeKeepsTheWindowAndWhatWasTyped)
{
    open();
    control<QTabWidget>("PageControl1")->setCurrentIndex(1);
    QLineEdit *host = control<QLineEdit>("EditHost");
    host->setFocus();
    host->selectAll();
    typeText(host, QStringLiteral("smtp.igreja.org"));
    // Escape is pressed twice, once at the field and once at the window; neither closes the dialog
    // or saves the typed host.
    QTest::keyClick(host, Qt::Key_Escape);
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_TRUE(window->isVisible()) << "Esc would drop the settings typed but not saved";
    EXPECT_EQ(host->text(), QStringLiteral("smtp.igreja.org"));
    EXPECT_EQ(ConfiguracaoEnvio::ler().servidorSmtp, QStringLiteral("127.0.0.1"));

    // The close box still closes.
    window->reject();
    EXPECT_FALSE(window->isVisible());
}

TEST_F(EnviarEmail, OneMessagePerMemberARefusedAddressDoesNotStopTheOthers)
{
    MailPeer server(*certificate, QStringLiteral("starttls"), {"--refuse", "beto@igreja.org"});
    ASSERT_GT(server.port(), 0);
    // Points the send at the peer's actual port.
    setDados(QStringLiteral("wPortaEnvio"), QString::number(server.port()));
    open();

    consultEmails(kGrupoJovens);
    consultEmails(kGrupoCoral);
    EXPECT_EQ(lines(control<QListWidget>("lstDestinatarios")),
              (QStringList{"ana@igreja.org", "beto@igreja.org", "caio@igreja.org", "edu@igreja.org"}))
        << "both groups, active members only";
    control<QLineEdit>("txtAssunto")->setText(QStringLiteral("Reunião de oração"));
    control<QPlainTextEdit>("txtMensagem")->setPlainText(QStringLiteral("Sábado às 19h.\nTragam um amigo."));

    MessageBoxAnswerer answers;
    button("btnEnviarEmails")->click();
    // While sending, the send button is disabled and relabelled, and cancel becomes available.
    EXPECT_FALSE(button("btnEnviarEmails")->isEnabled()) << "one send at a time";
    EXPECT_EQ(button("btnEnviarEmails")->text(), QStringLiteral("Enviando emails..."));
    EXPECT_TRUE(button("btnCancelarEmails")->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !answers.texts().isEmpty(); }, 60000));

    // The summary gives counts first, then one line per failure as "NAME <address>: reason".
    EXPECT_EQ(answers.texts().first(),
              QStringLiteral("Enviados: 3; falharam: 1\n\nFalharam:\n"
                             "BETO <beto@igreja.org>: O servidor recusou o destinatário beto@igreja.org."));
    EXPECT_EQ(answers.icons().first(), QMessageBox::Warning);
    EXPECT_TRUE(button("btnEnviarEmails")->isEnabled());
    EXPECT_EQ(button("btnEnviarEmails")->text(), QStringLiteral("Enviar Emails"));
    EXPECT_FALSE(button("btnCancelarEmails")->isEnabled());
    // The progress bar reaches 4: every address was processed, including the refused one.
    EXPECT_EQ(control<QProgressBar>("ProgressBar1")->value(), 4);

    const QList<QJsonObject> mails = server.received();
    ASSERT_EQ(mails.size(), 3);
    // libcurl drops a connection after a refused RCPT; the messages after
    // it share the next one.
    EXPECT_EQ(mails[1]["peer_port"], mails[2]["peer_port"]) << "one connection for the messages in a row";
    const QStringList to{"ana@igreja.org", "caio@igreja.org", "edu@igreja.org"};
    const QStringList raw = server.rawMessages();
    // Each delivered message has a single recipient, the configured sender, the subject, and a
    // body whose "\n" became "\r\n".
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(mails[i]["to_address"].toString(), to[i]);
        EXPECT_EQ(mails[i]["rcpt_tos"].toArray().size(), 1);
        EXPECT_EQ(mails[i]["from_name"].toString(), QStringLiteral("Secretaria da Igreja São João"));
        EXPECT_EQ(mails[i]["from_address"].toString(), QStringLiteral("secretaria@igreja.org"));
        EXPECT_EQ(mails[i]["subject"].toString(), QStringLiteral("Reunião de oração"));
        EXPECT_EQ(mails[i]["body"].toString(), QStringLiteral("Sábado às 19h.\r\nTragam um amigo."));
        for (const QString &other : to) {
            if (other != to[i]) {
                // No other recipient's address appears in a message's raw text, so each member
                // gets a separate message.
                EXPECT_FALSE(raw[i].contains(other)) << "nobody sees another member's address";
            }
        }
    }
}

TEST_F(EnviarEmail, NoPasswordEverCrossesWithoutTls)
{
    struct Case
    {
        QString mode;
        QStringList options;
        QString implicitHost, caFile, password;
        QString failure; // %1: host:port; empty: delivered
    };
    // Cases: a server without STARTTLS; STARTTLS with no CA file; a wrong password; and implicit
    // TLS to the configured host, the only case that delivers.
    const QList<Case> cases{
        {QStringLiteral("plain"),
         {},
         {},
         certificate->certificateFile(),
         kSmtpPassword,
         QStringLiteral("O servidor %1 não oferece conexão segura (STARTTLS); nada foi enviado.")},
        {QStringLiteral("starttls"),
         {},
         {},
         QString(),
         kSmtpPassword,
         QStringLiteral(
             "O certificado do servidor %1 não pôde ser verificado; a conexão foi recusada por segurança.")},
        {QStringLiteral("starttls"),
         {},
         {},
         certificate->certificateFile(),
         QStringLiteral("errada"),
         QStringLiteral("Usuário ou senha recusados pelo servidor %1.")},
        {QStringLiteral("implicit"),
         {},
         QStringLiteral("127.0.0.1"),
         certificate->certificateFile(),
         kSmtpPassword,
         QString()},
    };
    // Each case starts a fresh peer, overwrites the port, password, implicit-TLS host and CA file
    // settings, and opens a new window.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode.toStdString() + " " + c.failure.toStdString());
        MailPeer server(*certificate, c.mode, c.options);
        ASSERT_GT(server.port(), 0);
        setDados(QStringLiteral("wPortaEnvio"), QString::number(server.port()));
        setDados(QStringLiteral("wSenha"), c.password);
        setPlain(QStringLiteral("SMTP"), QStringLiteral("wtls_implicito"), c.implicitHost);
        setPlain(QStringLiteral("SMTP"), QStringLiteral("wcertificados"), c.caFile);
        open();
        // CORAL holds only EDU, so exactly one message is attempted.
        consultEmails(kGrupoCoral);
        MessageBoxAnswerer answers;
        sendAndWait("btnEnviarEmails", answers);
        // `peer` fills the %1 in the expected failure text.
        const QString peer = QStringLiteral("127.0.0.1:%1").arg(server.port());
        if (c.failure.isEmpty()) {
            EXPECT_EQ(answers.texts().first(), QStringLiteral("Enviados: 1; falharam: 0"));
            EXPECT_EQ(answers.icons().first(), QMessageBox::Information);
            EXPECT_EQ(server.received().size(), 1);
        } else {
            EXPECT_EQ(answers.texts().first(),
                      QStringLiteral("Enviados: 0; falharam: 1\n\nFalharam:\nEDU <edu@igreja.org>: ")
                          + c.failure.arg(peer));
            EXPECT_TRUE(server.received().isEmpty());
        }
        // Destroying the window lets the next case open one that reads that case's settings.
        window.reset();
    }
}

TEST_F(EnviarEmail, CancelStopsAMailRunAndClosingWaitsForItsSummary)
{
    QTemporaryDir spool;
    PeerProcess silent(QStringLiteral("smtp_server.py"), {"--spool", spool.path(), "--silent"});
    ASSERT_GT(silent.port(), 0);
    setDados(QStringLiteral("wPortaEnvio"), QString::number(silent.port()));
    open();
    consultEmails(kGrupoJovens);

    MessageBoxAnswerer answers;
    // The run is still in progress when the window is closed 300 ms later.
    button("btnEnviarEmails")->click();
    QTest::qWait(300);
    window->reject(); // the close button while sending
    // Closing during a run keeps the window open until the run ends with its summary.
    EXPECT_TRUE(window->isVisible()) << "the window waits for the summary";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !answers.texts().isEmpty(); }, 5000)) << "cancel took too long";
    // All three JOVENS addresses count as failed, with ANA's failure due to the cancel.
    EXPECT_TRUE(answers.texts().first().startsWith(
        QStringLiteral("Enviados: 0; falharam: 3\n\nFalharam:\n"
                       "ANA <ana@igreja.org>: Operação cancelada pelo usuário.")))
        << answers.texts().first().toStdString();
    // Once the summary is shown, closing works.
    window->reject();
    EXPECT_FALSE(window->isVisible());
}

TEST_F(EnviarEmail, SmsToEveryListedMemberFromTheFirstRow)
{
    // The number given to the gateway peer is the one answered with HTTP 500 below.
    GatewayPeer gateway({QStringLiteral("11933333333")});
    ASSERT_GT(gateway.port(), 0);
    setPlain(QStringLiteral("SMS"), QStringLiteral("wservidor"), gateway.baseUrl());
    open();
    consultSms(kGrupoJovens);
    EXPECT_EQ(control<DBGrid>("DBGrid2")->model()->rowCount(), 3) << "active members only";
    // Moving the query to its last row does not change the send, which still starts from the first
    // row.
    DM->QueryEnvioDeSMS->last(); // the grid's row does not limit the send
    // The text mixes accents, "+", "~", "*" and a newline to exercise the encoding checked below.
    control<QPlainTextEdit>("Memo1")->setPlainText(
        QStringLiteral("Olá, irmãos! Culto às 19h + ceia ~*\nVenham"));

    MessageBoxAnswerer answers;
    button("btnEnviarSMS")->click();
    EXPECT_FALSE(button("btnEnviarSMS")->isEnabled());
    EXPECT_TRUE(button("btnCancelarSMS")->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !answers.texts().isEmpty(); }, 60000));

    // "~" is encoded as "%7E" and goes as "~": the same character to any
    // server (an unreserved character, RFC 3986 2.3), as the URL layer sends it.
    const QString message = QStringLiteral("Ol%E1%2C+irm%E3os%21+Culto+%E0s+19h+%2B+ceia+~%2A%0D%0AVenham");
    const QString query = QStringLiteral("/gateway/app/modulo/api/index.php?action=sendsms&lgn=igreja+central"
                                         "&pwd=tk%26%231&msg=")
        + message;
    // Two requests go out, for ANA and CAIO, with the phone reduced to digits; BETO has no mobile
    // and gets none.
    EXPECT_EQ(gateway.queries(), (QStringList{query + "11911111111", query + "11933333333"}));
    // The summary lists CAIO's HTTP 500 failure and, separately, BETO as not sent for lack of a
    // mobile number.
    EXPECT_EQ(
        answers.texts().first(),
        QStringLiteral("Enviados: 1; falharam: 1\n\nFalharam:\nCAIO (11 93333-3333): O servidor 127.0.0.1:%1 "
                       "respondeu com o status HTTP 500.\n\nSem celular cadastrado, não enviados (1):\nBETO")
            .arg(gateway.port()));
    EXPECT_EQ(answers.icons().first(), QMessageBox::Warning);
    EXPECT_TRUE(button("btnEnviarSMS")->isEnabled());
    // The progress bar counts the two requests attempted.
    EXPECT_EQ(control<QProgressBar>("ProgressBar2")->value(), 2);
}

TEST_F(EnviarEmail, SmsWithACharacterTheGatewayCannotTakeIsRefusedBeforeSending)
{
    GatewayPeer gateway;
    ASSERT_GT(gateway.port(), 0);
    setPlain(QStringLiteral("SMS"), QStringLiteral("wservidor"), gateway.baseUrl());
    open();
    consultSms(kGrupoJovens);
    control<QPlainTextEdit>("Memo1")->setPlainText(QStringLiteral("Oferta: 10 € “hoje”"));
    MessageBoxAnswerer answers;
    button("btnEnviarSMS")->click();
    EXPECT_EQ(
        answers.texts(),
        QStringList{QStringLiteral("A mensagem contém caracteres que o envio de SMS não aceita: "
                                   "€ “ ”\nTroque-os ou apague-os e envie de novo; nada foi enviado.")});
    // Waiting 200 ms gives any request time to reach the gateway before checking that none
    // arrived.
    QTest::qWait(200);
    EXPECT_TRUE(gateway.queries().isEmpty());
    EXPECT_TRUE(button("btnEnviarSMS")->isEnabled());
}

TEST_F(EnviarEmail, SendingWithoutAListSaysWhatToDo)
{
    open();
    MessageBoxAnswerer answers;
    button("btnEnviarEmails")->click();
    button("btnEnviarSMS")->click();
    // With an empty list, each send button shows its own prompt to consult first.
    EXPECT_EQ(
        answers.texts(),
        (QStringList{QStringLiteral("Nenhum email na lista: escolha o grupo e clique em Consultar."),
                     QStringLiteral("Nenhum membro na lista: escolha o grupo e clique em Consultar.")}));
}

TEST_F(EnviarEmail, TheMainWindowOpensIt)
{
    const Comandos &table = comandos();
    // Finds the command table entry whose actions include EnvioEmailsSMS1.
    const auto command = std::find_if(table.begin(), table.end(), [](const Comando &c) {
        return c.actions.contains(QStringLiteral("EnvioEmailsSMS1"));
    });
    ASSERT_NE(command, table.end());
    EXPECT_TRUE(command->open) << "the command is enabled";
    // The command needs no user right and is enabled.
    EXPECT_EQ(command->right, Right::None);
}
