/*
 * Draws a ReportDocument's page items through any QPainter and writes page ranges to PDF. paint()
 * converts each item's millimetre rectangle to device pixels and dispatches on its kind. Before
 * text is drawn, useFont picks a font from m_fonts, which holds one font per spec and scale, and
 * records it as the painter's current font; m_texts then draws the text, keyed by that font's
 * index. Pictures named by path go into a cost-bounded cache. exportPdf clamps the page range and
 * drives paintAll, which starts a new page between pages and reports progress after each one.
 */
#include "PageRenderer.h"
#include "ReportError.h"
#include "ReportProgress.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QFont>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextDocument>

#include <algorithm>
#include <functional>

namespace report {
namespace {

QRectF toDevice(const QRectF &mm, double pxPerMm)
{
    return QRectF(mm.left() * pxPerMm, mm.top() * pxPerMm, mm.width() * pxPerMm, mm.height() * pxPerMm);
}

Qt::Alignment alignmentOf(const DrawItem &item)
{
    Qt::Alignment a;
    switch (item.hAlign) {
    case HAlign::Left:
        a |= Qt::AlignLeft;
        break;
    case HAlign::Center:
        a |= Qt::AlignHCenter;
        break;
    case HAlign::Right:
        a |= Qt::AlignRight;
        break;
    }
    switch (item.vAlign) {
    case VAlign::Top:
        a |= Qt::AlignTop;
        break;
    case VAlign::Center:
        a |= Qt::AlignVCenter;
        break;
    case VAlign::Bottom:
        a |= Qt::AlignBottom;
        break;
    }
    return a;
}

QPen penOf(const DrawItem &item, double pxPerMm)
{
    if (item.penColor.alpha() == 0)
        return Qt::NoPen;
    // Pens are at least one device pixel wide: 0.1 mm at 2 px/mm would be 0.2 and is drawn as 1.
    QPen pen(item.penColor, std::max(item.penWidth * pxPerMm, 1.0));
    switch (item.lineStyle) {
    case LineStyle::Solid:
        pen.setStyle(Qt::SolidLine);
        break;
    case LineStyle::Dotted:
        pen.setStyle(Qt::DotLine);
        break;
    }
    return pen;
}

// Scale between the painter's device and real size for fonts: 1 when the
// device draws at its own resolution (PDF, printer), the zoom on screen.
double fontScale(const QPainter &painter, double pxPerMm)
{
    // Example: a 96 dpi preview at 7.56 px/mm gives 7.56 x 25.4 / 96 = 2, so fonts are built at
    // twice their point size.
    return pxPerMm * 25.4 / painter.device()->logicalDpiY();
}

// Paper without margins: the layout has placed everything from the corner.
QPageLayout pageLayoutOf(const PageSetup &page)
{
    const QPageSize paper(QSizeF(page.paperWidth, page.paperHeight), QPageSize::Millimeter);
    return QPageLayout(
        paper, page.orientation == Orientation::Portrait ? QPageLayout::Portrait : QPageLayout::Landscape,
        QMarginsF());
}

void paintAll(const ReportDocument &document, QPaintDevice &device, double pxPerMm, int from, int to,
              const std::function<bool()> &newPage)
{
    PageRenderer renderer(document);
    QPainter painter;
    if (!painter.begin(&device))
        throw ReportError(QStringLiteral("Não foi possível iniciar a impressão do relatório."));
    // Every page after the first asks for a new page before drawing. Progress counts pages within
    // the range from 1: pages 4 to 6 report 1, 2 and 3 of 3.
    for (int p = from; p <= to; ++p) {
        if (p > from && !newPage())
            throw ReportError(QStringLiteral("Não foi possível iniciar uma nova página do relatório."));
        renderer.paint(painter, p, pxPerMm);
        reportProgress(ProgressObserver::Stage::Drawing, p - from + 1, to - from + 1);
    }
    if (!painter.end())
        throw ReportError(QStringLiteral("Não foi possível concluir a impressão do relatório."));
}

} // namespace

QFont fontFor(const FontSpec &spec, double scale)
{
    static const QHash<QString, QString> standIns{
        {QStringLiteral("arial"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("times new roman"), QStringLiteral("Liberation Serif")},
        {QStringLiteral("courier new"), QStringLiteral("Liberation Mono")},
        {QStringLiteral("tahoma"), QStringLiteral("DejaVu Sans")},
        {QStringLiteral("verdana"), QStringLiteral("DejaVu Sans")},
    };
    // Family names are looked up in lower case; a family not in the table is used as named.
    QFont font(standIns.value(spec.family.toLower(), spec.family));
    // The size stays positive however small the zoom.
    font.setPointSizeF(std::max(spec.pointSize * scale, 0.1));
    font.setBold(spec.bold);
    font.setItalic(spec.italic);
    font.setUnderline(spec.underline);
    // Layout positions are in millimetres; hinting would move glyphs off them.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

PageRenderer::PageRenderer(const ReportDocument &document)
    : m_document(document)
{ }

void PageRenderer::paint(QPainter &painter, int pageIndex, double pxPerMm, const QRectF &highlight)
{
    if (pageIndex < 0 || pageIndex >= m_document.pageCount())
        return;
    const double scale = fontScale(painter, pxPerMm);
    painter.save();
    // The painter's font is unknown at the start of a page, since this may be a different painter,
    // so useFont must set it again for the first text.
    m_painterFont = -1;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const DrawItem &item : m_document.pages.at(pageIndex).items) {
        const QRectF rect = toDevice(item.rect, pxPerMm);
        switch (item.kind) {
        case DrawItem::Kind::Text:
            drawText(painter, item, rect, pageIndex, scale);
            break;
        case DrawItem::Kind::RichText:
            drawRichText(painter, item, rect, scale);
            break;
        case DrawItem::Kind::Line:
            painter.setPen(penOf(item, pxPerMm));
            // A line runs from the rectangle's top-left corner to its bottom-right corner, so a
            // rectangle of zero height draws a horizontal line.
            painter.drawLine(rect.topLeft(), rect.bottomRight());
            break;
        case DrawItem::Kind::Rect: {
            painter.setPen(penOf(item, pxPerMm));
            painter.setBrush(item.fillColor.alpha() ? QBrush(item.fillColor) : QBrush(Qt::NoBrush));
            if (item.shape == ShapeKind::RoundedRectangle) {
                // The 2 mm radius is capped at half a side: a box 3 mm tall at 4 px/mm gets min(8,
                // w/2, 6) = 6 px.
                const double radius = std::min({2.0 * pxPerMm, rect.width() / 2, rect.height() / 2});
                painter.drawRoundedRect(rect, radius, radius);
            } else {
                painter.drawRect(rect);
            }
            break;
        }
        case DrawItem::Kind::Image:
            drawImage(painter, item, rect);
            break;
        }
    }
    // The highlight is drawn translucent after every item, so the text it marks stays readable
    // underneath.
    if (!highlight.isNull()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 200, 0, 110));
        painter.drawRect(toDevice(highlight, pxPerMm));
    }
    painter.restore();
}

