// The member register driven like a secretary would, over a real installed
// church database: saving, moving, searching, photos, deleting, the
// read-only right, the postal code and the webcam.
#include "U_CPR.h"
#include "U_FormWebCam.h"
#include "UntPrincipal.h"

#include "ChurchOnBothBackends.h"
#include "VesmarFiles.h"
#include "FileDialogAnswerer.h"
#include "WindowTest.h"
#include "KeyTyping.h"
#include "MessageBoxAnswerer.h"

#include "DBCheckBox.h"
#include "DBDateEdit.h"
#include "DBEdit.h"
#include "DBGrid.h"
#include "IniFile.h"
#include "TestVideoSource.h"
#include "Transaction.h"
#include "VideoSource.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// Runs `action` once the webcam window is up, then closes it.
class WebCamDriver : public QObject
{
public:
    // Every 20 ms the timer checks whether the active modal widget is a webcam window. The driver
    // must exist before the click that opens that window, because the click blocks inside the
    // modal loop and only this timer gets control there.
    explicit WebCamDriver(std::function<void(TForm_WebCam *)> action)
        : m_action(std::move(action))
    {
        connect(&m_poll, &QTimer::timeout, this, [this] {
            auto *webcam = qobject_cast<TForm_WebCam *>(QApplication::activeModalWidget());
            if (!webcam || m_done)
                return;
            // The flag is set before the action runs because the action waits with QTRY_VERIFY,
            // which turns the event loop and fires this timer again. Without the flag the action
            // would run a second time on the same window.
            m_done = true;
            m_action(webcam);
            // Rejecting the window ends its modal loop, so the click that opened it returns to the
            // test.
            webcam->reject();
        });
        m_poll.start(20);
    }
    // False after the opening click means no webcam window ever appeared.
    bool done() const { return m_done; }

private:
    std::function<void(TForm_WebCam *)> m_action;
    QTimer m_poll;
    bool m_done = false;
};

// Each test starts with an installed church database, a photo folder under the test home, two
// congregations and three members. The window opens only when the test calls open().
class Register : public WindowTest<TForm_CPR>
{
protected:
    void SetUp() override
    {
        // If the base setup failed fatally, setup stops here, so no settings or rows are written
        // into a home that was never installed.
        InstalledChurch::SetUp();
        if (HasFatalFailure())
            return;
        photos = home.filePath(QStringLiteral("fotos"));
        // mkpath also succeeds when the folder already exists.
        ASSERT_TRUE(QDir().mkpath(photos));
        IniFile ini(AppPaths::settingsFile());
        // Points the register's photo folder setting at that folder, with a trailing slash.
        // APhotoTheFolderCannotTakeLeavesTheMemberAsItWas overwrites the same key.
        ini.writeString(QStringLiteral("BaseDados"), QStringLiteral("wcaminho_fotos"),
                        photos + QLatin1Char('/'));
        // Congregation 11 is in CAMPINAS/SP. The insert test expects these as the defaults for a
        // new member, taken from ANA, who belongs to 11.
        exec(QStringLiteral("INSERT INTO TBL_MINISTERIOS (ID, MINISTERIO, CIDADE, ESTADO) VALUES "
                            "(11, 'SEDE', 'CAMPINAS', 'SP'), (12, 'FILIAL', 'NITERÓI', 'RJ')"));
        // In name order the members are ANA (2), JOÃO (12), JOSÉ (1), so the window opens on code
        // 2. ANA has no birth date. The highest code, 12, is why the database numbers the next
        // member 13.
        addMember(1, QStringLiteral("JOSÉ PEREIRA"), 12, QStringLiteral("1980-03-10"));
        addMember(2, QStringLiteral("ANA LIMA"), 11, QString());
        addMember(12, QStringLiteral("JOÃO SILVA"), 11, QStringLiteral("2001-01-01"));
    }

    // Passing "SIM" opens the register for a read-only user. Every call grants the members right
    // as ADMIN.
    void open(const QString &soConsulta = QStringLiteral("NAO"))
    {
        UserRights user;
        user.usuario = QStringLiteral("ADMIN");
        user.membros = QStringLiteral("SIM");
        user.soConsulta = soConsulta;
        WindowTest::open(nullptr, user);
    }

    // Writes straight through the data module's connection, so the window sees the row only when
    // it reads again. An empty born string binds NULL, which leaves the member without a birth
    // date.
    void addMember(qint64 id, const QString &name, int church, const QString &born)
    {
        QSqlQuery query(DM->ADOConexao.connection());
        query.prepare(QStringLiteral(
            "INSERT INTO TBL_MEMBROS (ID, NOME, MINISTERIO, DATA_NASC, ATIVO) VALUES (?, ?, ?, ?, 1)"));
        query.addBindValue(id);
        query.addBindValue(name);
        query.addBindValue(church);
        query.addBindValue(born.isEmpty() ? QVariant() : QVariant(born));
        ASSERT_TRUE(query.exec());
    }

    // Every member row as text, to see that nothing changed.
    QString membersTable()
    {
        // Rows are read in ID order, so two snapshots compare equal no matter which member the
        // window shows. Each field is joined with '|', and NULL reads as an empty string.
        QSqlQuery query(DM->ADOConexao.connection());
        query.exec(QStringLiteral("SELECT * FROM TBL_MEMBROS ORDER BY ID"));
        QString all;
        while (query.next())
            for (int i = 0; i < query.record().count(); ++i)
                all += query.value(i).toString() + QLatin1Char('|');
        return all;
    }
    qint64 count() { return stored(QStringLiteral("SELECT COUNT(*) FROM TBL_MEMBROS")).toLongLong(); }

