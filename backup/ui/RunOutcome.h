// What the status window says when a run ends: the status line, whether it is
// a warning, and the Portuguese reasons of the files that failed. Plain
// functions of the run's result, tested without the window.
#pragma once

#include "BackupJob.h"
#include "tessarnpro.h"

#include <QString>

#include <vector>

struct TRunOutcome
{
    QString status; // the status bar's line and the message box's first line
    QString details; // the result code's text, or the files that failed
    enum class Kind { Completed, CompletedWithErrors, Failed } kind = Kind::Completed;
};

// resultCode: the run's code; aborted: the user cancelled; encrypted: the
// archive was read with a password. A run that ended with warnings is not a
// plain "completada" either; one whose password nothing proved says so in
// its status line.
TRunOutcome DescribeRun(TOperation operation, int resultCode, bool aborted, bool encrypted,
                        const std::vector<TFailedFile> &failed,
                        const std::vector<TRunWarning> &warnings = {});

// The Portuguese text of a run's warning in the given operation.
QString WarningText(TRunWarning warning, TOperation operation);

// The Portuguese reason of one failed file ("sem permissão de escrita", ...).
QString FailureReasonText(const TFailedFile &failure);

// The Portuguese text of an engine result code.
QString PortugueseErrorText(int code);
