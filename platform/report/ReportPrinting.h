#pragma once
// Printing a laid-out report: the print dialog (where, which pages, how many
// copies), the pages drawn into a PDF (with progress and "Cancelar" when it
// takes long), and that PDF handed to the CUPS print server, whose answer the
// user sees. The window waits only for the dialog and the hand-over.
//
// Qt's own CUPS printing is not used: it queues the job when the painter
// ends and drops the server's answer, so a refused or lost job looked
// printed.
#include "ReportDocument.h"

#include "Replaceable.h"

#include <QString>

class QPrinter;
class QWidget;

namespace report {

// Asks the user where and how to print (Qt's print dialog). Tests answer in
// its place with PrinterChoice::Replacement.
class PrinterChoice : public office::Replaceable<PrinterChoice>
{
public:
    virtual ~PrinterChoice() = default;
    // Fills `printer` with the user's choices (destination, pages, copies);
    // false when the user cancelled.
    [[nodiscard]] virtual bool choose(QPrinter &printer, int pageCount, QWidget *parent) = 0;
};

enum class PrintOutcome {
    Queued, // the server took the job
    SavedToFile, // "Imprimir para arquivo" was chosen in the dialog: a PDF was written, nothing printed
    Cancelled, // by the user, in the dialog or while the pages were drawn
    Failed, // the user was told why; nothing reached a printer
};

struct PrintResult
{
    PrintOutcome outcome = PrintOutcome::Failed;
    QString file; // SavedToFile: the PDF written
};

// Asks whether the print server answers before the dialog is shown (without
// one the dialog would offer only a file), then prints. A box tells why
// nothing was printed, where the PDF chosen in the dialog was saved, or that
// a queued job waits on a paused printer.
PrintResult printReport(const ReportDocument &document, QWidget *parent);

// What a window's status line says after printReport; it never keeps
// "Enviado para impressão." once a later print did not reach a printer.
QString printStatus(const PrintResult &result);

} // namespace report

namespace office {
// Qt's print dialog, unless a test replaced it.
template<> report::PrinterChoice &Replaceable<report::PrinterChoice>::standard();
} // namespace office
