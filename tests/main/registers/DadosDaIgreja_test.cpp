// The church data window: what "&Gravar" writes to Vesmar.ini and the
// church row, the pictures copied into the data folder, the refusal of a
// database path that does not open, and the wipe of the cash book.
#include "U_DadosDaIgreja.h"

#include "ChurchOnBothBackends.h"
#include "FileDialogAnswerer.h"
#include "MessageBoxAnswerer.h"
#include "WindowTest.h"

#include "Codifica.h"
#include "DBComboBox.h"
#include "DBEdit.h"
#include "DBNavigator.h"
#include "IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// Returns an empty array when the file cannot be opened. A missing file therefore compares equal
// to an empty one in the checks below.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Fixture for the church data window. It opens the window and reads the database path from the
// settings file so that tests can check it stays the same or changes.
class DadosDaIgreja : public WindowTest<TForm_DadosDaIgreja>
{
protected:
    void SetUp() override
    {
        InstalledChurch::SetUp();
        if (HasFatalFailure())
            return;
        open();
        // The path comes from the settings file, not from the open connection, so tests compare
        // against what is written on disk.
        databasePath = settings().readString(QStringLiteral("BaseDados"), QStringLiteral("wcaminho"));
        ASSERT_FALSE(databasePath.isEmpty());
    }
    // Reads the settings file again on each call, so any check made after a save sees what that
    // save wrote.
    IniFile settings() const { return IniFile(AppPaths::settingsFile()); }
    // Writes an 8x8 dark blue image in the given format into the temporary folder and returns its
    // path. It is used as a logo or background to be picked.
    QString picture(const char *name, const char *format)
    {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::darkBlue);
        QString path = pictures.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(image.save(path, format));
        return path;
    }

    // A short folder: the church row keeps logo paths of up to 50 characters.
    QTemporaryDir pictures{QDir::tempPath() + QStringLiteral("/fig-XXXXXX")};
    // Settings path of the database, read in SetUp; it must not be empty.
    QString databasePath;
};

// On the file and on a server.
using DadosDaIgrejaAmbos = ChurchOnBothBackends<DadosDaIgreja>;

} // namespace

// On a server the window shows the server where the path was, and keeps
// the path it does not use as it was.
TEST_P(DadosDaIgrejaAmbos, SaveWritesTheSettingsTheRowAndCopiesThePictures)
{
    // On a server the path box shows the server setting and is read-only. On the file backend it
    // shows the database path and can be edited.
    auto *caminho = control<QLineEdit>("EditCaminhoBaseDados");
    EXPECT_EQ(caminho->text(),
              onServer() ? settings().readString(QStringLiteral("BaseDados"), QStringLiteral("wservidor"))
                         : databasePath);
    EXPECT_EQ(caminho->isReadOnly(), onServer());
    // Save is off until BitBtn1 starts an edit.
    EXPECT_FALSE(control<QPushButton>("bt_gravar")->isEnabled());

    click("BitBtn1");
    EXPECT_TRUE(control<QPushButton>("bt_gravar")->isEnabled());
    retype(control<DBEdit>("NOME_IGREJA"), QStringLiteral("igreja da graça"));
    retype(control<DBEdit>("PASTOR_PRESIDENTE"), QStringLiteral("joão silva"));
    retype(control<QLineEdit>("EditCaminhoFotos"), pictures.path() + QStringLiteral("/fotos"));

    const QString logo = picture("logo.bmp", "BMP");
    {
        // The answerer supplies this file to the dialog that the next click opens. answered()
        // confirms that a dialog was really shown.
        FileDialogAnswerer pick(logo);
        click("BitBtn3");
        EXPECT_TRUE(pick.answered());
    }
    const QString background = picture("fundo.png", "PNG");
    {
        FileDialogAnswerer pick(background);
        click("BitBtn7");
        EXPECT_TRUE(pick.answered());
    }
    EXPECT_EQ(control<DBEdit>("LOGO_IGREJA")->text(), logo);
    EXPECT_FALSE(control<QLabel>("Image1")->pixmap().isNull());
    EXPECT_FALSE(control<QLabel>("Image2")->pixmap().isNull());
    EXPECT_EQ(contents(AppPaths::dataFile(QStringLiteral("logo.bmp"))), contents(logo));
    // The background is a PNG but is stored under the fixed name ImagemFundo.jpg. The byte
    // comparison shows the file is copied unchanged, not converted.
    EXPECT_EQ(contents(AppPaths::dataFile(QStringLiteral("ImagemFundo.jpg"))), contents(background));

    MessageBoxAnswerer answers;
    click("bt_gravar");
    ASSERT_EQ(answers.texts(), QStringList{QStringLiteral("Dados gravado com sucesso !!!")});

    const IniFile ini = settings();
    EXPECT_EQ(ini.readString(QStringLiteral("BaseDados"), QStringLiteral("wcaminho")), databasePath);
    EXPECT_EQ(ini.readString(QStringLiteral("BaseDados"), QStringLiteral("wcaminho_fotos")),
              pictures.path() + QStringLiteral("/fotos/"))
        << "the photo folder is joined directly with file names";
    // readDados reads the scrambled [dados] values. The names come back in upper case.
    EXPECT_EQ(readDados(ini, QStringLiteral("wnome")), QStringLiteral("IGREJA DA GRAÇA"));
    EXPECT_EQ(readDados(ini, QStringLiteral("wpastor")), QStringLiteral("JOÃO SILVA"));
    EXPECT_EQ(readDados(ini, QStringLiteral("wlogo")), logo);
    EXPECT_FALSE(ini.valueExists(QStringLiteral("dados"), QStringLiteral("wnome")))
        << "names are scrambled too";

    // The same values reach the church row in the database as well as the settings file.
    EXPECT_EQ(stored("SELECT NOME_IGREJA FROM TBL_DADOS_IGREJA").toString(),
              QStringLiteral("IGREJA DA GRAÇA"));
    EXPECT_EQ(stored("SELECT LOGO_IGREJA FROM TBL_DADOS_IGREJA").toString(), logo);
}