void PageRenderer::drawText(QPainter &painter, const DrawItem &item, const QRectF &rect, int pageIndex,
                            double scale)
{
    // useFont must run first, because m_painterFont is the key into m_texts and is valid only once
    // the font is set.
    useFont(painter, item.font, scale);
    painter.setPen(item.color);
    int flags = int(alignmentOf(item));
    if (item.wordWrap)
        flags |= Qt::TextWordWrap;
    // Without TextDontClip, Qt clips the text to its rectangle, as a report
    // element cuts what does not fit its width.
    m_texts.draw(painter, m_painterFont, rect, flags, m_document.textOf(item, pageIndex));
}

void PageRenderer::useFont(QPainter &painter, const FontSpec &spec, double scale)
{
    const auto made = std::find_if(m_fonts.cbegin(), m_fonts.cend(),
                                   [&](const MadeFont &f) { return f.scale == scale && f.spec == spec; });
    qsizetype index = made - m_fonts.cbegin();
    if (made == m_fonts.cend()) {
        // Each zoom of the preview has fonts of its own: keep the list short.
        if (m_fonts.size() >= 64) {
            m_fonts.clear();
            m_texts.clear();
            index = 0;
        }
        m_fonts.push_back({spec, scale, fontFor(spec, scale)});
    } else if (index == m_painterFont) {
        return;
    }
    painter.setFont(m_fonts.at(index).font);
    m_painterFont = index;
}

void PageRenderer::drawRichText(QPainter &painter, const DrawItem &item, const QRectF &rect, double scale)
{
    // The document is laid out in the device's own pixels, then drawn at the
    // zoom: fonts keep their real size in the PDF and on paper.
    QTextDocument text;
    // Example at scale 2: a 200 px wide rectangle is laid out 100 px wide with the font at its
    // real size, then drawn doubled. The zero margin puts the text at the rectangle's corner.
    text.documentLayout()->setPaintDevice(painter.device());
    text.setDocumentMargin(0);
    text.setDefaultFont(fontFor(item.font, 1.0));
    text.setHtml(item.text);
    text.setTextWidth(rect.width() / scale);
    painter.save();
    painter.translate(rect.topLeft());
    painter.scale(scale, scale);
    // Contents that run past the item's height are not drawn.
    text.drawContents(&painter, QRectF(0, 0, rect.width() / scale, rect.height() / scale));
    painter.restore();
}

