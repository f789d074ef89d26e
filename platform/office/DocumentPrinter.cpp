#include "DocumentPrinter.h"

#include "ExternalProgram.h"
#include "OfficeError.h"
#include "PrintQueue.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

namespace office {

namespace {

// LibreOffice's first start with a new profile takes a while; a long letter
// on a slow machine more.
constexpr int ConversionTimeoutMs = 180'000;

// Converts `document` to PDF inside `workFolder` with the LibreOffice profile
// in `profileFolder` and returns the PDF's path.
QString convertToPdf(const QFileInfo &document, const QString &workFolder, const QString &profileFolder)
{
    const QString profile = QUrl::fromLocalFile(profileFolder).toString();
    const QString outFolder = workFolder + QStringLiteral("/pdf");
    const ProgramRun run =
        runProgram(QStringLiteral("soffice"),
                   {QStringLiteral("-env:UserInstallation=") + profile, QStringLiteral("--headless"),
                    QStringLiteral("--invisible"), QStringLiteral("--norestore"),
                    QStringLiteral("--nolockcheck"), QStringLiteral("--convert-to"), QStringLiteral("pdf"),
                    QStringLiteral("--outdir"), outFolder, document.absoluteFilePath()},
                   ConversionTimeoutMs);
    if (!run.started)
        throw OfficeError(
            QStringLiteral("O LibreOffice (soffice) não está instalado; não é possível imprimir."));

    // soffice exits 0 also when it could not load the document: the PDF decides.
    const QFileInfo pdf(QDir(outFolder).filePath(document.completeBaseName() + QStringLiteral(".pdf")));
    if (!run.finished || run.exitCode != 0 || !pdf.isFile() || pdf.size() == 0)
        throw OfficeError(QStringLiteral("O LibreOffice não conseguiu preparar %1 para impressão: %2")
                              .arg(document.fileName(), detailOf(run)));
    return pdf.absoluteFilePath();
}

} // namespace

template<> DocumentPrinter &Replaceable<DocumentPrinter>::standard()
{
    static LibreOfficePrinter libreOffice;
    return libreOffice;
}

QString LibreOfficePrinter::print(const QString &path)
{
    const QFileInfo document(path);
    if (!document.isFile())
        throw OfficeError(QStringLiteral("O arquivo %1 não foi encontrado.").arg(path));
    // Asked first: without a printer there is no point in starting LibreOffice.
    const QString printer = defaultPrinter();
    checkPrinter(printer);

    QTemporaryDir work(QDir::tempPath() + QStringLiteral("/impressao-XXXXXX"));
    if (!work.isValid())
        throw OfficeError(
            QStringLiteral("Não foi possível criar uma pasta temporária: %1").arg(work.errorString()));
    const QString pdf =
        convertToPdf(document, work.path(),
                     m_profileFolder.isEmpty() ? work.filePath(QStringLiteral("profile")) : m_profileFolder);

    return queueForPrinting(pdf, {printer, document.fileName()}).notice;
}

} // namespace office