    // control<T>() looks up a child of the open window by object name. These helpers assume the
    // window was opened first.
    QPushButton *button(const char *name) { return control<QPushButton>(name); }
    QString text(const char *name) { return control<QLineEdit>(name)->text(); }
    // The photo label counts as showing a picture only while its pixmap is not null.
    bool photoShown() { return !control<QLabel>("Image1")->pixmap().isNull(); }

    // Writes a solid 40x60 picture and returns its path. The colour lets a test tell apart two
    // files of the same name by reading one pixel.
    QString picture(const QString &folder, const QString &name, Qt::GlobalColor colour = Qt::darkBlue)
    {
        QImage image(40, 60, QImage::Format_RGB32);
        image.fill(colour);
        QString path = QDir(folder).filePath(name);
        EXPECT_TRUE(image.save(path));
        return path;
    }

    // Photo folder path. A test may point it somewhere else before calling open().
    QString photos;
};

// On the file and on a server.
using RegisterAmbos = ChurchOnBothBackends<Register>;

// The address of a postal code arrives after the secretary moved on to
// another member: it belongs to the member it was asked for, so nothing is
// filled in the member now shown (closing would have stored it there).
TEST_F(Register, AnAddressThatArrivesAfterMovingOnFillsNoOtherMember)
{
    // The postal code service here is a local listening socket that the test answers by hand, so
    // the reply arrives only when the test writes it.
    QTcpServer service;
    ASSERT_TRUE(service.listen(QHostAddress::LocalHost));
    IniFile(AppPaths::settingsFile())
        .writeString(QStringLiteral("CEP"), QStringLiteral("wservidor"),
                     QStringLiteral("http://127.0.0.1:%1").arg(service.serverPort()));
    const QString before = membersTable();
    open();
    // The lookup is asked for ANA, code 2, the first member shown.
    ASSERT_EQ(text("DBE_ID"), QStringLiteral("2"));
    MessageBoxAnswerer answers;
    click("btnBuscaCEP");
    // The move to JOÃO happens before the service has even accepted the request.
    click("btnNext");
    ASSERT_EQ(text("DBE_ID"), QStringLiteral("12"));
    // The service answers only now, after the move.
    QTRY_VERIFY_WITH_TIMEOUT(service.hasPendingConnections() || service.waitForNewConnection(100), 5000);
    QTcpSocket *pedido = service.nextPendingConnection();
    QTRY_VERIFY_WITH_TIMEOUT(pedido->canReadLine() || pedido->waitForReadyRead(100), 5000);
    // A result of 1 with street type, street, neighbourhood, city and state: a full address that
    // would fill the member's fields if accepted.
    const QByteArray corpo =
        "<webservicecep><resultado>1</resultado><tipo_logradouro>Rua</tipo_logradouro>"
        "<logradouro>das Flores</logradouro><bairro>Centro</bairro><cidade>Campinas</cidade>"
        "<uf>SP</uf></webservicecep>";
    // Content-Length is taken from the body, so the client knows the whole reply has arrived.
    // "Connection: close" ends the exchange.
    pedido->write("HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nConnection: close\r\nContent-Length: "
                  + QByteArray::number(corpo.size()) + "\r\n\r\n" + corpo);
    pedido->flush();
    QTRY_VERIFY_WITH_TIMEOUT(pedido->bytesToWrite() == 0, 5000);
    // Gives the window time to receive and handle the reply before its state is checked.
    QTest::qWait(1000); // the reply reaches the window
    // The late address must not put JOÃO's row into editing. BtnIncluir stays enabled only while
    // browsing.
    EXPECT_EQ(DM->ADOQuery_Membros->state(), Dataset::State::Browse);
    EXPECT_TRUE(button("BtnIncluir")->isEnabled()) << "the window is not put into editing";
    // Exactly one message box, and it must say the address belongs to another member.
    ASSERT_EQ(answers.texts().size(), 1);
    EXPECT_TRUE(answers.texts().first().contains(QStringLiteral("outro membro")))
        << answers.texts().first().toStdString();
    // Closing would store a pending edit, so comparing the table after closing shows nothing was
    // filled into JOÃO.
    window->close();
    EXPECT_EQ(membersTable(), before);
}

} // namespace

TEST_F(Register, OpensOnTheFirstMemberInNameOrderWithCaptionAgeAndModes)
{
    open();
    // The caption is "code - name", and the first member in name order is ANA with code 2.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("2 - ANA LIMA"));
    EXPECT_TRUE(control<QLabel>("lblIdade")->text().isEmpty()) << "no birth date, no age";
    EXPECT_TRUE(button("BtnIncluir")->isEnabled());
    EXPECT_FALSE(button("BtnGravar")->isEnabled());
    EXPECT_TRUE(control<QLineEdit>("DBE_NOME")->isReadOnly()) << "locked while browsing";
    EXPECT_TRUE(control<QLineEdit>("DBE_CEP")->isReadOnly()) << "locked while browsing";
    EXPECT_FALSE(control<QPushButton>("bt_sugerir")->isVisible());

    click("btnNext");
    EXPECT_EQ(window->windowTitle(), QStringLiteral("12 - JOÃO SILVA"));
    // The expected age comes from the same TDM::CalcAnos the window would use, and is 0 if
    // 2001-01-01 were ever in the future. The label then reads, for example, "24 anos".
    const int age = QDate(2001, 1, 1).daysTo(QDate::currentDate()) >= 0
        ? TDM::CalcAnos(QDate(2001, 1, 1), QDate::currentDate())
        : 0;
    EXPECT_EQ(control<QLabel>("lblIdade")->text(), QStringLiteral("%1 anos").arg(age));
    // Last in name order is JOSÉ, code 1, even though his code is the lowest.
    click("btnLast");
    EXPECT_EQ(window->windowTitle(), QStringLiteral("1 - JOSÉ PEREIRA"));
    click("btnFirst");
    EXPECT_EQ(window->windowTitle(), QStringLiteral("2 - ANA LIMA"));
}