TEST_F(DadosDaIgreja, ADatabasePathThatDoesNotOpenIsRefusedAndNothingIsWritten)
{
    // A plain text file: it exists but is not a database.
    const QString notADatabase = pictures.filePath(QStringLiteral("leiame.txt"));
    {
        QFile file(notADatabase);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("nada\n");
    }
    const QByteArray iniBefore = contents(AppPaths::settingsFile());
    // Three paths that must not open: a text file, a file that does not exist, and an empty path.
    // Each must be refused.
    for (const QString &path :
         {notADatabase, pictures.filePath(QStringLiteral("nao-existe.db")), QString()}) {
        SCOPED_TRACE(path.toStdString());
        click("BitBtn1");
        retype(control<DBEdit>("NOME_IGREJA"), QStringLiteral("OUTRA"));
        retype(control<QLineEdit>("EditCaminhoBaseDados"), path);
        MessageBoxAnswerer answers;
        click("bt_gravar");
        ASSERT_EQ(answers.texts().size(), 1);
        EXPECT_NE(answers.texts()[0], QStringLiteral("Dados gravado com sucesso !!!"));
        // The settings file must be byte-for-byte as it was, and the row's name must still be
        // null, so nothing was written anywhere.
        EXPECT_EQ(contents(AppPaths::settingsFile()), iniBefore);
        EXPECT_TRUE(stored("SELECT NOME_IGREJA FROM TBL_DADOS_IGREJA").isNull());
    }
}

TEST_F(DadosDaIgreja, ARowTheDatabaseRefusesLeavesTheSettingsAsTheyWere)
{
    click("BitBtn1");
    retype(control<DBEdit>("NOME_IGREJA"), QStringLiteral("IGREJA NOVA"));
    retype(control<DBEdit>("PASTOR_PRESIDENTE"), QStringLiteral("PASTOR NOVO"));
    retype(control<QLineEdit>("EditCaminhoFotos"), pictures.path() + QStringLiteral("/fotos/"));
    // Another user saves the church data meanwhile: this change is refused.
    exec(QStringLiteral("UPDATE TBL_DADOS_IGREJA SET NOME_IGREJA = 'IGREJA DO OUTRO'"));
    // Taken after the direct update, which does not touch the settings file.
    const QByteArray iniBefore = contents(AppPaths::settingsFile());

    MessageBoxAnswerer answers;
    click("bt_gravar");
    ASSERT_EQ(answers.texts().size(), 1);
    EXPECT_NE(answers.texts()[0], QStringLiteral("Dados gravado com sucesso !!!"));
    EXPECT_EQ(contents(AppPaths::settingsFile()), iniBefore)
        << "the settings must not tell another church name";
    EXPECT_EQ(stored("SELECT NOME_IGREJA FROM TBL_DADOS_IGREJA").toString(),
              QStringLiteral("IGREJA DO OUTRO"));
}

