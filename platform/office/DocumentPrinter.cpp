#include "DocumentPrinter.h"

#include "ExternalProgram.h"
#include "OfficeError.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

namespace office {

namespace {

// LibreOffice's first start with a new profile takes a while; a long letter
// on a slow machine more.
constexpr int ConversionTimeoutMs = 180'000;
constexpr int PrintQueueTimeoutMs = 60'000;

QString detailOf(const ProgramRun &run)
{
    const QString errors = QString::fromUtf8(run.errors).trimmed();
    if (!run.finished)
        return QStringLiteral("o programa não terminou.");
    return errors.isEmpty() ? QStringLiteral("código de saída %1.").arg(run.exitCode) : errors;
}

// Converts `document` to PDF inside `workFolder` and returns the PDF's path.
QString convertToPdf(const QFileInfo &document, const QString &workFolder)
{
    const QString profile = QUrl::fromLocalFile(workFolder + QStringLiteral("/profile")).toString();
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

QString LibreOfficePrinter::defaultPrinter()
{
    const ProgramRun run = runProgram(QStringLiteral("lpstat"), {QStringLiteral("-d")}, PrintQueueTimeoutMs);
    if (!run.started)
        throw OfficeError(QStringLiteral(
            "O programa lpstat (pacote cups-client) não está instalado; não é possível imprimir."));
    if (!run.finished || run.exitCode != 0)
        throw OfficeError(QStringLiteral("Não foi possível consultar as impressoras: %1").arg(detailOf(run)));

    // "system default destination: NAME", or "no system default destination".
    const QString marker = QStringLiteral("system default destination:");
    const QString output = QString::fromUtf8(run.output);
    const qsizetype at = output.indexOf(marker);
    QString name = at < 0 ? QString() : output.mid(at + marker.size()).section(u'\n', 0, 0).trimmed();
    if (name.isEmpty())
        throw OfficeError(QStringLiteral("Nenhuma impressora padrão está configurada neste computador. "
                                         "Escolha uma impressora padrão nas configurações do sistema."));
    return name;
}

void LibreOfficePrinter::print(const QString &path)
{
    const QFileInfo document(path);
    if (!document.isFile())
        throw OfficeError(QStringLiteral("O arquivo %1 não foi encontrado.").arg(path));
    // Asked first: without a printer there is no point in starting LibreOffice.
    const QString printer = defaultPrinter();

    QTemporaryDir work(QDir::tempPath() + QStringLiteral("/impressao-XXXXXX"));
    if (!work.isValid())
        throw OfficeError(
            QStringLiteral("Não foi possível criar uma pasta temporária: %1").arg(work.errorString()));
    const QString pdf = convertToPdf(document, work.path());

    const ProgramRun run = runProgram(
        QStringLiteral("lp"),
        {QStringLiteral("-d"), printer, QStringLiteral("-t"), document.fileName(), QStringLiteral("--"), pdf},
        PrintQueueTimeoutMs);
    if (!run.started)
        throw OfficeError(QStringLiteral(
            "O programa lp (pacote cups-client) não está instalado; não é possível imprimir."));
    if (!run.finished || run.exitCode != 0)
        throw OfficeError(
            QStringLiteral("A impressora %1 não aceitou o documento: %2").arg(printer, detailOf(run)));
}

} // namespace office