TEST_F(Register, SuggestCodeAppearsWithoutMovingTheFieldsAroundIt)
{
    open();
    // Reads each field's rectangle in window coordinates, so a shift anywhere in the layout shows
    // up.
    const auto places = [this] {
        // Lets any pending layout settle before positions are read.
        QApplication::processEvents();
        QList<QRect> rects;
        for (const char *name : {"DBE_ID", "DBCheckBoxAtivo", "DBE_NOME", "lbl_DBE_NOME", "DBE_ENDERECO"}) {
            const QWidget *w = control<QWidget>(name);
            rects.append(QRect(w->mapTo(window.get(), QPoint()), w->size()));
        }
        return rects;
    };
    const QList<QRect> browsing = places();
    // Inserting is what makes bt_sugerir visible, and its appearance must not move the listed
    // fields.
    click("BtnIncluir");
    ASSERT_TRUE(control<QPushButton>("bt_sugerir")->isVisible());
    EXPECT_EQ(places(), browsing);
    click("BtnCancelar");
}

// TEST_P runs once for each backend listed in the INSTANTIATE at the end of the file.
TEST_P(RegisterAmbos, SaveChecksTheNameAndTheCode)
{
    open();
    MessageBoxAnswerer answers;

    // Empty name: refused, nothing stored, still editing, focus on the name.
    click("BtnIncluir");
    EXPECT_TRUE(control<QPushButton>("bt_sugerir")->isVisible());
    // A new member starts with the city and state of the congregation of the member shown. ANA is
    // in 11, so the fields read CAMPINAS and SP, and the member starts active.
    EXPECT_EQ(text("DBE_CIDADE"), QStringLiteral("CAMPINAS")) << "the congregation of the member shown (ANA)";
    EXPECT_EQ(text("DBE_ESTADO"), QStringLiteral("SP"));
    EXPECT_TRUE(control<DBCheckBox>("DBCheckBoxAtivo")->isChecked());
    // With no name the save is refused, and count() still finds only the three members from setup.
    click("BtnGravar");
    EXPECT_EQ(answers.texts().value(0), QStringLiteral("Entre com a NOME do Membro"));
    EXPECT_EQ(count(), 3);
    EXPECT_TRUE(button("BtnGravar")->isEnabled());

    // Empty code: the database numbers the member.
    retype("DBE_NOME", QStringLiteral("carla dias"));
    click("BtnGravar");
    EXPECT_EQ(answers.texts().value(1), QStringLiteral("Registro Salvo com sucesso !!!"));
    EXPECT_EQ(answers.titles().value(1), QStringLiteral("Salvar"));
    // With the code left empty, the database gives 13, one past the highest code, 12.
    EXPECT_EQ(stored(QStringLiteral("SELECT ID FROM TBL_MEMBROS WHERE NOME = 'CARLA DIAS'")).toLongLong(),
              13);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("13 - CARLA DIAS"));
    EXPECT_FALSE(button("BtnGravar")->isEnabled());
    // Once inserted, the code field stays read-only.
    EXPECT_TRUE(control<QLineEdit>("DBE_ID")->isReadOnly()) << "the code is fixed after the insert";

    // A typed code is kept; a code taken by another member is refused.
    click("BtnIncluir");
    // Code 12 belongs to JOÃO, so the save is refused with his name. Count is 4 because CARLA was
    // stored.
    retype("DBE_ID", QStringLiteral("12"));
    retype("DBE_NOME", QStringLiteral("DORA"));
    click("BtnGravar");
    EXPECT_TRUE(
        answers.texts().value(2).startsWith(QStringLiteral("O Código 12 já pertence ao membro JOÃO SILVA")))
        << answers.texts().value(2).toStdString();
    EXPECT_EQ(count(), 4);
    // The same pending DORA, now with the free code 50, is stored.
    retype("DBE_ID", QStringLiteral("50"));
    click("BtnGravar");
    EXPECT_EQ(stored(QStringLiteral("SELECT NOME FROM TBL_MEMBROS WHERE ID = 50")).toString(),
              QStringLiteral("DORA"));

    // "Sugerir Código" shows MAX + 1.
    click("BtnIncluir");
    // The highest code is now 50, so the suggestion is 51.
    click("bt_sugerir");
    EXPECT_EQ(text("DBE_ID"), QStringLiteral("51"));
    click("BtnCancelar");
    // Cancelling the insert returns to DORA, and the count of 5 shows nothing was added: three
    // from setup, then CARLA and DORA.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("50 - DORA"))
        << "cancelling an insert shows the member again";
    EXPECT_EQ(count(), 5);
}

TEST_F(Register, MovingAwayFromAPendingRowStoresNothingUnchecked)
{
    open();
    const QString before = membersTable();
    MessageBoxAnswerer answers;
    click("BtnIncluir");
    // While inserting, the navigator is disabled, so the click on btnFirst below does nothing.
    EXPECT_FALSE(control<QToolButton>("btnFirst")->isEnabled());
    click("btnFirst");
    // Picking in the search grid while inserting is refused too.
    control<QTabWidget>("Outros")->setCurrentWidget(control<QWidget>("Localizar"));
    retype("Localiza", QStringLiteral("JO"));
    auto *grid = control<DBGrid>("DBGrid1");
    // Two names contain JO: JOÃO and JOSÉ.
    ASSERT_EQ(grid->model()->rowCount(), 2);
    // Emitting doubleClicked directly is how a pick from the grid is made without positioning the
    // mouse.
    emit grid->doubleClicked(grid->model()->index(0, 0));
    EXPECT_EQ(answers.texts().value(0),
              QStringLiteral("Grave ou cancele as alterações deste membro antes de mudar de membro."));
    // The pending row has no name, so nothing may be stored in the table.
    EXPECT_EQ(membersTable(), before) << "a member without a name was stored";
    click("BtnCancelar");
}

