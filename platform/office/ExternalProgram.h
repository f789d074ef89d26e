#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace office {

// How a helper program (xdg-open, soffice, lp, lpstat) ended.
struct ProgramRun
{
    bool started = false;
    bool finished = false; // false: killed after the time-out, or crashed
    int exitCode = -1;
    QByteArray output; // standard output
    QByteArray errors; // standard error, for the message shown to the user
};

// Runs `program` to its end (at most timeoutMs, then it is killed) with the
// C.UTF-8 locale (messages we can read, file names in UTF-8); blocks the
// calling thread.
ProgramRun runProgram(const QString &program, const QStringList &arguments, int timeoutMs);

// Why a run failed, for the end of a message to the user: what the program
// said on standard error, or how it ended.
QString detailOf(const ProgramRun &run);

} // namespace office
