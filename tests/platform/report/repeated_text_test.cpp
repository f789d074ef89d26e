// Texts drawn again from their kept layout must write the same PDF as Qt's
// own QPainter::drawText: same glyphs at the same places, same clipping.
#include "PageRenderer.h"
#include "RepeatedText.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QtEndian>

#include <gtest/gtest.h>

#include <functional>

using namespace report;

namespace {

// One text to draw, with its alignment, rectangle, font index and whether its words wrap.
struct Case
{
    const char *text;
    Qt::Alignment align;
    QRectF rect; // device pixels
    int font; // index in fonts()
    bool wrap = false;
};

// Builds three fonts with fontFor at scale 1.0 from the specs below. Each is read back from the
// painter, so both drawings of a case use the same QFont.
QList<QFont> fonts(QPainter &painter)
{
    QList<QFont> made;
    for (const FontSpec &wanted : {FontSpec{"Arial", 8}, FontSpec{"Times New Roman", 11, true, true},
                                   FontSpec{"Arial", 9, false, false, true}}) {
        painter.setFont(fontFor(wanted, 1.0));
        made.append(painter.font());
    }
    return made;
}

// The decompressed streams of a PDF (page contents, fonts), in file order.
QList<QByteArray> streamsOf(const QByteArray &pdf)
{
    QList<QByteArray> streams;
    // Each stream starts after the end of its dictionary, ">>" followed by "stream" on its own
    // line, and runs to the next "endstream".
    for (qsizetype at = pdf.indexOf(">>\nstream\n"); at >= 0; at = pdf.indexOf(">>\nstream\n", at)) {
        const qsizetype begin = at + qsizetype(qstrlen(">>\nstream\n"));
        const qsizetype end = pdf.indexOf("endstream", begin);
        const QByteArray raw = pdf.mid(begin, end - begin).chopped(1); // the line end before "endstream"
        if (raw.startsWith('\x78')) { // zlib's header: a compressed stream
            QByteArray sized(4, '\0');
            // qUncompress wants the uncompressed length in front of the zlib data as a big-endian
            // 32-bit number; a fixed 16 MiB is given here instead of the real length.
            qToBigEndian<quint32>(16 * 1024 * 1024, sized.data());
            streams.append(qUncompress(sized + raw));
        } else {
            streams.append(raw);
        }
        // Searching on from endstream stops bytes inside one stream from being taken as the start
        // of another.
        at = end;
    }
    return streams;
}

// Draws into an in-memory PDF, using the three fonts of fonts(), and returns the file's bytes.
QByteArray pdfOf(const std::function<void(QPainter &, const QList<QFont> &)> &draw)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter pdf(&buffer);
        QPainter painter(&pdf);
        const QList<QFont> made = fonts(painter);
        draw(painter, made);
    }
    return buffer.data();
}

} // namespace

