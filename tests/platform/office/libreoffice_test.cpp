// Merged letters opened by a real LibreOffice: converted to text to see what
// a reader sees, and printed through a real print server.
#include "CupsServer.h"
#include "OfficeFixtures.h"

#include "DocumentPrinter.h"
#include "OfficeError.h"
#include "TemplateMerge.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

using namespace officetest;

namespace {

const office::FieldValues Member{
    {QStringLiteral("wNOME_MEMBRO"), QStringLiteral("Ana  Maria D'Ávila & <Filhos>")},
    {QStringLiteral("wCPF"), QStringLiteral("123.456.789-09")},
    {QStringLiteral("wCONGREGACAO"), QStringLiteral("Sede")},
};

const QByteArray WordBody =
    "<w:p><w:r><w:t xml:space=\"preserve\">Prezada </w:t></w:r><w:r><w:t>wNOME</w:t></w:r>"
    "<w:proofErr w:type=\"spellStart\"/><w:r><w:rPr><w:b/></w:rPr><w:t>_MEMBRO</w:t></w:r>"
    "<w:proofErr w:type=\"spellEnd\"/><w:r><w:t>,</w:t></w:r></w:p>"
    "<w:p><w:r><w:t>CPF wCPF.</w:t></w:r></w:p>";
const QByteArray OdfBody =
    "<text:p>Prezada <text:span>wNOME</text:span>_MEMBRO,</text:p><text:p>CPF wCPF.</text:p>";
const QString ExpectedText = QStringLiteral("Prezada Ana  Maria D'Ávila & <Filhos>,\nCPF 123.456.789-09.");

class LibreOffice : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Missing LibreOffice is a failure, not a skip: these tests are the only check against it.
        ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
            << "soffice not found: install libreoffice-writer-nogui (scripts/deps)";
    }

    // One LibreOffice profile for every test of the program (they run in one
    // process, see CMakeLists.txt), in the process's own home: LibreOffice
    // starts faster with a profile it made before.
    static QString keptProfile() { return QDir::home().filePath(QStringLiteral("libreoffice-profile")); }

    // The documents as plain text, by one LibreOffice run with the kept
    // profile (their names must differ in more than the suffix).
    QStringList asText(const QStringList &documents)
    {
        const QString outFolder = folder.filePath(QStringLiteral("txt"));
        QByteArray output;
        const int exitCode = run(
            QStringLiteral("soffice"),
            QStringList{
                QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(keptProfile()).toString(),
                QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--convert-to"),
                QStringLiteral("txt:Text (encoded):UTF8"), QStringLiteral("--outdir"), outFolder}
                + documents,
            &output, 240'000);
        EXPECT_EQ(exitCode, 0) << output.constData();
        QStringList texts;
        for (const QString &document : documents) {
            QString text = QString::fromUtf8(readFile(
                QDir(outFolder).filePath(QFileInfo(document).completeBaseName() + QStringLiteral(".txt"))));
            texts << text.remove(QChar(0xFEFF)).remove(u'\r').trimmed();
        }
        return texts;
    }

    QTemporaryDir folder;
};

TEST_F(LibreOffice, ReadsTheMergedWordAndOpenDocumentLetters)
{
    writeZip(folder.filePath(QStringLiteral("Carta.docx")), wordPackage(WordBody, "<w:p/>"));
    writeZip(folder.filePath(QStringLiteral("Carta.odt")), odfPackage(OdfBody, "<text:p/>"));
    QStringList merged;
    for (const QString &suffix : {QStringLiteral("docx"), QStringLiteral("odt")}) {
        merged << folder.filePath(QStringLiteral("Carta_Ultimo_Salvo_%1.%1").arg(suffix));
        office::fillTemplate(folder.filePath(QStringLiteral("Carta.") + suffix), merged.last(), Member);
    }
    const QStringList texts = asText(merged);
    for (qsizetype i = 0; i < merged.size(); ++i)
        EXPECT_EQ(texts[i], ExpectedText) << qPrintable(merged[i]);
}