QImage PageRenderer::pictureOf(const DrawItem &item)
{
    // A picture held in the item takes precedence. An item with neither a picture nor a path
    // yields a null image, and drawImage then draws nothing.
    if (!item.image.isNull() || item.text.isEmpty())
        return item.image;
    if (const QImage *cached = m_pictures.object(item.text))
        return *cached;
    // Failed reads are cached too, as null images of cost 1, so a bad path is not read again on
    // every page. Cost is the picture's size in KiB; QCache deletes at once any object that costs
    // more than the whole bound.
    QImage picture(item.text);
    // A missing or unreadable picture leaves its frame empty: one bad photo
    // must not stop the whole report.
    m_pictures.insert(item.text, new QImage(picture), std::max<qsizetype>(1, picture.sizeInBytes() / 1024));
    return picture;
}

void PageRenderer::drawImage(QPainter &painter, const DrawItem &item, const QRectF &rect)
{
    const QImage picture = pictureOf(item);
    if (picture.isNull())
        return;
    QRectF target = rect;
    switch (item.fit) {
    case ImageFit::Stretch:
        break;
    case ImageFit::OwnSize: {
        // The picture's own size from its resolution (96 dpi when it has none).
        const double dpmm = picture.dotsPerMeterX() > 0 ? picture.dotsPerMeterX() / 1000.0 : 96 / 25.4;
        // The device scale comes from comparing the two rectangles, as this step gets no pxPerMm.
        // Example: 300 px at 11811 dots per metre is 300 / 11.811 = 25.4 mm, drawn 101.6 px wide
        // at 4 px/mm.
        const double pxPerMm = rect.width() / std::max(item.rect.width(), 1e-6);
        target = QRectF(rect.topLeft(), QSizeF(picture.width(), picture.height()) / dpmm * pxPerMm);
        break;
    }
    case ImageFit::KeepAspect: {
        // The picture is fitted inside the frame and centred: 400 x 200 in a 100 x 100 frame
        // becomes 100 x 50, with 25 px free above and below.
        const QSizeF size = QSizeF(picture.size()).scaled(rect.size(), Qt::KeepAspectRatio);
        target = QRectF(QPointF(), size);
        target.moveCenter(rect.center());
        break;
    }
    }
    painter.save();
    // A picture larger than its frame is cut at the frame; IntersectClip keeps any clip already
    // set.
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.drawImage(target, picture);
    painter.restore();
}

QImage PageRenderer::render(int pageIndex, double pxPerMm)
{
    const QSize size(qRound(m_document.page.pageWidth() * pxPerMm),
                     qRound(m_document.page.pageHeight() * pxPerMm));
    // The image is filled white first, because a new RGB32 image's pixels are not initialized.
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    paint(painter, pageIndex, pxPerMm);
    return image;
}

void exportPdf(const ReportDocument &document, const QString &path, int firstPage, int lastPage)
{
    const int last = document.pageCount() - 1;
    // Out-of-range pages are pulled in: with 10 pages, firstPage 12 and lastPage 3 both become 9,
    // so only the last page is written.
    firstPage = std::clamp(firstPage, 0, std::max(last, 0));
    lastPage = lastPage < 0 ? last : std::clamp(lastPage, firstPage, last);
    // Written beside the chosen name and renamed over it when whole: a
    // failure or a cancel leaves what was there before.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw ReportError(
            QStringLiteral("Não foi possível criar o arquivo \"%1\": %2").arg(path, file.errorString()));
    {
        // The writer holds a pointer to file, and this block destroys the writer before commit()
        // closes and renames the file.
        QPdfWriter pdf(&file);
        pdf.setCreator(QCoreApplication::applicationName()); // the program that made the file
        pdf.setTitle(document.name);
        pdf.setPageLayout(pageLayoutOf(document.page));
        // The writer's resolution, in dots per millimetre, is the drawing scale.
        paintAll(document, pdf, pdf.resolution() / 25.4, firstPage, lastPage,
                 [&pdf] { return pdf.newPage(); });
    }
    if (!file.commit())
        throw ReportError(
            QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(path, file.errorString()));
}

} // namespace report