// A church row begun in an empty table and left blank is not stored:
// nothing says it was, and the settings stay as they were.
TEST_F(DadosDaIgreja, ABlankChurchRowIsNotReportedAsSaved)
{
    // Empties the table and closes the data module's query so that open() loads the empty table.
    exec(QStringLiteral("DELETE FROM TBL_DADOS_IGREJA"));
    DM->ADOQueryDadosIgreja->close();
    open();
    const QByteArray iniBefore = contents(AppPaths::settingsFile());
    // Alterar on an empty table starts a new row, and it is saved with nothing typed.
    click("BitBtn1");
    MessageBoxAnswerer answers;
    click("bt_gravar");
    EXPECT_EQ(answers.texts(),
              QStringList{QStringLiteral("Nenhum dado da igreja foi digitado: nada foi gravado.")});
    EXPECT_EQ(contents(AppPaths::settingsFile()), iniBefore);
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM TBL_DADOS_IGREJA")).toInt(), 0);
}

// No BitBtn1 first, so the row is not being edited.
TEST_F(DadosDaIgreja, LogoChosenWithoutAlterarIsCopiedButNotStoredInTheRow)
{
    const QString logo = picture("marca.bmp", "BMP");
    FileDialogAnswerer pick(logo);
    click("BitBtn3");
    // The copy into the data folder is made even though the row is not changed.
    EXPECT_EQ(contents(AppPaths::dataFile(QStringLiteral("logo.bmp"))), contents(logo));
    EXPECT_TRUE(stored("SELECT LOGO_IGREJA FROM TBL_DADOS_IGREJA").isNull());
}

// A logo in a deep folder: its whole path is shown and previewed, the copy
// is made, and a path too long for the church row is kept out of it so the
// rest of the change can still be saved.
TEST_F(DadosDaIgreja, LongLogoPathIsNeitherCutNorAllowedToBlockTheSave)
{
    ASSERT_TRUE(QDir(pictures.path()).mkpath(QStringLiteral("imagens da igreja/logotipos oficiais")));
    const QString logo = picture("imagens da igreja/logotipos oficiais/logotipo.bmp", "BMP");
    // The check guards the premise: the path must be longer than the row's 50-character limit.
    ASSERT_GT(logo.size(), 50);

    click("BitBtn1");
    // A second field is changed so that the save has something other than the logo to store.
    retype(control<DBEdit>("SITE"), QStringLiteral("www.igreja.org"));
    {
        MessageBoxAnswerer answers;
        FileDialogAnswerer pick(logo);
        click("BitBtn3");
        // The warning comes during the pick, before any save.
        ASSERT_EQ(answers.texts().size(), 1);
        EXPECT_TRUE(answers.texts()[0].contains(QStringLiteral("mais de 50 caracteres")))
            << answers.texts()[0].toStdString();
    }
    // The box shows the whole path, not a cut version, and the preview is loaded from it.
    EXPECT_EQ(control<DBEdit>("LOGO_IGREJA")->text(), logo);
    EXPECT_FALSE(control<QLabel>("Image1")->pixmap().isNull());
    EXPECT_EQ(contents(AppPaths::dataFile(QStringLiteral("logo.bmp"))), contents(logo));

    MessageBoxAnswerer answers;
    click("bt_gravar");
    EXPECT_EQ(answers.texts(), QStringList{QStringLiteral("Dados gravado com sucesso !!!")});
    EXPECT_EQ(stored("SELECT SITE FROM TBL_DADOS_IGREJA").toString(), QStringLiteral("www.igreja.org"));
    // SITE is saved while LOGO_IGREJA stays null. The long path is left out and not cut to fit.
    EXPECT_TRUE(stored("SELECT LOGO_IGREJA FROM TBL_DADOS_IGREJA").isNull());
}

// The church row changes from "&Alterar" on: what is typed before it stays
// out of the row and out of the save that follows.
TEST_F(DadosDaIgreja, TypingChangesTheChurchRowOnlyAfterAlterar)
{
    const QString site = stored("SELECT SITE FROM TBL_DADOS_IGREJA").toString();
    // Typed while the row is not being edited: the box must keep showing the stored value.
    retype(control<DBEdit>("SITE"), QStringLiteral("www.outra.org"));
    EXPECT_EQ(control<DBEdit>("SITE")->text(), site);
    EXPECT_FALSE(control<QPushButton>("bt_gravar")->isEnabled());

    click("BitBtn1");
    retype(control<DBEdit>("SITE"), QStringLiteral("www.igreja.org"));
    MessageBoxAnswerer answers;
    click("bt_gravar");
    EXPECT_EQ(answers.texts(), QStringList{QStringLiteral("Dados gravado com sucesso !!!")});
    EXPECT_EQ(stored("SELECT SITE FROM TBL_DADOS_IGREJA").toString(), QStringLiteral("www.igreja.org"));
}