// Letters printed through a private CUPS server (CupsServer.h): the PDF the
// printer receives is read back with pdftotext.
class Printing : public LibreOffice
{
protected:
    void SetUp() override
    {
        writeZip(folder.filePath(QStringLiteral("Carta.odt")), odfPackage(OdfBody, "<text:p/>"));
        office::fillTemplate(folder.filePath(QStringLiteral("Carta.odt")), letter(), Member);
    }

    QString letter() const { return folder.filePath(QStringLiteral("Carta_Ultimo_Salvo.odt")); }

    static QString printFailure(const QString &document)
    {
        try {
            office::LibreOfficePrinter(keptProfile()).print(document);
        } catch (const office::OfficeError &error) {
            return error.message();
        }
        return QStringLiteral("(printed)");
    }
};

TEST_F(Printing, LetterReachesTheDefaultPrinterAsPdf)
{
    CupsServer server;
    ASSERT_EQ(server.problem(), QString());
    const QString temporary = folder.filePath(QStringLiteral("tmp"));
    QDir().mkpath(temporary);
    const QByteArray savedTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temporary));
    // The program's own printer: a throw-away profile.
    EXPECT_EQ(office::LibreOfficePrinter().print(letter()), QString()) << "nothing to tell";
    if (savedTemp.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", savedTemp);

    const QString text = server.printedText();
    EXPECT_TRUE(text.contains(QStringLiteral("Prezada Ana Maria D'Ávila & <Filhos>"))
                || text.contains(QStringLiteral("Prezada Ana  Maria D'Ávila & <Filhos>")))
        << text.toStdString();
    const QStringList jobs = server.jobs(QStringLiteral("completed"));
    ASSERT_EQ(jobs.size(), 1);
    // The PDF and the private LibreOffice profile are gone once it is queued.
    EXPECT_EQ(filesIn(temporary), QStringList());
    EXPECT_TRUE(QDir(temporary).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(Printing, PausedPrinterKeepsTheLetterAndSaysSo)
{
    CupsServer server;
    ASSERT_EQ(server.problem(), QString());
    ASSERT_TRUE(server.pauseQueue());
    EXPECT_EQ(
        office::LibreOfficePrinter(keptProfile()).print(letter()),
        QStringLiteral("A impressora Vesmar_Teste está pausada: o documento ficou na fila de impressão e "
                       "será impresso quando ela for retomada."));
    EXPECT_EQ(server.jobs(QStringLiteral("not-completed")).size(), 1);
}

TEST_F(Printing, EveryFailingStepIsReported)
{
    const QString damaged = folder.filePath(QStringLiteral("Danificada.odt"));
    // Cut short, as by a full disk; LibreOffice would print plain text as such.
    const QByteArray whole = readFile(letter());
    writeFile(damaged, whole.left(whole.size() / 2));

    {
        CupsServer noPrinter(CupsServer::Printers::None);
        ASSERT_EQ(noPrinter.problem(), QString());
        EXPECT_TRUE(printFailure(letter()).startsWith(
            QStringLiteral("Nenhuma impressora padrão está configurada neste computador.")))
            << printFailure(letter()).toStdString();
    }

    CupsServer server;
    ASSERT_EQ(server.problem(), QString());
    // LibreOffice exits 0 for a file it cannot read: the missing PDF gives it away.
    EXPECT_TRUE(printFailure(damaged).startsWith(
        QStringLiteral("O LibreOffice não conseguiu preparar Danificada.odt")))
        << printFailure(damaged).toStdString();
    EXPECT_TRUE(printFailure(folder.filePath(QStringLiteral("Sumiu.odt")))
                    .contains(QStringLiteral("não foi encontrado")));

    ASSERT_TRUE(server.rejectJobs());
    EXPECT_EQ(
        printFailure(letter()),
        QStringLiteral("A impressora Vesmar_Teste não está aceitando trabalhos; nada foi impresso. Peça a "
                       "quem cuida das impressoras que a reative e tente de novo."));

    server.stop();
    EXPECT_TRUE(printFailure(letter()).startsWith(
        QStringLiteral("O serviço de impressão (CUPS) não está respondendo; nada foi impresso.")))
        << printFailure(letter()).toStdString();
}

} // namespace
