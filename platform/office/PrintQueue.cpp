#include "PrintQueue.h"

#include "ExternalProgram.h"
#include "OfficeError.h"

#include <QRegularExpression>

namespace office {

namespace {

// The server is on this machine or the office network; a minute is already
// far more than a healthy one needs to take a job.
constexpr int PrintQueueTimeoutMs = 60'000;

ProgramRun cupsTool(const QString &program, const QStringList &arguments)
{
    ProgramRun run = runProgram(program, arguments, PrintQueueTimeoutMs);
    if (!run.started)
        throw OfficeError(QStringLiteral("O programa %1 (pacote cups-client) não está instalado; "
                                         "não é possível imprimir.")
                              .arg(program));
    return run;
}

} // namespace

// libcups answers "no default destination" or "no such printer" also when it
// could not reach the server at all, so that is asked first, on its own.
void requirePrintServer()
{
    const ProgramRun run = cupsTool(QStringLiteral("lpstat"), {QStringLiteral("-r")});
    if (!run.finished || QString::fromUtf8(run.output).trimmed() != QLatin1String("scheduler is running"))
        throw OfficeError(QStringLiteral("O serviço de impressão (CUPS) não está respondendo; nada foi "
                                         "impresso. Verifique se ele está em execução neste computador "
                                         "(ou no servidor de impressão da rede) e tente de novo."));
}

QString defaultPrinter()
{
    requirePrintServer();
    const ProgramRun run = cupsTool(QStringLiteral("lpstat"), {QStringLiteral("-d")});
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

bool checkPrinter(const QString &printer)
{
    requirePrintServer();
    const ProgramRun run =
        cupsTool(QStringLiteral("lpstat"), {QStringLiteral("-p"), printer, QStringLiteral("-a"), printer});
    if (!run.finished || run.exitCode != 0)
        throw OfficeError(
            QStringLiteral("A impressora %1 não existe no serviço de impressão; nada foi impresso.")
                .arg(printer));
    // "printer P is idle.  enabled since ..." or "printer P disabled since ...",
    // then "P accepting requests since ..." or "P not accepting requests since ...".
    const QString output = QString::fromUtf8(run.output);
    if (output.contains(QStringLiteral("not accepting requests")))
        throw OfficeError(QStringLiteral("A impressora %1 não está aceitando trabalhos; nada foi impresso. "
                                         "Peça a quem cuida das impressoras que a reative e tente de novo.")
                              .arg(printer));
    return !output.contains(
        QRegularExpression(QStringLiteral("^printer \\S+ disabled"), QRegularExpression::MultilineOption));
}

QueuedJob queueForPrinting(const QString &pdf, const PrintOptions &options)
{
    QStringList arguments{QStringLiteral("-d"), options.printer, QStringLiteral("-t"), options.title};
    if (options.copies > 1)
        arguments << QStringLiteral("-n") << QString::number(options.copies) << QStringLiteral("-o")
                  << (options.collate ? QStringLiteral("collate=true") : QStringLiteral("collate=false"));
    if (options.sides != PrintOptions::Sides::OneSided)
        arguments << QStringLiteral("-o")
                  << (options.sides == PrintOptions::Sides::TwoSidedLongEdge
                          ? QStringLiteral("sides=two-sided-long-edge")
                          : QStringLiteral("sides=two-sided-short-edge"));
    arguments << QStringLiteral("--") << pdf;

    const ProgramRun run = cupsTool(QStringLiteral("lp"), arguments);
    if (!run.finished || run.exitCode != 0) {
        // Say why in the user's words when the server tells: gone, no such
        // printer, not taking jobs.
        checkPrinter(options.printer);
        throw OfficeError(QStringLiteral("A impressora %1 não aceitou o documento: %2")
                              .arg(options.printer, detailOf(run)));
    }
    // "request id is NAME-12 (1 file(s))"
    QueuedJob job;
    job.id = QString::fromUtf8(run.output).section(QStringLiteral("request id is "), 1).section(u' ', 0, 0);
    bool printing = true;
    try {
        printing = checkPrinter(options.printer);
    } catch (const OfficeError &) {
        // Queued all the same: what happens to the server now is not this job's failure.
    }
    if (!printing)
        job.notice = QStringLiteral("A impressora %1 está pausada: o documento ficou na fila de impressão "
                                    "e será impresso quando ela for retomada.")
                         .arg(options.printer);
    return job;
}

} // namespace office
