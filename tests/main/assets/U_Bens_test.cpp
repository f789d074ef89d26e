// The assets window over an installed church database: its buttons after
// each command, an asset typed with its value and number suggestion, photos
// copied in and cleared without losing a file, and the three lists.
#include "U_Bens.h"

#include "BensFixture.h"
#include "FileDialogAnswerer.h"
#include "MessageBoxAnswerer.h"
#include "WindowTest.h"

#include "DBEdit.h"
#include "DBLookupComboBox.h"
#include "DBMoneyEdit.h"
#include "DBNavigator.h"
#include "IniFile.h"
#include "UntPrincipal.h"

#include <PageRenderer.h>
#include <ReportPreview.h>

#include <QAbstractItemView>
#include <QAction>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

namespace {

class BensWindow : public WindowTest<TForm_Bens>
{
protected:
    void SetUp() override
    {
        // The rest of SetUp is skipped if the installed church could not be set up.
        InstalledChurch::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(pictures.isValid());
        photoFolder = pictures.filePath(QStringLiteral("fotos"));
        ASSERT_TRUE(QDir().mkpath(photoFolder));
        // The photo folder is written with a trailing slash under BaseDados/wcaminho_fotos.
        IniFile(AppPaths::settingsFile())
            .writeString(QStringLiteral("BaseDados"), QStringLiteral("wcaminho_fotos"), photoFolder + u'/');
        sede = insereIgreja(QStringLiteral("SEDE CENTRAL"));
        musica = insereDepartamento(QStringLiteral("MÚSICA"));
        movel = insereTipo(QStringLiteral("MÓVEL"));
        // Asset 1 refers to a red photo already in the folder. Asset 2, MESA, has no department,
        // no type and no photo, which the photo and list tests rely on.
        ASSERT_TRUE(salvaFigura(photoFolder + QStringLiteral("/BOMBA.jpg"), Qt::red, "JPG"));
        insereBem({QStringLiteral("1"),
                   QStringLiteral("BOMBA D'ÁGUA"),
                   sede,
                   musica,
                   movel,
                   {},
                   QStringLiteral("BOMBA.jpg")});
        insereBem({QStringLiteral("2"), QStringLiteral("MESA"), sede, {}, {}, QStringLiteral("SALÃO"), {}});
    }
    // Which of the six buttons act, in the order of the bar.
    QString buttons()
    {
        // One character per button, '1' when enabled. With the order Incluir, Alterar, Excluir,
        // Gravar, Cancelar, Fechar, browsing "111011" has only Gravar off, and editing "000110"
        // has only Gravar and Cancelar on.
        QString states;
        for (const char *name :
             {"BtnIncluir", "BtnAlterar", "BtnExcluir", "BtnGravar", "BtnCancelar", "BtnFechar"})
            states += control<QPushButton>(name)->isEnabled() ? u'1' : u'0';
        return states;
    }
    static inline const QString browsing = QStringLiteral("111011");
    static inline const QString editing = QStringLiteral("000110");

    void navigate(DBNavigator::Button button) { control<DBNavigator>("Navegador")->button(button)->click(); }
    // A photo counts as shown when the label holds a non-null pixmap.
    bool photoShown() { return !control<QLabel>("Image1")->pixmap().isNull(); }
    QVariant storedFoto(const QString &numero)
    {
        // The number is pasted into the SQL text; these tests only pass "1" and "2".
        return stored(
            QStringLiteral("SELECT FOTO FROM TBL_BENS_PATRIMONIAIS WHERE NUMERO = '%1'").arg(numero));
    }

