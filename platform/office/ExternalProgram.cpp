/*
 * Runs a helper program to its end under a time limit and records how it ended in a ProgramRun;
 * detailOf turns a failed run into the end of a user message.
 */
#include "ExternalProgram.h"

#include <QProcess>
#include <QProcessEnvironment>

namespace office {

ProgramRun runProgram(const QString &program, const QStringList &arguments, int timeoutMs)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    process.setProcessEnvironment(environment);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, arguments);

    ProgramRun run;
    // Start and finish each get the full timeoutMs, so one call can wait about twice that, plus
    // five seconds after a kill.
    run.started = process.waitForStarted(timeoutMs);
    if (!run.started)
        return run;
    // On time-out, finished stays false and exitCode stays -1.
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(5000);
    } else {
        run.finished = process.exitStatus() == QProcess::NormalExit;
        run.exitCode = process.exitCode();
    }
    run.output = process.readAllStandardOutput();
    run.errors = process.readAllStandardError();
    return run;
}

QString detailOf(const ProgramRun &run)
{
    const QString errors = QString::fromUtf8(run.errors).trimmed();
    // A run that did not finish reports only that, even if it wrote to standard error.
    if (!run.finished)
        return QStringLiteral("o programa não terminou.");
    return errors.isEmpty() ? QStringLiteral("código de saída %1.").arg(run.exitCode) : errors;
}

} // namespace office