TEST(RepeatedText, DrawsEachTextAsQtDoesTheFirstTimeAndAgain)
{
    // The common cell is 2400 by 200 device pixels. Some cases use narrower cells so that text is
    // clipped, one is only 40 high, and taller ones hold two lines or wrapped words.
    const QRectF cell(300, 400, 2400, 200);
    const Case cases[] = {
        {"MEMBRO 0012345 DA CONCEIÇÃO", Qt::AlignLeft | Qt::AlignTop, cell, 0},
        {"GRUPO 3", Qt::AlignRight | Qt::AlignTop, cell, 0},
        {"CONGREGAÇÃO 2", Qt::AlignHCenter | Qt::AlignVCenter, cell, 0},
        {"12/03/1987", Qt::AlignRight | Qt::AlignBottom, cell, 0},
        {"  Página 1 de 3", Qt::AlignLeft | Qt::AlignVCenter, cell, 1},
        {"NOME", Qt::AlignHCenter | Qt::AlignBottom, cell, 1},
        {"Ação & reação", Qt::AlignLeft | Qt::AlignTop, cell, 1},
        {"Longer than its little cell, so Qt clips it",
         Qt::AlignLeft | Qt::AlignTop,
         {300, 400, 600, 200},
         0},
        {"Too tall", Qt::AlignRight | Qt::AlignVCenter, {300, 400, 2400, 40}, 1},
        {"Centred and wider than the cell", Qt::AlignHCenter | Qt::AlignTop, {300, 400, 500, 200}, 0},
        {"trailing blank ", Qt::AlignRight | Qt::AlignTop, cell, 0},
        {"two\nlines", Qt::AlignLeft | Qt::AlignTop, {300, 400, 2400, 600}, 0},
        {"tab\there", Qt::AlignRight | Qt::AlignTop, cell, 0},
        {"words that wrap inside a narrow cell", Qt::AlignLeft | Qt::AlignTop, {300, 400, 700, 900}, 0, true},
        {"underlined", Qt::AlignLeft | Qt::AlignTop, cell, 2},
        {"שלום עולם", Qt::AlignRight | Qt::AlignTop, cell, 0},
        {"", Qt::AlignLeft | Qt::AlignTop, cell, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        // TextWordWrap is added only for the cases that ask for it.
        const int flags = int(c.align) | (c.wrap ? Qt::TextWordWrap : 0);
        // Three drawings: through Qt, laid out and kept, from the kept layout;
        // the rows move the rectangle as a list does.
        const auto rows = [&](const std::function<void(const QRectF &)> &drawOne) {
            // Offsets of 0, 250.5 and 501 put rows at fractional positions, so the kept layout is
            // compared at non-whole pixels too.
            for (int row = 0; row < 3; ++row)
                drawOne(c.rect.translated(0, row * 250.5));
        };
        const QByteArray byQt = pdfOf([&](QPainter &painter, const QList<QFont> &made) {
            painter.setFont(made.at(c.font));
            painter.setPen(QColor(0, 0, 128));
            rows([&](const QRectF &rect) { painter.drawText(rect, flags, text); });
        });
        const QByteArray kept = pdfOf([&](QPainter &painter, const QList<QFont> &made) {
            // A fresh RepeatedText for each case: the first row lays the text out and the next two
            // draw it from what was kept.
            RepeatedText texts;
            painter.setFont(made.at(c.font));
            painter.setPen(QColor(0, 0, 128));
            rows([&](const QRectF &rect) { texts.draw(painter, c.font, rect, flags, text); });
        });
        // Only the decompressed streams are compared, so the rest of the file, such as the
        // cross-reference table, plays no part.
        EXPECT_EQ(streamsOf(kept), streamsOf(byQt));
    }
}

TEST(RepeatedText, KeepsLayoutsApartByFontAndSize)
{
    // The same text in two fonts and two widths, drawn alternately: a layout
    // kept for one must not be drawn for the other.
    const QRectF narrow(300, 400, 1200, 200), wide(300, 400, 2400, 200);
    // Makes sixteen draws: four rows, each with both fonts in both widths. Row and font set the y
    // offset; for example, row 1 with font 1 sits at 500 + 250 = 750.
    const auto alternate = [&](const std::function<void(QPainter &, int, const QRectF &)> &drawOne) {
        return pdfOf([&](QPainter &painter, const QList<QFont> &made) {
            for (int row = 0; row < 4; ++row)
                for (int font : {0, 1})
                    for (const QRectF &rect : {narrow, wide}) {
                        painter.setFont(made.at(font));
                        drawOne(painter, font, rect.translated(0, row * 500 + font * 250));
                    }
        });
    };
    const int flags = Qt::AlignRight | Qt::AlignTop;
    const QString text = QStringLiteral("Relatório Geral");
    // One RepeatedText serves all sixteen draws. With right alignment the narrow cell ends the
    // text at x 1500 and the wide one at 2700, so a layout reused across widths or fonts would not
    // match Qt's output.
    RepeatedText texts;
    const QByteArray kept = alternate([&](QPainter &painter, int font, const QRectF &rect) {
        texts.draw(painter, font, rect, flags, text);
    });
    const QByteArray byQt =
        alternate([&](QPainter &painter, int, const QRectF &rect) { painter.drawText(rect, flags, text); });
    EXPECT_EQ(streamsOf(kept), streamsOf(byQt));
}