// What users met: digits typed into the phones, the CPF, the postal code or
// the birth date while browsing stayed on screen, and a later "&Alterar"
// then "&Gravar" stored them. No field of the register takes a change while
// browsing (typed, pasted or picked), neither a move nor that save stores
// anything, and after "&Alterar" the same fields take what is typed.
TEST_F(Register, NothingTypedWhileBrowsingIsStoredByALaterSave)
{
    open();
    const QString before = membersTable();
    const QStringList campos = {QStringLiteral("DBE_TELEFONE1"), QStringLiteral("DBE_TELEFONE2"),
                                QStringLiteral("DBE_CELULAR"),   QStringLiteral("DBE_CPF"),
                                QStringLiteral("DBE_CEP"),       QStringLiteral("DBE_DATANASC")};
    // Held in a unique_ptr so it can be destroyed at reset() below, before the answerers that
    // follow are created.
    auto refusals = std::make_unique<MessageBoxAnswerer>();
    for (const QString &nome : campos)
        retype(nome.toUtf8().constData(), QStringLiteral("11111111"));
    QGuiApplication::clipboard()->setText(QStringLiteral("99"));
    // A widget with a dataField property is treated as a data-bound field. Each one gets End, a
    // paste of "99", Down, Space and two typed digits, which covers typing, pasting and picking.
    for (QWidget *campo : window->findChildren<QWidget *>()) {
        if (!campo->property("dataField").isValid())
            continue;
        SCOPED_TRACE(campo->objectName().toStdString());
        campo->setFocus();
        QTest::keyClick(campo, Qt::Key_End);
        QTest::keyClick(campo, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(campo, Qt::Key_Down);
        QTest::keyClick(campo, Qt::Key_Space);
        QTest::keyClicks(campo, "11");
    }
    // ANA has no first phone, so the field must still be empty after all that typing.
    EXPECT_EQ(text("DBE_TELEFONE1"), QString()) << "what was typed stays on screen";
    click("btnNext");
    click("btnFirst");
    EXPECT_EQ(membersTable(), before) << "a move stored what was typed";
    // Browsing quietly ignores input: not one message box may appear.
    EXPECT_TRUE(refusals->texts().isEmpty()) << refusals->texts().join(QLatin1Char('/')).toStdString();
    refusals.reset();
    {
        // "Alterar" then "Gravar" with nothing typed still reports a successful save, and the
        // snapshot below shows the earlier input was not part of it.
        MessageBoxAnswerer answers;
        click("BtnAlterar");
        click("BtnGravar");
        EXPECT_EQ(answers.texts(), QStringList{QStringLiteral("Registro Salvo com sucesso !!!")});
    }
    EXPECT_EQ(membersTable(), before) << "\"Alterar\" then \"Gravar\" stored what was typed";

    // In edit mode the same fields accept the input. DATA_NASC receives the digits 11111111, which
    // are stored as 1111-11-11.
    MessageBoxAnswerer answers;
    click("BtnAlterar");
    for (const QString &nome : campos)
        retype(nome.toUtf8().constData(), QStringLiteral("11111111"));
    click("BtnGravar");
    EXPECT_EQ(stored(QStringLiteral("SELECT TELEFONE1 || '|' || TELEFONE2 || '|' || CELULAR || '|' || CPF || "
                                    "'|' || CEP || '|' || DATA_NASC FROM TBL_MEMBROS WHERE ID = 2"))
                  .toString(),
              QStringLiteral("11111111|11111111|11111111|11111111|11111111|1111-11-11"));
}

TEST_F(Register, ReadOnlyUserChangesNothingInAnyMode)
{
    const QString photo = picture(home.path(), QStringLiteral("fora.jpg"));
    // The read-only user sees ANA, like any other user.
    open(QStringLiteral("SIM"));
    const QString before = membersTable();
    MessageBoxAnswerer answers;
    // Each editing button must be disabled. Each is then clicked anyway to show that the click
    // does nothing.
    for (const char *name :
         {"BtnIncluir", "BtnAlterar", "BtnExcluir", "BtnGravar", "BtnCancelar", "SpeedButton2", "BitBtn3",
          "btnWebCam", "btnBuscaCEP", "bt_sugerir", "btIncluiProfissao"}) {
        auto *b = window->findChild<QAbstractButton *>(QLatin1String(name));
        ASSERT_TRUE(b) << name;
        EXPECT_FALSE(b->isEnabled()) << name;
        // A new answerer for each click picks the photo if a file dialog does open. The empty
        // folder checked at the end shows that none did.
        FileDialogAnswerer pick(photo);
        b->click();
    }
    // Closing stays possible for a read-only user.
    EXPECT_TRUE(button("BtnFechar")->isEnabled());
    for (const char *name :
         {"DBE_NOME", "DBE_CEP", "DBE_TELEFONE1", "DBE_CPF", "DBE_DATANASC", "DBE_IGREJA_BATISMO"}) {
        // Each field must be read-only, and typing into it must leave no trace in the table after
        // moving away and back.
        EXPECT_TRUE(control<QLineEdit>(name)->isReadOnly()) << name;
        retype(name, QStringLiteral("X"));
    }
    click("btnNext");
    click("btnFirst");
    EXPECT_EQ(membersTable(), before);
    EXPECT_TRUE(QDir(photos).isEmpty());
    EXPECT_TRUE(answers.texts().isEmpty()) << answers.texts().join(QLatin1Char('/')).toStdString();
}

TEST_P(RegisterAmbos, SearchFindsByNameAndCodeAndShowsThePickedMember)
{
    open();
    MessageBoxAnswerer answers;
    control<QTabWidget>("Outros")->setCurrentWidget(control<QWidget>("Localizar"));
    // Opening the search page puts the focus straight into the search field.
    EXPECT_EQ(QApplication::focusWidget(), control<QLineEdit>("Localiza"));
    auto *grid = control<DBGrid>("DBGrid1");
    typeText(control<QLineEdit>("Localiza"), QStringLiteral("jo"));
    // Search text is shown in uppercase as it is typed.
    EXPECT_EQ(text("Localiza"), QStringLiteral("JO"));
    ASSERT_EQ(grid->model()->rowCount(), 2);
    // With the first search option, JO lists JOÃO and JOSÉ, with JOÃO SILVA first.
    EXPECT_EQ(grid->model()->index(0, 1).data().toString(), QStringLiteral("JOÃO SILVA"));

    // rbBusca1 finds LIMA inside ANA LIMA. rbBusca2 searches by code, where text that is not a
    // number, or empty text, lists no one.
    control<QRadioButton>("rbBusca1")->setChecked(true);
    retype("Localiza", QStringLiteral("LIMA"));
    ASSERT_EQ(grid->model()->rowCount(), 1);

    control<QRadioButton>("rbBusca2")->setChecked(true);
    retype("Localiza", QStringLiteral("ABC"));
    EXPECT_EQ(grid->model()->rowCount(), 0);
    retype("Localiza", QString());
    EXPECT_EQ(grid->model()->rowCount(), 0);
    retype("Localiza", QStringLiteral("12"));
    ASSERT_EQ(grid->model()->rowCount(), 1);
    // The grid's current row and the double-clicked index both point at JOÃO.
    grid->setCurrentIndex(grid->model()->index(0, 1));
    emit grid->doubleClicked(grid->model()->index(0, 1));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("12 - JOÃO SILVA"));
    // A pick switches back to the personal data page.
    EXPECT_EQ(control<QTabWidget>("Outros")->currentWidget(), control<QWidget>("TS_DadosPessoais"));
    click("btnNext");
    // Next after JOÃO in name order is JOSÉ, code 1.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("1 - JOSÉ PEREIRA"))
        << "the navigator goes on from the picked member";
    EXPECT_TRUE(answers.texts().isEmpty()) << "no error box per keystroke";
}