    // A short folder: member photo names are kept in 255 characters.
    QTemporaryDir pictures{QDir::tempPath() + QStringLiteral("/bens-XXXXXX")};
    QString photoFolder;
    qint64 sede = 0;
    qint64 musica = 0;
    qint64 movel = 0;
};

TEST_F(BensWindow, ButtonsAfterEachCommandAndTheQuestionsTheyAsk)
{
    open();
    EXPECT_EQ(window->windowTitle(), "Bens Patrimoniais");
    auto *pages = control<QTabWidget>("PageControl1");
    EXPECT_EQ(pages->tabText(0), "Cadastro de Bens Patrominiais");
    EXPECT_EQ(pages->tabText(1), "Relatórios");
    EXPECT_EQ(buttons(), browsing);
    // The suggest button is hidden until "&Incluir" and then stays visible after "&Cancelar".
    EXPECT_FALSE(control<QPushButton>("btSugerir")->isVisible());
    // The window opens on the first asset, number "1", with its photo loaded.
    EXPECT_EQ(control<DBEdit>("NUMERO")->text(), "1");
    EXPECT_TRUE(photoShown());

    click("BtnIncluir");
    EXPECT_EQ(buttons(), editing);
    EXPECT_TRUE(control<QPushButton>("btSugerir")->isVisible());
    EXPECT_FALSE(photoShown());
    EXPECT_TRUE(control<DBEdit>("NUMERO")->text().isEmpty());
    click("BtnCancelar");
    EXPECT_EQ(buttons(), browsing);
    EXPECT_TRUE(control<QPushButton>("btSugerir")->isVisible()) << "stays for the life of the window";
    // The cancelled insert leaves the two stored assets.
    EXPECT_EQ(stored("SELECT COUNT(*) FROM TBL_BENS_PATRIMONIAIS").toInt(), 2);

    click("BtnAlterar");
    EXPECT_EQ(buttons(), editing);
    click("BtnCancelar");
    EXPECT_EQ(buttons(), browsing);

    // A change starts from "&Alterar" or "&Incluir": typing while browsing
    // changes nothing.
    control<DBEdit>("DOADO_POR")->setFocus();
    typeText(control<DBEdit>("DOADO_POR"), QStringLiteral("joão"));
    EXPECT_EQ(buttons(), browsing);
    EXPECT_TRUE(control<DBEdit>("DOADO_POR")->text().isEmpty());

    {
        // The answerer replies No to the box and records its text, title, icon and default button.
        MessageBoxAnswerer no({QMessageBox::No});
        click("BtnExcluir");
        ASSERT_EQ(no.texts(), QStringList{"Confirma a Exclusão do Registro ?"});
        EXPECT_EQ(no.titles().value(0), "Cuidado!!!");
        EXPECT_EQ(no.icons().value(0), QMessageBox::Question);
        EXPECT_EQ(no.defaults().value(0), QMessageBox::No);
    }
    EXPECT_EQ(buttons(), browsing);
    EXPECT_EQ(stored("SELECT COUNT(*) FROM TBL_BENS_PATRIMONIAIS").toInt(), 2);

    // Moving to the last asset makes MESA the one deleted, after which the window shows asset 1
    // again with its photo.
    navigate(DBNavigator::Last);
    {
        MessageBoxAnswerer yes({QMessageBox::Yes});
        click("BtnExcluir");
        EXPECT_EQ(yes.texts().size(), 1);
    }
    EXPECT_EQ(buttons(), browsing);
    EXPECT_EQ(stored("SELECT COUNT(*) FROM TBL_BENS_PATRIMONIAIS").toInt(), 1);
    EXPECT_EQ(stored("SELECT NUMERO FROM TBL_BENS_PATRIMONIAIS").toString(), "1");
    EXPECT_EQ(control<DBEdit>("NUMERO")->text(), "1");
    EXPECT_TRUE(photoShown()) << "the asset now shown has its photo";
}

TEST_F(BensWindow, SavingANewAssetWithNothingTypedDoesNotSayItWasSaved)
{
    open();
    click("BtnIncluir");
    MessageBoxAnswerer ok;
    // Saving an insert with nothing typed gives exactly one message, which must not be the success
    // text. No row is added and the buttons go back to browsing.
    click("BtnGravar");
    ASSERT_EQ(ok.texts().size(), 1);
    EXPECT_NE(ok.texts()[0], "Registro Salvo com sucesso!");
    EXPECT_EQ(stored("SELECT COUNT(*) FROM TBL_BENS_PATRIMONIAIS").toInt(), 2);
    EXPECT_EQ(buttons(), browsing);
}

TEST_F(BensWindow, EscapeWhileTypingANewAssetKeepsTheWindowAndWhatWasTyped)
{
    open();
    click("BtnIncluir");
    auto *numero = control<DBEdit>("NUMERO");
    numero->setFocus();
    typeText(numero, QStringLiteral("77"));
    // Esc is sent to the window while the insert is pending. The window stays open with "77"
    // typed, so "&Gravar" can still store it.
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_TRUE(window->isVisible()) << "Esc would hide the window with the asset still pending";
    EXPECT_EQ(numero->text(), "77");
    EXPECT_EQ(buttons(), editing);
    MessageBoxAnswerer ok;
    click("BtnGravar");
    EXPECT_EQ(ok.texts(), QStringList{"Registro Salvo com sucesso!"});
    EXPECT_EQ(stored("SELECT COUNT(*) FROM TBL_BENS_PATRIMONIAIS WHERE NUMERO = '77'").toInt(), 1);
}

TEST_F(BensWindow, NewAssetWithSuggestedNumberLookupsAndValue)
{
    // With "1", "2", "9", "10" and "A-12" stored, the largest all-digit number is 10, so
    // "btSugerir" fills in 11 and moves focus to DESCRICAO.
    exec(QStringLiteral("INSERT INTO TBL_BENS_PATRIMONIAIS (NUMERO) VALUES ('9'), ('10'), ('A-12')"));
    open();
    click("BtnIncluir");
    click("btSugerir");
    EXPECT_EQ(control<DBEdit>("NUMERO")->text(), "11");
    EXPECT_EQ(QApplication::focusWidget(), control<DBEdit>("DESCRICAO"));
    typeText(control<DBEdit>("DESCRICAO"), QStringLiteral("órgão eletrônico"));
    // The description is stored in upper case, accents kept.
    EXPECT_EQ(control<DBEdit>("DESCRICAO")->text(), "ÓRGÃO ELETRÔNICO");
    pick(control<DBLookupComboBox>("ID_DEPARTAMENTO"), QStringLiteral("MÚSICA"));
    pick(control<DBLookupComboBox>("ID_TIPO"), QStringLiteral("MÓVEL"));
    pick(control<DBLookupComboBox>("ID_MINISTERIO"), QStringLiteral("SEDE CENTRAL"));
    auto *valor = control<DBMoneyEdit>("VALOR");
    valor->setFocus();
    typeText(valor, QStringLiteral("1.234,56"));
    // Focus leaves VALOR before "&Gravar" is clicked.
    control<DBEdit>("DOADO_POR")->setFocus();

    MessageBoxAnswerer ok;
    click("BtnGravar");
    ASSERT_EQ(ok.texts(), QStringList{"Registro Salvo com sucesso!"});
    EXPECT_EQ(ok.titles().value(0), "Salvar");
    EXPECT_EQ(ok.icons().value(0), QMessageBox::Information);
    EXPECT_EQ(buttons(), browsing);
    const QString where = QStringLiteral(" FROM TBL_BENS_PATRIMONIAIS WHERE NUMERO = '11'");
    EXPECT_EQ(stored("SELECT DESCRICAO" + where).toString(), "ÓRGÃO ELETRÔNICO");
    // "1.234,56" is stored as 12345600 and "10" as 100000, so VALOR is kept as the amount times
    // 10000: 1234.56 × 10000 = 12345600.
    EXPECT_EQ(stored("SELECT VALOR" + where).toLongLong(), 12345600);
    EXPECT_EQ(stored("SELECT ID_DEPARTAMENTO" + where).toLongLong(), musica);
    EXPECT_EQ(stored("SELECT ID_TIPO" + where).toLongLong(), movel);
    EXPECT_EQ(stored("SELECT ID_MINISTERIO" + where).toLongLong(), sede);
    EXPECT_EQ(valor->text(), "1.234,56");

    // "10" is ten reais, shown back as such on the way through the register.
    click("BtnAlterar");
    valor->setFocus();
    valor->selectAll();
    QTest::keyClick(valor, Qt::Key_Delete);
    typeText(valor, QStringLiteral("10"));
    MessageBoxAnswerer again;
    click("BtnGravar");
    EXPECT_EQ(stored("SELECT VALOR" + where).toLongLong(), 100000);
    // Going to the first asset and back reloads asset 11 from the dataset, so "10,00" is the
    // stored value read back, not the text typed.
    navigate(DBNavigator::First);
    navigate(DBNavigator::Last);
    EXPECT_EQ(control<DBEdit>("NUMERO")->text(), "11");
    EXPECT_EQ(valor->text(), "10,00");
}

TEST_F(BensWindow, PhotoCopiedInShownOnNavigationAndClearedWithoutDeletingTheFile)
{
    open();
    // MESA is the last asset and has no photo yet.
    navigate(DBNavigator::Last);
    EXPECT_EQ(control<DBEdit>("NUMERO")->text(), "2");
    EXPECT_FALSE(photoShown());

    const QString camera = pictures.filePath(QStringLiteral("camera"));
    ASSERT_TRUE(QDir().mkpath(camera));
    ASSERT_TRUE(salvaFigura(camera + QStringLiteral("/MESA.JPEG"), Qt::darkGreen, "JPG"));
    {
        // The answerer picks the file when the dialog of "SpeedButton2" opens.
        FileDialogAnswerer pick(camera + QStringLiteral("/MESA.JPEG"));
        click("SpeedButton2");
        EXPECT_TRUE(pick.answered());
    }
    // Picking a photo puts the window into editing and copies the file into the photo folder at
    // once, but the FOTO column stays empty until "&Gravar".
    EXPECT_EQ(buttons(), editing);
    EXPECT_TRUE(photoShown());
    EXPECT_TRUE(QFile::exists(photoFolder + QStringLiteral("/MESA.JPEG")));
    EXPECT_EQ(storedFoto("2").toString(), "") << "stored by \"&Gravar\" only";
    {
        MessageBoxAnswerer ok;
        click("BtnGravar");
    }
    EXPECT_EQ(storedFoto("2").toString(), "MESA.JPEG");

    navigate(DBNavigator::First);
    EXPECT_EQ(control<DBEdit>("NUMERO")->text(), "1");
    EXPECT_TRUE(photoShown());
    // Red above 200 and green below 60 tell asset 1's red photo apart from MESA's dark green one.
    const QColor shown = control<QLabel>("Image1")->pixmap().toImage().pixelColor(5, 5);
    EXPECT_GT(shown.red(), 200) << "asset 1's own red photo";
    EXPECT_LT(shown.green(), 60);

    // "Exclui Foto" answered No leaves everything; Yes clears the photo on
    // screen only until "&Gravar", and never deletes the file.
    {
        MessageBoxAnswerer no({QMessageBox::No});
        // "BitBtn3" is the photo delete button; answered No, it leaves the photo, the FOTO text
        // and browsing as they were.
        click("BitBtn3");
        ASSERT_EQ(no.texts(), QStringList{"Confirma a Exclusão da Foto ?"});
        EXPECT_EQ(no.titles().value(0), "Excluir Foto");
        EXPECT_EQ(no.icons().value(0), QMessageBox::Question);
        EXPECT_EQ(no.defaults().value(0), QMessageBox::No);
    }
    EXPECT_TRUE(photoShown());
    EXPECT_EQ(buttons(), browsing);
    EXPECT_EQ(control<DBEdit>("FOTO")->text(), "BOMBA.jpg");
    {
        MessageBoxAnswerer yes({QMessageBox::Yes});
        click("BitBtn3");
    }
    EXPECT_FALSE(photoShown());
    EXPECT_EQ(control<DBEdit>("FOTO")->text(), "");
    EXPECT_EQ(buttons(), editing);
    // After Yes the photo is cleared on screen and the window is editing, while the stored name is
    // still BOMBA.jpg.
    EXPECT_EQ(storedFoto("1").toString(), "BOMBA.jpg");
    click("BtnCancelar");
    EXPECT_TRUE(photoShown()) << "\"&Cancelar\" brings the photo back";
    EXPECT_EQ(control<DBEdit>("FOTO")->text(), "BOMBA.jpg");
    {
        MessageBoxAnswerer yes({QMessageBox::Yes});
        click("BitBtn3");
    }
    {
        MessageBoxAnswerer ok;
        click("BtnGravar");
    }
    // Once saved, a cleared photo is stored as NULL, not an empty string, and the file in the
    // folder is kept.
    EXPECT_TRUE(storedFoto("1").isNull()) << storedFoto("1").toString().toStdString();
    EXPECT_TRUE(QFile::exists(photoFolder + QStringLiteral("/BOMBA.jpg")));

    // Moving on shows each asset's own photo, or none.
    navigate(DBNavigator::Next);
    EXPECT_TRUE(photoShown());
    navigate(DBNavigator::Prior);
    EXPECT_FALSE(photoShown());
}

TEST_F(BensWindow, PhotoThatCannotBeLoadedIsReportedAndNotReplacedByAnother)
{
    ASSERT_TRUE(QFile::remove(photoFolder + QStringLiteral("/BOMBA.jpg")));
    // The answerer is created before open() because the missing photo is reported while the window
    // opens on asset 1.
    MessageBoxAnswerer ok;
    open();
    ASSERT_EQ(ok.texts().size(), 1);
    EXPECT_TRUE(ok.texts().first().contains(QLatin1String("BOMBA.jpg"))) << ok.texts().first().toStdString();
    EXPECT_FALSE(photoShown());
    EXPECT_EQ(control<DBEdit>("NUMERO")->text(), "1");
}

TEST_F(BensWindow, ChoosingNoPhotoFileLeavesTheAssetAsItWas)
{
    open();
    {
        // An empty answer cancels the dialog: FOTO keeps BOMBA.jpg, and after "&Cancelar" the
        // stored name is unchanged.
        FileDialogAnswerer cancel({});
        click("SpeedButton2");
        EXPECT_TRUE(cancel.answered());
    }
    EXPECT_EQ(control<DBEdit>("FOTO")->text(), "BOMBA.jpg");
    click("BtnCancelar");
    EXPECT_EQ(buttons(), browsing);
    EXPECT_EQ(storedFoto("1").toString(), "BOMBA.jpg");
}

TEST_F(BensWindow, ListsRefuseWithoutChoicesAndPrintWithTheLogo)
{
    open();
    control<QTabWidget>("PageControl1")->setCurrentIndex(1);
    // Each empty choice is refused in turn, and its list is opened for it.
    const struct
    {
        const char *lookup;
        const char *refusal;
        const char *choice;
    } choices[] = {
        {"DBLookupIgreja", "Escolha alguma Igreja para a Consulta !!!", "SEDE CENTRAL"},
        {"DBLookupDepto", "Escolha algum Departamento para a Consulta !!!", "MÚSICA"},
    };
    // With the church and then the department empty, "btnRelatPorDepto" shows the matching
    // critical refusal and opens that lookup's list. The list is closed before the choice is
    // picked for the next round.
    for (const auto &c : choices) {
        auto *box = control<DBLookupComboBox>(c.lookup);
        {
            MessageBoxAnswerer ok;
            click("btnRelatPorDepto");
            ASSERT_EQ(ok.texts(), QStringList{QString::fromUtf8(c.refusal)});
            EXPECT_EQ(ok.icons().value(0), QMessageBox::Critical);
        }
        EXPECT_TRUE(box->view()->isVisible()) << c.lookup;
        box->hidePopup();
        pick(box, QString::fromUtf8(c.choice));
    }

    // Without the church logo no list is shown.
    {
        MessageBoxAnswerer ok;
        // Before logo.bmp exists, the general list reports the missing file by name and shows no
        // list.
        click("BitBtn1");
        ASSERT_EQ(ok.texts().size(), 1);
        EXPECT_TRUE(ok.texts().first().contains(QLatin1String("logo.bmp")))
            << ok.texts().first().toStdString();
    }
    ASSERT_TRUE(QDir().mkpath(QFileInfo(AppPaths::dataFile(QStringLiteral("logo.bmp"))).path()));
    ASSERT_TRUE(salvaFigura(AppPaths::dataFile(QStringLiteral("logo.bmp")), QColor(0x20, 0x60, 0xC0), "BMP"));

    const struct
    {
        const char *button;
        const char *title;
        const char *pdf;
        QStringList expected;
    } lists[] = {
        {"BitBtn1", "Relatório Geral de Bens das Igrejas", "geral", {"1", "BOMBA D'ÁGUA", "2", "MESA"}},
        {"btnRelatPorIgreja",
         "Relatório de Bens por Igreja",
         "igreja",
         {"SEDE CENTRAL", "BOMBA D'ÁGUA", "MESA", "SALÃO"}},
        {"btnRelatPorDepto",
         "Relatório de Bens Patrimonias por Departamento",
         "depto",
         {"MÚSICA", "BOMBA D'ÁGUA"}},
    };
    for (const auto &list : lists) {
        report::ReportDocument shown;
        // The zero timer fires inside the preview's modal loop. It copies the document and rejects
        // the preview so click() returns.
        QTimer::singleShot(0, [&] {
            if (auto *preview = qobject_cast<report::ReportPreview *>(QApplication::activeModalWidget())) {
                shown = preview->document();
                preview->reject();
            }
        });
        click(list.button);
        // Only two assets are stored, so each list fits on one page.
        ASSERT_EQ(shown.pageCount(), 1) << list.button;
        EXPECT_EQ(shown.name, QString::fromUtf8(list.title));
        const QString pdf = pictures.filePath(QString::fromLatin1(list.pdf) + QStringLiteral(".pdf"));
        report::exportPdf(shown, pdf);
        QProcess pdftotext;
        pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        ASSERT_TRUE(pdftotext.waitForFinished(30000));
        const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
        EXPECT_TRUE(text.contains(QString::fromUtf8(list.title))) << text.toStdString();
        for (const QString &e : list.expected)
            EXPECT_TRUE(text.contains(e)) << list.button << ": " << e.toStdString() << "\n"
                                          << text.toStdString();
        // The department list leaves out MESA, which has no department.
        if (QString::fromLatin1(list.pdf) == QLatin1String("depto")) {
            EXPECT_FALSE(text.contains(QLatin1String("MESA"))) << "MESA has no department";
        }
        // When the environment variable named here is set, each PDF is also copied into that
        // folder.
        if (const QString keep = qEnvironmentVariable("VESMAR_KEEP_REPORTS"); !keep.isEmpty())
            QFile::copy(pdf, keep + u'/' + QFileInfo(pdf).fileName());
    }
}

TEST_F(BensWindow, MainMenuOpensTheRegister)
{
    UserRights user;
    user.usuario = QStringLiteral("FULANO");
    // The main window is built for a user named FULANO, and its "BensPatrimoniais1" action must be
    // enabled.
    TFrmPrincipal main(nullptr, user);
    auto *item = main.findChild<QAction *>(QStringLiteral("BensPatrimoniais1"));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->text(), "Bens Patrimoniais das Igrejas");
    ASSERT_TRUE(item->isEnabled());
    QString title;
    QString numero;
    // The register opens modally, so a zero timer reads its title and shown number and then closes
    // it, letting trigger() return.
    QTimer::singleShot(0, [&] {
        if (auto *bens = qobject_cast<TForm_Bens *>(QApplication::activeModalWidget())) {
            title = bens->windowTitle();
            numero = bens->findChild<DBEdit *>(QStringLiteral("NUMERO"))->text();
            bens->close();
        }
    });
    item->trigger();
    EXPECT_EQ(title, "Bens Patrimoniais");
    EXPECT_EQ(numero, "1");
}

} // namespace
