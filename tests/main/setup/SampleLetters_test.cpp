// vesmar-setup puts the sample letters into DataBase/Doctos/ and their list
// into the data folder, never over a church's own files.
#include "SetupProgram.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// Each test has its own temporary folder. It holds the program folder and, through XDG_DATA_HOME,
// the data folder, so nothing of the user running the tests is touched. SetUp stops the test when
// the folder could not be made.
class SampleLetters : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString program() const { return QDir(dir.path()).filePath(QStringLiteral("programa")); }
    // Where the list Doctos.txt is expected: under the "dados" folder that install() passes as
    // XDG_DATA_HOME, followed by Morvath/Vesmar.
    QString data() const { return QDir(dir.path()).filePath(QStringLiteral("dados/Morvath/Vesmar")); }
    QString letters() const { return QDir(program()).filePath(QStringLiteral("DataBase/Doctos")); }

    // A first installation into program(), the data folder under dir.
    int install(QString *output = nullptr)
    {
        // The admin password comes from the environment, and standard input is the null device, so
        // a prompt reads end of input instead of waiting. VESMAR_HOME is removed so that the
        // program folder is given only by the argument.
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VESMAR_ADMIN_PASSWORD"), QStringLiteral("Segredo1"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), QDir(dir.path()).filePath(QStringLiteral("dados")));
        env.remove(QStringLiteral("VESMAR_HOME"));
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.setStandardInputFile(QProcess::nullDevice());
        process.start(setupProgram(), {program()});
        // The run may take up to 60 seconds. Its merged output is handed back when asked for, and
        // only its exit code is returned.
        EXPECT_TRUE(process.waitForFinished(60000));
        if (output)
            *output = QString::fromUtf8(process.readAll());
        return process.exitCode();
    }

    static QByteArray contents(const QString &path)
    {
        QFile file(path);
        // A missing file reads as a marker text rather than as no bytes, so it cannot pass for an
        // empty file in a comparison.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<sem arquivo>");
    }
    static void write(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(bytes);
    }
    static QByteArray sample(const QString &name)
    {
        // The expected letters are the project's own copies under resources/doctos of
        // VESMAR_SOURCE_DIR.
        return contents(qEnvironmentVariable("VESMAR_SOURCE_DIR") + QStringLiteral("/resources/doctos/")
                        + name);
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(SampleLetters, AFirstInstallationGetsTheLettersAndTheirList)
{
    QString output;
    ASSERT_EQ(install(&output), 0) << output.toStdString();
    // The list is compared whole and in name order, so an extra file in the letters folder fails
    // as surely as a missing one.
    EXPECT_EQ(QDir(letters()).entryList(QDir::Files, QDir::Name),
              QStringList({QStringLiteral("Aniversario.odt"), QStringLiteral("Convite.docx"),
                           QStringLiteral("Transferencia.docx")}));
    for (const QString &name : QDir(letters()).entryList(QDir::Files)) {
        EXPECT_EQ(contents(QDir(letters()).filePath(name)), sample(name)) << name.toStdString();
        // Each copied letter must be readable by other users as well as by its owner.
        EXPECT_TRUE(QFileInfo(QDir(letters()).filePath(name)).permissions() & QFile::ReadOther)
            << name.toStdString();
    }
    EXPECT_EQ(contents(QDir(data()).filePath(QStringLiteral("Doctos.txt"))),
              sample(QStringLiteral("Doctos.txt")));
    EXPECT_TRUE(output.contains(QStringLiteral("Cartas de exemplo em:"))) << output.toStdString();
}

TEST_F(SampleLetters, AChurchsOwnLettersAndListAreKept)
{
    // Before the installation, the church already has its own Convite.docx and its own list. The
    // setup must keep both byte for byte and only add the letters that are missing.
    ASSERT_TRUE(QDir().mkpath(letters()));
    ASSERT_TRUE(QDir().mkpath(data()));
    write(QDir(letters()).filePath(QStringLiteral("Convite.docx")), "o convite da igreja");
    write(QDir(data()).filePath(QStringLiteral("Doctos.txt")), "Convite\r\nBatismo\r\n");

    ASSERT_EQ(install(), 0);
    EXPECT_EQ(contents(QDir(letters()).filePath(QStringLiteral("Convite.docx"))),
              QByteArray("o convite da igreja"));
    EXPECT_EQ(contents(QDir(data()).filePath(QStringLiteral("Doctos.txt"))),
              QByteArray("Convite\r\nBatismo\r\n"));
    EXPECT_EQ(contents(QDir(letters()).filePath(QStringLiteral("Transferencia.docx"))),
              sample(QStringLiteral("Transferencia.docx")))
        << "the missing ones are added";
}

TEST_F(SampleLetters, ALetterFolderThatCannotBeMadeIsReported)
{
    // A file where the folder of the letters should be.
    ASSERT_TRUE(QDir().mkpath(QDir(program()).filePath(QStringLiteral("DataBase"))));
    // A plain file at the letters' path means the folder cannot be made there.
    write(letters(), "não é uma pasta");

    QString output;
    EXPECT_NE(install(&output), 0) << "not reported as success";
    EXPECT_TRUE(output.contains(QStringLiteral("As cartas de exemplo não foram copiadas")))
        << output.toStdString();
    // Hidden files are listed too, so a temporary file left behind would show. Only the blocking
    // file and the new database may be there.
    EXPECT_EQ(QDir(QDir(program()).filePath(QStringLiteral("DataBase")))
                  .entryList(QDir::Files | QDir::Hidden, QDir::Name),
              QStringList({QStringLiteral("Doctos"), QStringLiteral("Vesmar.db")}))
        << "no half-written file left";
}