TEST_F(Register, PhotosAreCopiedIntoTheFolderWithoutReplacingAnotherMembersFile)
{
    QTemporaryDir outside;
    QTemporaryDir elsewhere;
    // Two different pictures with the same file name, red and green, so after both are copied a
    // pixel shows which file survived.
    const QString ana = picture(outside.path(), QStringLiteral("ANA.jpg"), Qt::red);
    const QString other = picture(elsewhere.path(), QStringLiteral("ANA.jpg"), Qt::green);
    open();

    // Cancelling the dialog changes nothing: the window stays browsing, or
    // editing with what was typed.
    {
        // A FileDialogAnswerer given an empty path answers as a cancelled dialog.
        FileDialogAnswerer cancel{QString()};
        click("SpeedButton2");
    }
    EXPECT_TRUE(QDir(photos).isEmpty());
    EXPECT_FALSE(button("BtnGravar")->isEnabled());
    EXPECT_TRUE(button("BtnAlterar")->isEnabled());
    click("BtnAlterar");
    retype("DBE_NOME", QStringLiteral("ANA LIMA SOUZA"));
    {
        FileDialogAnswerer cancel{QString()};
        click("SpeedButton2");
    }
    EXPECT_TRUE(button("BtnGravar")->isEnabled());
    EXPECT_EQ(text("DBE_NOME"), QStringLiteral("ANA LIMA SOUZA"));
    click("BtnCancelar");

    {
        FileDialogAnswerer pick(ana);
        click("SpeedButton2");
        EXPECT_TRUE(pick.answered());
    }
    // The picked file is copied into the photo folder, and FOTO holds only its file name.
    EXPECT_EQ(text("DBE_FOTO"), QStringLiteral("ANA.jpg"));
    EXPECT_TRUE(photoShown());
    EXPECT_TRUE(QFile::exists(photos + QStringLiteral("/ANA.jpg")));
    {
        MessageBoxAnswerer ok;
        click("BtnGravar");
    }
    // The OK box of the save is answered by the scoped answerer above.
    EXPECT_EQ(stored(QStringLiteral("SELECT FOTO FROM TBL_MEMBROS WHERE ID = 2")).toString(),
              QStringLiteral("ANA.jpg"));

    // Another member's picture of the same name goes beside it.
    click("btnNext");
    EXPECT_FALSE(photoShown()) << "JOÃO has no photo";
    {
        FileDialogAnswerer pick(other);
        click("SpeedButton2");
    }
    const QString joao = text("DBE_FOTO");
    // The folder already holds an ANA.jpg, so JOÃO's copy goes beside it as "ANA (2).jpg".
    EXPECT_EQ(joao, QStringLiteral("ANA (2).jpg"));
    {
        MessageBoxAnswerer ok;
        click("BtnGravar");
    }
    // ANA's file must still read red, so the green copy did not overwrite it.
    const QColor kept = QImage(photos + QStringLiteral("/ANA.jpg")).pixelColor(0, 0);
    EXPECT_TRUE(kept.red() > 200 && kept.green() < 60) << "ANA's photo kept";

    // A file already in the folder is used where it is.
    click("btnLast");
    {
        FileDialogAnswerer pick(photos + QStringLiteral("/ANA.jpg"));
        click("SpeedButton2");
    }
    EXPECT_EQ(text("DBE_FOTO"), QStringLiteral("ANA.jpg"));
    click("BtnCancelar");
    EXPECT_EQ(QDir(photos).entryList(QDir::Files).size(), 2);

    // Removing: No keeps it, Yes empties FOTO and keeps the file.
    click("btnFirst");
    {
        // Answering No keeps the photo, and No is the default button of the question.
        MessageBoxAnswerer no({QMessageBox::No});
        click("BitBtn3");
        EXPECT_EQ(no.defaults().value(0), QMessageBox::No);
        EXPECT_EQ(no.titles().value(0), QStringLiteral("Excluir Foto"));
    }
    EXPECT_TRUE(photoShown());
    {
        // Yes removes the photo. The Ok answers the save message that follows.
        MessageBoxAnswerer yes({QMessageBox::Yes, QMessageBox::Ok});
        click("BitBtn3");
        EXPECT_FALSE(photoShown());
        click("BtnGravar");
    }
    // FOTO becomes NULL, but the file stays in the folder.
    EXPECT_TRUE(stored(QStringLiteral("SELECT FOTO FROM TBL_MEMBROS WHERE ID = 2")).isNull());
    EXPECT_TRUE(QFile::exists(photos + QStringLiteral("/ANA.jpg")));
}

