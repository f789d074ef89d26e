#pragma once
// Draws laid-out pages: the one painter behind the preview, the PDF file and
// the printer, so all three show the same thing.
#include "RepeatedText.h"
#include "ReportDocument.h"

#include <QCache>
#include <QFont>
#include <QImage>

#include <vector>

class QPainter;

namespace report {

class PageRenderer
{
public:
    explicit PageRenderer(const ReportDocument &document);

    // Draws one page with the paper's top-left corner at the painter's
    // origin, at pxPerMm device pixels per millimetre. `highlight` (page mm)
    // is marked, for search results.
    void paint(QPainter &painter, int pageIndex, double pxPerMm, const QRectF &highlight = {});
    // The page on white paper, as a picture of the given scale.
    QImage render(int pageIndex, double pxPerMm);

    const ReportDocument &document() const { return m_document; }

private:
    void drawText(QPainter &painter, const DrawItem &item, const QRectF &rect, int pageIndex, double scale);
    void drawRichText(QPainter &painter, const DrawItem &item, const QRectF &rect, double scale);
    void drawImage(QPainter &painter, const DrawItem &item, const QRectF &rect);
    QImage pictureOf(const DrawItem &item);
    // Sets the item's font on the painter, unless it is the one set last.
    void useFont(QPainter &painter, const FontSpec &spec, double scale);

    const ReportDocument &m_document;
    // The fonts a document uses, made once: a QFont built per text would find
    // its font files and metrics again for every value of every row.
    struct MadeFont
    {
        FontSpec spec;
        double scale;
        QFont font;
    };
    std::vector<MadeFont> m_fonts;
    qsizetype m_painterFont = -1; // index in m_fonts of the painter's font while a page is painted
    RepeatedText m_texts; // keyed by the index in m_fonts
    // Pictures read from files, by path: a logo repeated on every page is
    // read once; the cost bound keeps memory flat however many pages print.
    QCache<QString, QImage> m_pictures{64 * 1024}; // in KiB
};

// The font that stands in for a family named in a layout (Arial, Times New
// Roman...), at a point size for a painter that is `scale` times real size.
QFont fontFor(const FontSpec &spec, double scale);

// Writes the pages from firstPage to lastPage (0-based; -1: to the end) into
// a PDF file. The file appears only when complete. Throws ReportError with
// the reason, ReportCancelled when the progress observer stopped it.
void exportPdf(const ReportDocument &document, const QString &path, int firstPage = 0, int lastPage = -1);

} // namespace report