TEST_F(DadosDaIgreja, AnotherDatabaseCountsFromTheNextStart)
{
    // A copy of the real database opens, so the new path passes the check at save.
    const QString copy = pictures.filePath(QStringLiteral("copia.db"));
    ASSERT_TRUE(QFile::copy(databasePath, copy));
    click("BitBtn1");
    retype(control<QLineEdit>("EditCaminhoBaseDados"), copy);
    MessageBoxAnswerer answers;
    click("bt_gravar");
    // A changed database path adds a second box saying the program must be closed, because the
    // open connection is not switched.
    EXPECT_EQ(answers.texts(),
              (QStringList{QStringLiteral("Dados gravado com sucesso !!!"),
                           QStringLiteral("Para que as alterações entrem em vigor, feche o Programa !!!")}));
    EXPECT_EQ(settings().readString(QStringLiteral("BaseDados"), QStringLiteral("wcaminho")), copy);
}

TEST_F(DadosDaIgreja, CashBookWipeOnlyOnYes)
{
    // Two entries, so the count shows that the wipe removes all rows, not just one.
    exec(QStringLiteral(
        "INSERT INTO TBL_ENTRADA_SAIDA (DATA, DESCRICAO, TIPO, IDCATEGORIA, IDIGREJA, CREDITO) "
        "VALUES ('2024-01-07', 'OFERTA', 'CREDITO', 29, 1, 100000), "
        "('2024-01-14', 'OFERTA', 'CREDITO', 29, 1, 50000)"));
    {
        MessageBoxAnswerer no({QMessageBox::No});
        click("BitBtn4");
        ASSERT_EQ(no.texts(),
                  QStringList{QStringLiteral("Confirma a Exclusão de todos os Dados de Entrada e Saída ?")});
        // The default button of this confirmation is Yes.
        EXPECT_EQ(no.defaults()[0], QMessageBox::Yes);
    }
    EXPECT_EQ(stored("SELECT COUNT(*) FROM TBL_ENTRADA_SAIDA").toInt(), 2);
    {
        MessageBoxAnswerer yes({QMessageBox::Yes});
        // The Yes answer wipes every cash-book entry.
        click("BitBtn4");
    }
    EXPECT_EQ(stored("SELECT COUNT(*) FROM TBL_ENTRADA_SAIDA").toInt(), 0);
}

TEST_F(DadosDaIgreja, CategoryTypeOffersOnlyDebitAndCredit)
{
    auto *tipo = control<DBComboBox>("TIPO");
    QStringList items;
    for (int i = 0; i < tipo->count(); ++i)
        items << tipo->itemText(i);
    EXPECT_EQ(items, (QStringList{QStringLiteral("DEBITO"), QStringLiteral("CREDITO")}));
    // The first category is shown, and its TIPO is selected in the combo.
    EXPECT_EQ(control<DBEdit>("CATEGORIA")->text(), QStringLiteral("DÍZIMOS"));
    EXPECT_EQ(tipo->currentText(), QStringLiteral("CREDITO"));
}

