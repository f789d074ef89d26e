// Merged letters opened by a real LibreOffice: converted to text to see what
// a reader sees, and printed through a stand-in `lp` that keeps the PDF.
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

    // The document as plain text, by LibreOffice with a profile of this run's own.
    QString asText(const QString &document)
    {
        const QString outFolder = folder.filePath(QStringLiteral("txt"));
        QByteArray output;
        const int exitCode =
            run(QStringLiteral("soffice"),
                {QStringLiteral("-env:UserInstallation=")
                     + QUrl::fromLocalFile(folder.filePath(QStringLiteral("profile"))).toString(),
                 QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--convert-to"),
                 QStringLiteral("txt:Text (encoded):UTF8"), QStringLiteral("--outdir"), outFolder, document},
                &output, 240'000);
        EXPECT_EQ(exitCode, 0) << output.constData();
        QString text = QString::fromUtf8(readFile(
            QDir(outFolder).filePath(QFileInfo(document).completeBaseName() + QStringLiteral(".txt"))));
        return text.remove(QChar(0xFEFF)).remove(u'\r').trimmed();
    }

    QTemporaryDir folder;
};

TEST_F(LibreOffice, ReadsTheMergedWordAndOpenDocumentLetters)
{
    writeZip(folder.filePath(QStringLiteral("Carta.docx")), wordPackage(WordBody, "<w:p/>"));
    writeZip(folder.filePath(QStringLiteral("Carta.odt")), odfPackage(OdfBody, "<text:p/>"));
    for (const QString &suffix : {QStringLiteral("docx"), QStringLiteral("odt")}) {
        SCOPED_TRACE(suffix.toStdString());
        const QString merged = folder.filePath(QStringLiteral("Carta_Ultimo_Salvo.") + suffix);
        office::fillTemplate(folder.filePath(QStringLiteral("Carta.") + suffix), merged, Member);
        EXPECT_EQ(asText(merged), ExpectedText);
    }
}

// `lp` and `lpstat` are replaced by scripts: no printer is needed, and the
// PDF handed to `lp` is kept for pdftotext.
class Printing : public LibreOffice
{
protected:
    void SetUp() override
    {
        bin = folder.filePath(QStringLiteral("bin"));
        QDir().mkpath(bin);
        savedPath = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(bin) + ':' + savedPath);
        qputenv("VESMAR_TEST_PRINTED", QFile::encodeName(folder.filePath(QStringLiteral("printed"))));
        setLpstat("echo 'system default destination: Secretaria'");
        setLp("cp \"$6\" \"$VESMAR_TEST_PRINTED.pdf\"; echo \"$@\" > \"$VESMAR_TEST_PRINTED.args\"; "
              "echo 'request id is Secretaria-7 (1 file(s))'");
        writeZip(folder.filePath(QStringLiteral("Carta.odt")), odfPackage(OdfBody, "<text:p/>"));
        office::fillTemplate(folder.filePath(QStringLiteral("Carta.odt")),
                             folder.filePath(QStringLiteral("Carta_Ultimo_Salvo.odt")), Member);
    }

    void TearDown() override { qputenv("PATH", savedPath); }

    void script(const QString &name, const QByteArray &body)
    {
        const QString path = QDir(bin).filePath(name);
        writeFile(path, "#!/bin/sh\n" + body + "\n");
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    void setLpstat(const QByteArray &body) { script(QStringLiteral("lpstat"), body); }
    void setLp(const QByteArray &body) { script(QStringLiteral("lp"), body); }

    QString printFailure(const QString &document)
    {
        try {
            office::LibreOfficePrinter().print(document);
        } catch (const office::OfficeError &error) {
            return error.message();
        }
        return QStringLiteral("(printed)");
    }

    QString bin;
    QByteArray savedPath;
};

TEST_F(Printing, LetterReachesTheDefaultPrinterAsPdf)
{
    office::LibreOfficePrinter().print(folder.filePath(QStringLiteral("Carta_Ultimo_Salvo.odt")));

    const QString pdf = folder.filePath(QStringLiteral("printed.pdf"));
    const QString args =
        QString::fromUtf8(readFile(folder.filePath(QStringLiteral("printed.args")))).trimmed();
    EXPECT_TRUE(args.startsWith(QStringLiteral("-d Secretaria -t Carta_Ultimo_Salvo.odt -- ")))
        << args.toStdString();
    EXPECT_TRUE(args.endsWith(QStringLiteral("/pdf/Carta_Ultimo_Salvo.pdf"))) << args.toStdString();
    // The PDF and the private LibreOffice profile are gone once the job is queued.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(args.section(u' ', -1)).path() + QStringLiteral("/..")));
    QByteArray text;
    ASSERT_EQ(run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}, &text), 0);
    EXPECT_TRUE(QString::fromUtf8(text).contains(QStringLiteral("Prezada Ana Maria D'Ávila & <Filhos>"))
                || QString::fromUtf8(text).contains(QStringLiteral("Prezada Ana  Maria D'Ávila & <Filhos>")))
        << text.constData();
}

TEST_F(Printing, EveryFailingStepIsReported)
{
    const QString letter = folder.filePath(QStringLiteral("Carta_Ultimo_Salvo.odt"));
    const QString damaged = folder.filePath(QStringLiteral("Danificada.odt"));
    // Cut short, as by a full disk; LibreOffice would print plain text as such.
    const QByteArray whole = readFile(letter);
    writeFile(damaged, whole.left(whole.size() / 2));

    setLpstat("echo 'no system default destination'");
    EXPECT_TRUE(
        printFailure(letter).startsWith(QStringLiteral("Nenhuma impressora padrão está configurada")));

    setLpstat("echo 'lpstat: Unable to connect to server' >&2; exit 1");
    EXPECT_TRUE(printFailure(letter).contains(QStringLiteral("Unable to connect to server")));

    setLpstat("echo 'system default destination: Secretaria'");
    setLp("echo 'lp: Error - The printer or class is not shared.' >&2; exit 1");
    EXPECT_EQ(printFailure(letter),
              QStringLiteral("A impressora Secretaria não aceitou o documento: lp: Error - The printer or "
                             "class is not shared."));

    // LibreOffice exits 0 for a file it cannot read: the missing PDF gives it away.
    EXPECT_TRUE(printFailure(damaged).startsWith(
        QStringLiteral("O LibreOffice não conseguiu preparar Danificada.odt")))
        << printFailure(damaged).toStdString();
    EXPECT_TRUE(printFailure(folder.filePath(QStringLiteral("Sumiu.odt")))
                    .contains(QStringLiteral("não foi encontrado")));
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("printed.pdf"))));
}

} // namespace
