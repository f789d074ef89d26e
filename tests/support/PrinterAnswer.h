#pragma once
// Answers the print dialog in a test, as the user would: the default printer
// with the page range and copies asked for, a PDF file, or Cancel. The
// real dialog stays what users get; this only stands in for it while alive.
//
// Like Qt's dialog, it offers only "Imprimir para arquivo (PDF)" when it sees
// no printer (no print server, or one without queues), proposing a file
// named after the document in the home folder.
#include "ReportPreview.h"
#include "ReportPrinting.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTimer>

#include <functional>

class PrinterAnswer : public report::PrinterChoice
{
public:
    bool accept = true;
    int fromPage = 0; // with toPage: a page range (1-based)
    int toPage = 0;
    int copies = 1;
    QString toFile; // "Imprimir para arquivo (PDF)" into this file
    std::function<void()> whileOpen; // what happens while the dialog is open

    int asked = 0;
    int pageCountShown = 0;

    bool choose(QPrinter &chosen, int pageCount, QWidget *) override
    {
        ++asked;
        pageCountShown = pageCount;
        if (fromPage > 0) {
            chosen.setPrintRange(QPrinter::PageRange);
            chosen.setFromTo(fromPage, toPage);
        }
        chosen.setCopyCount(copies);
        QString file = toFile;
        if (file.isEmpty() && QPrinterInfo::availablePrinterNames().isEmpty())
            file = QDir::home().filePath(chosen.docName() + QStringLiteral(".pdf"));
        if (!file.isEmpty()) {
            chosen.setOutputFormat(QPrinter::PdfFormat);
            chosen.setOutputFileName(file);
        }
        if (whileOpen)
            whileOpen();
        return accept;
    }

private:
    Replacement m_use{*this};
};

// Runs `action`; in the report preview it opens, "Imprimir" is pressed once
// (the dialog answered by the PrinterAnswer in force), then the preview is
// closed. False when no preview opened.
inline bool printFromPreview(const std::function<void()> &action)
{
    bool printed = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *preview = qobject_cast<report::ReportPreview *>(QApplication::activeModalWidget());
        if (!preview || printed)
            return;
        printed = true;
        if (QAction *print = preview->findChild<QAction *>(QStringLiteral("actImprimir")))
            print->trigger();
        preview->reject();
    });
    poll.start(5);
    action();
    return printed;
}
