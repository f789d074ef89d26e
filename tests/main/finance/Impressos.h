#pragma once
// What the finance windows print, as the tests read it: the document a
// preview showed, the texts of a document as laid out, and the text of a
// report's PDF.

#include <PageRenderer.h>
#include <ReportPreview.h>

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

// Runs `action`; the report preview it opens is closed and its document
// given back (no pages when none opened).
inline report::ReportDocument documentoMostrado(const std::function<void()> &action)
{
    report::ReportDocument shown;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto *preview = qobject_cast<report::ReportPreview *>(QApplication::activeModalWidget())) {
            shown = preview->document();
            preview->reject();
        }
    });
    poll.start(5);
    action();
    return shown;
}

// The texts a document draws, page after page, joined by "|".
inline QString textoDe(const report::ReportDocument &doc)
{
    QStringList textos;
    for (int p = 0; p < doc.pageCount(); ++p)
        for (const report::DrawItem &item : doc.pages.at(p).items)
            textos.append(doc.textOf(item, p));
    return textos.join(QLatin1Char('|'));
}

// The text of the report's PDF (written into `folder`) as pdftotext lays it
// out, every run of blanks made one blank; with `lines` false, line breaks
// count as blanks too.
inline QString textoDoPdf(const report::ReportDocument &doc, const QDir &folder, bool lines = true)
{
    const QString pdf = folder.filePath(QStringLiteral("impresso.pdf"));
    report::exportPdf(doc, pdf);
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(pdftotext.waitForFinished(30000));
    QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
    text.replace(QRegularExpression(lines ? QStringLiteral("[ \\t]+") : QStringLiteral("\\s+")),
                 QStringLiteral(" "));
    return text;
}