TEST_F(Register, APhotoTheFolderCannotTakeLeavesTheMemberAsItWas)
{
    QTemporaryDir outside;
    const QString photo = picture(outside.path(), QStringLiteral("ANA.jpg"));
    QFile notAPicture(outside.filePath(QStringLiteral("texto.jpg")));
    ASSERT_TRUE(notAPicture.open(QIODevice::WriteOnly));
    notAPicture.write("not a picture");
    notAPicture.close();
    // The photo folder setting names a place under a plain file: nothing can
    // be written there (permissions would not stop a test run as root).
    QFile blocker(home.filePath(QStringLiteral("bloqueio")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    photos = blocker.fileName() + QStringLiteral("/fotos");
    IniFile(AppPaths::settingsFile())
        .writeString(QStringLiteral("BaseDados"), QStringLiteral("wcaminho_fotos"),
                     photos + QLatin1Char('/'));
    open();
    {
        MessageBoxAnswerer answers;
        FileDialogAnswerer pick(notAPicture.fileName());
        click("SpeedButton2");
        // A file that is not a picture is refused with its own message before any copy.
        EXPECT_TRUE(answers.texts().value(0).contains(QStringLiteral("não é uma foto")))
            << answers.texts().value(0).toStdString();
    }
    {
        MessageBoxAnswerer answers;
        FileDialogAnswerer pick(photo);
        click("SpeedButton2");
        // A real picture then fails on the copy with exactly one message.
        EXPECT_EQ(answers.texts().size(), 1);
    }
    EXPECT_TRUE(text("DBE_FOTO").isEmpty());
    // The window never went into editing, so Gravar stays disabled and FOTO stays NULL.
    EXPECT_FALSE(button("BtnGravar")->isEnabled()) << "nothing to cancel";
    EXPECT_TRUE(stored(QStringLiteral("SELECT FOTO FROM TBL_MEMBROS WHERE ID = 2")).isNull());
}

TEST_F(Register, DeleteAsksIsRefusedForAMemberWithTithesAndTakesTheQueueRows)
{
    // ANA has one tithe, so deleting her is refused with a message that gives the number of
    // tithes.
    exec(QStringLiteral("INSERT INTO TBL_DIZIMOS (ID_MEMBRO) VALUES (2)"));
    // JOÃO has a row in TBL_CRACHAS under his code. Deleting him must remove it along with his
    // member row.
    exec(QStringLiteral("INSERT INTO TBL_CRACHAS (ID, NOME) VALUES (12, 'JOÃO SILVA')"));
    open();
    {
        MessageBoxAnswerer answers;
        click("BtnExcluir");
        EXPECT_TRUE(answers.texts().value(0).contains(QStringLiteral("tem 1 dízimo(s)")))
            << answers.texts().value(0).toStdString();
    }
    EXPECT_EQ(count(), 3);
    EXPECT_TRUE(button("BtnIncluir")->isEnabled()) << "still browsing";

    click("btnNext");
    {
        MessageBoxAnswerer no({QMessageBox::No});
        click("BtnExcluir");
        EXPECT_EQ(no.texts().value(0), QStringLiteral("Confirma a Exclusão do Registro ?"));
        // The confirmation defaults to Yes. Answering No keeps all three members.
        EXPECT_EQ(no.defaults().value(0), QMessageBox::Yes);
    }
    EXPECT_EQ(count(), 3);
    {
        MessageBoxAnswerer yes({QMessageBox::Yes});
        click("BtnExcluir");
    }
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM TBL_CRACHAS")).toInt(), 0);
    // After the deletion the window shows the next member in name order, JOSÉ.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("1 - JOSÉ PEREIRA")) << "the member now shown";
}

TEST_F(Register, AgeFollowsTheBirthDateTypedAndFocusJumpsAsTheSecretaryExpects)
{
    open();
    click("BtnAlterar");
    auto *born = control<DBDateEdit>("DBE_DATANASC");
    born->setFocus();
    // Picking a date 30 years back, then moving the focus away, shows "30 anos".
    born->pickDate(QDate::currentDate().addYears(-30));
    control<QLineEdit>("DBE_CEP")->setFocus();
    EXPECT_EQ(control<QLabel>("lblIdade")->text(), QStringLiteral("30 anos"));

    // Leaving the neighbourhood goes on to the city while it is empty, past
    // it to the nationality once it is filled.
    control<QLineEdit>("DBE_BAIRRO")->setFocus();
    // Tab out of the neighbourhood field. ANA has no city, so the focus goes to the city field.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), control<QLineEdit>("DBE_CIDADE"));
    retype("DBE_CIDADE", QStringLiteral("SANTOS"));
    control<QLineEdit>("DBE_BAIRRO")->setFocus();
    // With a city typed in, the same Tab skips past it to the nationality field.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), control<QLineEdit>("DBEditNacionalidade"));
    // Leaving the mother's name brings the other page and the group box.
    control<QLineEdit>("DBE_MAE")->setFocus();
    // Return in the mother's name field opens the other page and focuses the group box.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(control<QTabWidget>("Outros")->currentWidget(), control<QWidget>("OutrosTab"));
    EXPECT_EQ(QApplication::focusWidget(), control<QWidget>("DBLookupComboBoxGrupo"));
    click("BtnCancelar");
}

TEST_F(Register, WebCamWithoutADeviceClosesOnlyItsOwnWindow)
{
    // The camera variable is unset, so the machine's own cameras are used.
    qunsetenv("VESMAR_CAMERA"); // the system's cameras: none on the test machines
    open();
    click("BtnIncluir");
    retype("DBE_NOME", QStringLiteral("PENDENTE"));
    MessageBoxAnswerer answers;
    click("btnWebCam");
    // One message box with a fixed text and title, and then only the webcam window closes.
    ASSERT_EQ(answers.texts().size(), 1);
    EXPECT_EQ(answers.texts().value(0),
              QStringLiteral("Não há serviço de webcam ativo.\nFechando a captura de foto."));
    EXPECT_EQ(answers.titles().value(0), QStringLiteral("Tarvendo  [Não foi encontrado WebCam]"));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(text("DBE_NOME"), QStringLiteral("PENDENTE")) << "the pending member stays";
    // The pending member survives and can still be saved, which gives a count of 4.
    click("BtnGravar");
    EXPECT_EQ(count(), 4);
}

TEST_F(Register, WebCamCapturesAPortraitNamedAfterTheMemberWithoutReplacingAnothersFile)
{
    // This variable choice is what lets video() be cast to TestVideoSource below. It is unset
    // again after the loop.
    qputenv("VESMAR_CAMERA", "teste");
    // A second JOSÉ PEREIRA under code 20. Both namesakes sort last, so btnLast then btnPrior
    // reach the two of them.
    addMember(20, QStringLiteral("JOSÉ PEREIRA"), 11, QString()); // a namesake
    open();
    MessageBoxAnswerer boxes;
    QStringList captured;
    for (int namesake = 0; namesake < 2; ++namesake) {
        // Created before the click on btnWebCam, for the reason given in WebCamDriver.
        WebCamDriver driver([&](TForm_WebCam *webcam) {
            auto *video = static_cast<TestVideoSource *>(webcam->video());
            QTRY_VERIFY(webcam->findChild<QPushButton *>("btnStart")->isEnabled());
            webcam->findChild<QPushButton *>("btnStart")->click();
            // More than three frames must arrive from a thread other than the test's, at 640x480,
            // before the preview pixmap is checked.
            QTRY_VERIFY(video->framesDrawn() > 3);
            EXPECT_NE(video->captureThread(), QThread::currentThread())
                << "frames come from a thread of their own";
            EXPECT_EQ(video->frameSize(), QSize(640, 480));
            QTRY_VERIFY(!webcam->findChild<QLabel *>("imgWebCam")->pixmap().isNull());
            // Two captures: the second replaces the first, so each member leaves one file, which
            // makes two files in all.
            webcam->findChild<QPushButton *>("btnCapture")->click(); // while frames keep arriving
            webcam->findChild<QPushButton *>("btnCapture")->click(); // a second capture replaces the first
        });
        click("btnLast"); // the JOSÉ PEREIRAs come last
        if (namesake == 1)
            click("btnPrior");
        click("btnWebCam");
        ASSERT_TRUE(driver.done());
        // A capture puts the register into editing, so BtnIncluir is disabled until Gravar.
        EXPECT_FALSE(button("BtnIncluir")->isEnabled()) << "the capture puts the register into edit mode";
        captured << text("DBE_FOTO");
        click("BtnGravar");
    }
    qunsetenv("VESMAR_CAMERA");
    // Only the two "saved" boxes may appear.
    EXPECT_EQ(boxes.texts().size(), 2) << boxes.texts().join('/').toStdString(); // the two saves
    EXPECT_TRUE(captured.value(0).startsWith(QStringLiteral("JOSÉ PEREIRA")))
        << captured.value(0).toStdString();
    EXPECT_NE(captured.value(0), captured.value(1)) << "namesakes keep their own photo files";
    EXPECT_EQ(QDir(photos).entryList(QDir::Files).size(), 2)
        << QDir(photos).entryList().join(',').toStdString();
    const QImage photo(photos + QLatin1Char('/') + captured.value(0));
    ASSERT_FALSE(photo.isNull());
    // The frame ratio is 15.9/25.6 ≈ 0.621. With the full frame height of 480, that gives a width
    // of about 298.
    EXPECT_NEAR(double(photo.width()) / photo.height(), 15.9 / 25.6, 0.01) << "the card's photo frame shape";
    EXPECT_EQ(photo.height(), 480);
}

TEST_F(Register, TheMainWindowsMembrosCommandOpensTheRegister)
{
    UserRights user;
    user.usuario = QStringLiteral("ADMIN");
    user.membros = QStringLiteral("SIM");
    user.soConsulta = QStringLiteral("NAO");
    TFrmPrincipal main(nullptr, user);
    // Both the toolbar command and the menu command must open the register.
    for (const char *name : {"bt_cpr", "CadastrodeMembros1"}) {
        auto *command = main.findChild<QAction *>(QLatin1String(name));
        ASSERT_TRUE(command) << name;
        EXPECT_TRUE(command->isEnabled()) << name;
        QString caption;
        // Queued before trigger(), because trigger() blocks until the modal register closes. The
        // lambda runs inside that modal loop, records the caption and closes the window with
        // Fechar.
        QTimer::singleShot(0, [&] {
            QTRY_VERIFY(qobject_cast<TForm_CPR *>(QApplication::activeModalWidget()));
            auto *opened = qobject_cast<TForm_CPR *>(QApplication::activeModalWidget());
            caption = opened->windowTitle();
            opened->findChild<QPushButton *>(QStringLiteral("BtnFechar"))->click();
        });
        command->trigger();
        EXPECT_EQ(caption, QStringLiteral("2 - ANA LIMA")) << name;
    }
}

TEST_F(Register, ClosingWithAMemberBeingTypedStoresItOrStaysOpen)
{
    open();
    click("BtnIncluir");
    // Esc while inserting must neither close the window nor drop the insert.
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_TRUE(window->isVisible()) << "Esc does not drop the member being typed";
    EXPECT_EQ(DM->ADOQuery_Membros->state(), Dataset::State::Insert);
    retype("DBE_TELEFONE1", QStringLiteral("(11) 5555-0000"));
    // A direct post() with no name throws, so even this path bypassing the window stores nothing.
    EXPECT_THROW(static_cast<void>(DM->ADOQuery_Membros->post()), std::runtime_error)
        << "no path stores a member without a name";
    {
        MessageBoxAnswerer answers;
        // Closing tries to store the pending member and is refused for the missing name, so the
        // window stays open.
        window->close();
        EXPECT_EQ(answers.texts().value(0), QStringLiteral("Entre com a NOME do Membro"));
    }
    EXPECT_TRUE(window->isVisible()) << "a nameless member keeps the window open";
    retype("DBE_NOME", QStringLiteral("RUTE"));
    // With a name, closing stores the member once and the window goes away.
    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM TBL_MEMBROS WHERE NOME = 'RUTE'")).toInt(), 1);
}

TEST_F(Register, TheSearchGridReadsOnWhenScrolledToItsEndAndPicksFromAnyPage)
{
    // The 230 inserts go through one transaction and are committed together.
    Transaction tx(DM->ADOConexao);
    for (int id = 100; id < 330; ++id)
        addMember(id, QStringLiteral("MEMBRO %1").arg(id), 11, QString());
    tx.commit();
    open();
    control<QTabWidget>("Outros")->setCurrentWidget(control<QWidget>("Localizar"));
    auto *grid = control<DBGrid>("DBGrid1");
    retype("Localiza", QStringLiteral("MEMBRO"));
    // Names run from MEMBRO 100 to MEMBRO 329, all with three digits, so name order matches code
    // order. A search reads pages of 100.
    EXPECT_EQ(grid->model()->rowCount(), 100) << "a keystroke reads one page";
    // Each scroll to the end reads one more page: 100 to 200, then 230. A third scroll finds no
    // more rows and stays at 230.
    for (const int shown : {200, 230, 230}) {
        QApplication::processEvents(); // the scroll bar's range follows the rows read
        grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
        QApplication::processEvents();
        EXPECT_EQ(grid->model()->rowCount(), shown);
    }
    // Row 150 is MEMBRO 250, since row 0 is MEMBRO 100. It lies on the second page read.
    const QModelIndex member = grid->model()->index(150, 1);
    EXPECT_EQ(member.data().toString(), QStringLiteral("MEMBRO 250"));
    grid->setCurrentIndex(member);
    emit grid->doubleClicked(member);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("250 - MEMBRO 250"));
}

// Two secretaries change the same member's name: the later save finds the
// name no longer as it read it, says so and stores nothing over the other's
// change; "Cancelar" then shows the name the other one stored.
TEST_P(RegisterAmbos, ASaveOverAnotherUsersChangeIsRefusedAndCancelShowsIt)
{
    open();
    ASSERT_EQ(window->windowTitle(), QStringLiteral("2 - ANA LIMA"));
    // A second connection to the same church database, opened read-write, acts as the other
    // secretary.
    Database outro(QStringLiteral("outro-usuario"));
    ASSERT_TRUE(VesmarFiles::ChurchDatabaseLocation::fromSettings().open(outro, Database::Access::ReadWrite))
        << qPrintable(outro.lastError());

    click("BtnAlterar");
    retype("DBE_NOME", QStringLiteral("ANA LIMA SOUZA"));
    QSqlQuery antes(outro.connection());
    // The other user's change lands after the window read ANA and before it saves.
    ASSERT_TRUE(antes.exec(QStringLiteral("UPDATE TBL_MEMBROS SET NOME = 'ANA LIMA COSTA' WHERE ID = 2")));

    MessageBoxAnswerer answers;
    click("BtnGravar");
    ASSERT_EQ(answers.texts().size(), 1);
    EXPECT_TRUE(answers.texts()[0].contains(
        QStringLiteral("O registro foi alterado ou excluído por outro usuário. Atualize e tente novamente.")))
        << qPrintable(answers.texts()[0]);
    // The other user's name is kept in the table.
    EXPECT_EQ(stored(QStringLiteral("SELECT NOME FROM TBL_MEMBROS WHERE ID = 2")).toString(),
              QStringLiteral("ANA LIMA COSTA"));
    EXPECT_TRUE(button("BtnGravar")->isEnabled()) << "the typed name stays, to be saved again or cancelled";

    // Cancel reads the row again and shows the other user's name, with no further message box.
    click("BtnCancelar");
    EXPECT_EQ(text("DBE_NOME"), QStringLiteral("ANA LIMA COSTA"));
    EXPECT_TRUE(answers.texts().size() == 1) << qPrintable(answers.texts().join(u'|'));
}

// Runs each TEST_P once for each backend, naming each run after its backend.
INSTANTIATE_TEST_SUITE_P(Ambos, RegisterAmbos, BothBackends::all, BothBackends::name);