// The three tables kept on the maintenance pages are what cash-book entries
// and assets point to: a row still used is not deleted, an unused one is.
TEST_F(DadosDaIgreja, MaintainedTablesRefuseToDeleteRowsInUse)
{
    // IDs 7 and 8 are set explicitly. In each table, 7 is the one used (29 for categories) and 8
    // the one free.
    exec(QStringLiteral("INSERT INTO TBL_DEPARTAMENTOS (ID, DEPARTAMENTO) VALUES (7, 'LOUVOR'), (8, 'SOM')"));
    exec(QStringLiteral("INSERT INTO TBL_TIPOS (ID, TIPO) VALUES (7, 'INSTRUMENTO'), (8, 'MOVEL')"));
    exec(QStringLiteral("INSERT INTO TBL_CATEGORIAS (ID, CATEGORIA, TIPO) VALUES (8, 'LUZ', 'DEBITO')"));
    exec(QStringLiteral(
        "INSERT INTO TBL_ENTRADA_SAIDA (DATA, DESCRICAO, TIPO, IDCATEGORIA, IDIGREJA, CREDITO) "
        "VALUES ('2024-01-07', 'OFERTA', 'CREDITO', 29, 1, 100000)"));
    // Both assets point to department 7 and type 7, which gives the count 2 in those refusals.
    exec(QStringLiteral("INSERT INTO TBL_BENS_PATRIMONIAIS (NUMERO, DESCRICAO, ID_DEPARTAMENTO, ID_TIPO) "
                        "VALUES ('1', 'PIANO', 7, 7), ('2', 'ORGAO', 7, 7)"));

    const struct
    {
        const char *navigator, *table, *refusal;
        int used, unused;
    } cases[] = {
        {"DBNavigator_Categorias", "TBL_CATEGORIAS",
         "A categoria não pode ser excluída: está em uso por 1 lançamento(s) de entrada e saída.", 29, 8},
        {"DBNavigatorDepartamentos", "TBL_DEPARTAMENTOS",
         "O departamento não pode ser excluído: está em uso por 2 bem(ns) patrimonial(is).", 7, 8},
        {"DBNavigatorTipos", "TBL_TIPOS",
         "O tipo não pode ser excluído: está em uso por 2 bem(ns) patrimonial(is).", 7, 8},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.table);
        auto *navigator = control<DBNavigator>(c.navigator);
        ASSERT_TRUE(navigator);
        // Refresh loads the rows inserted by exec above into the navigator's dataset before locate
        // looks for them.
        navigator->click(DBNavigator::Refresh);
        Dataset *rows = navigator->dataset();
        // Only %1 is filled here. %2 is left for the IDs below; for example, for types this
        // becomes "SELECT COUNT(*) FROM TBL_TIPOS WHERE ID = %2", and .arg(7) finishes it.
        const QString count =
            QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID = %2").arg(QLatin1String(c.table));

        ASSERT_TRUE(rows->locate(QStringLiteral("ID"), c.used));
        {
            MessageBoxAnswerer answers({QMessageBox::Yes});
            navigator->click(DBNavigator::Delete);
            EXPECT_EQ(answers.texts(), QStringList{QString::fromUtf8(c.refusal)});
        }
        // The refused row is still there.
        EXPECT_EQ(stored(count.arg(c.used)).toInt(), 1);

        ASSERT_TRUE(rows->locate(QStringLiteral("ID"), c.unused));
        {
            MessageBoxAnswerer answers({QMessageBox::Yes});
            navigator->click(DBNavigator::Delete);
        }
        // The free row is deleted after the confirmation is answered Yes.
        EXPECT_EQ(stored(count.arg(c.unused)).toInt(), 0);
    }
}

// The copy behind the two picture buttons: a whole copy, never a file copied
// onto itself, and a missing source reported as what it is.
TEST_F(DadosDaIgreja, CopyFileRefusesItselfAndReportsAMissingSource)
{
    // The target folder "copias" does not exist yet, and the test expects the copy to land there.
    const QString target = pictures.filePath(QStringLiteral("copias/logo.bmp"));
    const QString source = picture("origem.bmp", "BMP");
    CopyFile(source, target);
    EXPECT_EQ(contents(target), contents(source));

    // Returns the text of the runtime_error that CopyFile throws, or an empty string when it
    // throws nothing.
    auto failure = [](const QString &from, const QString &to) {
        try {
            CopyFile(from, to);
        } catch (const std::runtime_error &error) {
            return QString::fromUtf8(error.what());
        }
        return QString();
    };
    // Copying the target onto itself must throw, and the check below confirms it left the file
    // whole.
    EXPECT_TRUE(failure(target, target).contains(QStringLiteral("já é a cópia")))
        << "the copy must not empty itself";
    EXPECT_EQ(contents(target), contents(source));
    const QString missing = pictures.filePath(QStringLiteral("sumiu.bmp"));
    // A source that does not exist must be reported as unreadable.
    EXPECT_TRUE(failure(missing, pictures.filePath(QStringLiteral("nova.bmp")))
                    .startsWith(QStringLiteral("Não foi possível ler")));
}

// Runs every TEST_P of DadosDaIgrejaAmbos once per backend in BothBackends::all.
INSTANTIATE_TEST_SUITE_P(Ambos, DadosDaIgrejaAmbos, BothBackends::all, BothBackends::name);
