#pragma once
// Handing a finished PDF to the CUPS print server, with the cups-client
// programs (`lp`, `lpstat`) and the server they find (CUPS_SERVER, the
// user's lpoptions, the machine's client.conf), as every program of the
// desktop does. What the server says is turned into Portuguese for the user:
// each failure is an OfficeError, thrown before anything reached a printer.
//
//     office::requirePrintServer();                          // before a print dialog
//     const QString printer = office::defaultPrinter();      // or the dialog's choice
//     office::checkPrinter(printer);                          // before a long rendering
//     const office::QueuedJob job = office::queueForPrinting(pdf, {printer, title});
//     if (!job.notice.isEmpty()) ...                          // queued, but it waits
#include <QString>

namespace office {

struct PrintOptions
{
    QString printer; // a CUPS destination
    QString title; // the job's name in the queue
    int copies = 1;
    bool collate = true;
    enum class Sides { OneSided, TwoSidedLongEdge, TwoSidedShortEdge } sides = Sides::OneSided;
};

struct QueuedJob
{
    QString id; // as the server names it: "Secretaria-12"
    // Not empty when the job is queued but will not print yet (the printer
    // is paused): what to tell the user.
    QString notice;
};

// Throws OfficeError unless the print server answers. Asked before a print
// dialog: without a server the dialog offers only a file, so pressing its
// "Imprimir" would print nothing.
void requirePrintServer();

// The CUPS default destination. Throws OfficeError when there is none or
// the print server does not answer.
QString defaultPrinter();

// Throws OfficeError unless the server answers and `printer` exists and
// takes jobs. Returns false when it takes them but is paused.
bool checkPrinter(const QString &printer);

// Queues the PDF at `pdf` (which may be removed once this returns).
// Throws OfficeError when the server did not take it.
QueuedJob queueForPrinting(const QString &pdf, const PrintOptions &options);

} // namespace office
