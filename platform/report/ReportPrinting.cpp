/*
 * Prints a laid-out report. printReport first checks for a print server, then lets the current
 * PrinterChoice fill a high-resolution QPrinter; that choice is Qt's dialog unless it has been
 * replaced. printChosen then either writes the PDF to the file the dialog named, or draws the
 * pages into a temporary PDF and queues it with the office print options. ReportCancelled becomes
 * Cancelled. ReportError and OfficeError become a warning box and Failed. printStatus turns the
 * result into the status-line text.
 */
#include "ReportPrinting.h"

#include "OfficeError.h"
#include "PageRenderer.h"
#include "PrintQueue.h"
#include "ProgressWindow.h"

#include <QDir>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>

namespace report {

namespace {

class PrintDialogChoice : public PrinterChoice
{
public:
    bool choose(QPrinter &printer, int pageCount, QWidget *parent) override
    {
        QPrintDialog dialog(&printer, parent);
        // The dialog's page range is limited to 1 through pageCount.
        dialog.setMinMax(1, pageCount);
        return dialog.exec() == QDialog::Accepted;
    }
};

office::PrintOptions::Sides sidesOf(const QPrinter &printer)
{
    switch (printer.duplex()) {
    case QPrinter::DuplexLongSide:
        return office::PrintOptions::Sides::TwoSidedLongEdge;
    case QPrinter::DuplexShortSide:
        return office::PrintOptions::Sides::TwoSidedShortEdge;
    default:
        return office::PrintOptions::Sides::OneSided;
    }
}

// Prints on what the user chose in the dialog: into the PDF file chosen
// there, or through the CUPS server.
PrintResult printChosen(const ReportDocument &document, QPrinter &printer, const QString &title,
                        QWidget *parent)
{
    // With no range chosen, the default first 0 and last -1 go to exportPdf. The dialog counts
    // pages from 1, so pages 3 to 5 become first 2, last 4. A toPage of 0 leaves last at -1.
    int first = 0;
    int last = -1;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = printer.fromPage() - 1;
        last = printer.toPage() > 0 ? printer.toPage() - 1 : -1;
    }

    // Both exportPdf calls below report progress to this window; its Cancelar throws
    // ReportCancelled, which printReport catches.
    ProgressWindow progress(parent, title);
    ProgressObserver::Scope watching(progress);
    // "Imprimir para arquivo (PDF)" in the dialog.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        const QString file = printer.outputFileName();
        exportPdf(document, file, first, last);
        QMessageBox::information(parent, title,
                                 QStringLiteral("Nada foi enviado à impressora: o PDF foi salvo em %1")
                                     .arg(QDir::toNativeSeparators(file)));
        return {PrintOutcome::SavedToFile, file};
    }
    // Copies, collation and sides come from the dialog; sidesOf treats any duplex setting other
    // than long or short side as one-sided.
    office::PrintOptions options{printer.printerName(), title, printer.copyCount(), printer.collateCopies(),
                                 sidesOf(printer)};
    if (options.printer.isEmpty())
        options.printer = office::defaultPrinter();
    // Asked before the pages are drawn, which may take a while.
    office::checkPrinter(options.printer);

    // The temporary folder and the PDF in it are removed when `work` goes out of scope at the
    // return.
    QTemporaryDir work(QDir::tempPath() + QStringLiteral("/impressao-XXXXXX"));
    if (!work.isValid())
        throw ReportError(
            QStringLiteral("Não foi possível criar uma pasta temporária: %1").arg(work.errorString()));
    const QString pdf = work.filePath(QStringLiteral("impressao.pdf"));
    exportPdf(document, pdf, first, last);
    const office::QueuedJob job = office::queueForPrinting(pdf, options);
    // The hand-over may carry a notice, such as a paused printer, and only that is shown to the
    // user.
    if (!job.notice.isEmpty())
        QMessageBox::information(parent, title, job.notice);
    return {PrintOutcome::Queued, {}};
}

} // namespace

PrintResult printReport(const ReportDocument &document, QWidget *parent)
{
    // The same title names the printer document, the progress window, the boxes and the job.
    const QString title = document.name.isEmpty() ? QStringLiteral("Relatório") : document.name;
    try {
        // Without a server Qt's dialog offers nothing but a file in the home
        // folder, and its "Imprimir" would write that file instead.
        office::requirePrintServer();
        QPrinter printer(QPrinter::HighResolution);
        printer.setDocName(title);
        // A dialog closed without accepting returns Cancelled before any page is drawn.
        if (!PrinterChoice::current().choose(printer, document.pageCount(), parent))
            return {PrintOutcome::Cancelled, {}};
        return printChosen(document, printer, title, parent);
    } catch (const ReportCancelled &) {
        return {PrintOutcome::Cancelled, {}};
    } catch (const ReportError &error) {
        QMessageBox::warning(parent, title, error.message());
    } catch (const office::OfficeError &error) {
        QMessageBox::warning(parent, title, error.message());
    }
    // Reached only after one of the two warning boxes.
    return {PrintOutcome::Failed, {}};
}

QString printStatus(const PrintResult &result)
{
    switch (result.outcome) {
    case PrintOutcome::Queued:
        return QStringLiteral("Enviado para impressão.");
    case PrintOutcome::SavedToFile:
        return QStringLiteral("PDF salvo em %1; nada foi impresso.")
            .arg(QDir::toNativeSeparators(result.file));
    case PrintOutcome::Cancelled:
        return QStringLiteral("Impressão cancelada; nada foi impresso.");
    case PrintOutcome::Failed:
        break;
    }
    // Failed ends up here, and so does any outcome the switch does not return for.
    return QStringLiteral("Nada foi impresso.");
}

} // namespace report

namespace office {

// A function-local static built on first use, so the same dialog choice is returned on every call.
template<> report::PrinterChoice &Replaceable<report::PrinterChoice>::standard()
{
    static report::PrintDialogChoice dialog;
    return dialog;
}

} // namespace office
