#include "RepeatedText.h"

#include <QPainter>
#include <QTextLayout>

#include <algorithm>

namespace report {

// A text laid out once, as QPainter::drawText lays out a single line: the
// line with its width and height, and its offsets inside the rectangle.
struct RepeatedText::Laid
{
    QTextLayout layout;
    qreal width = 0; // the line's natural width
    qreal height = 0;
    qreal boundsX = 0; // where the text's bounds start, from the rectangle's left
    qreal lineX = 0; // where the line is drawn from
    qreal y = 0;
};

namespace {

// Small on purpose: what repeats on every page (captions, the few group and
// congregation names) fits, and a list's stream of different names and dates
// passes through. Caches of tens of thousands of layouts measured slower than
// none over a 3,000-page list.
constexpr qsizetype kKeptCharacters = 4'000;
constexpr qsizetype kLongestKept = 100;
constexpr qsizetype kSeenTexts = 1'000;

} // namespace

RepeatedText::RepeatedText()
    : m_kept(kKeptCharacters)
{ }

RepeatedText::~RepeatedText() = default;

bool RepeatedText::keepable(int flags, const QString &text, const QFont &font)
{
    // Wrapping, line breaks, tabs and trailing blanks take other paths in
    // Qt's text drawing; so do decorations. Those texts are left to Qt.
    if ((flags & Qt::TextWordWrap) || text.isEmpty() || text.size() > kLongestKept || text.back().isSpace()
        || font.underline() || font.strikeOut() || font.overline())
        return false;
    return std::none_of(text.cbegin(), text.cend(), [](QChar c) {
        return c.unicode() < 0x20 || c.unicode() == 0x9c || c == QChar::LineSeparator
            || c == QChar::ParagraphSeparator;
    });
}

RepeatedText::Laid *RepeatedText::layOut(const QString &text, const QFont &font,
                                         Qt::LayoutDirection direction, const QSizeF &size, int flags)
{
    auto *laid = new Laid;
    QTextLayout &layout = laid->layout;
    layout.setText(text);
    layout.setFont(font);
    QTextOption option;
    option.setTextDirection(direction);
    option.setAlignment(Qt::AlignLeft); // the rectangle's alignment is applied below
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(0x01000000); // no wrapping: as wide as the text
    line.setPosition(QPointF(0, 0));
    layout.endLayout();

    laid->width = line.naturalTextWidth();
    laid->height =
        line.ascent() + line.descent() + (line.leadingIncluded() ? std::max(line.leading(), 0.0) : 0.0);
    if (flags & Qt::AlignBottom)
        laid->y = size.height() - laid->height;
    else if (flags & Qt::AlignVCenter)
        laid->y = (size.height() - laid->height) / 2;
    const qreal advance = line.horizontalAdvance();
    if (flags & Qt::AlignRight) {
        laid->boundsX = size.width() - laid->width;
        laid->lineX = size.width() - advance;
    } else if (flags & Qt::AlignHCenter) {
        laid->boundsX = (size.width() - laid->width) / 2;
        laid->lineX = (size.width() - advance) / 2;
    }
    return laid;
}

void RepeatedText::clear()
{
    m_seen.clear();
    m_kept.clear();
}

void RepeatedText::draw(QPainter &painter, qsizetype fontKey, const QRectF &rect, int flags,
                        const QString &text)
{
    const QFont &font = painter.font();
    const Qt::LayoutDirection direction = painter.layoutDirection();
    if (direction == Qt::RightToLeft || !keepable(flags, text, font)) {
        painter.drawText(rect, flags, text);
        return;
    }
    const Key key{text, fontKey, flags, rect.size()};
    Laid *laid = m_kept.object(key);
    if (!laid) {
        // The first drawing goes through Qt: most texts of a list (names,
        // phones) come once, and keeping them would only cost memory.
        if (!m_seen.contains(key)) {
            if (m_seen.size() >= kSeenTexts)
                m_seen.clear();
            m_seen.insert(key);
            painter.drawText(rect, flags, text);
            return;
        }
        m_seen.remove(key);
        m_kept.insert(key, layOut(text, font, direction, rect.size(), flags), text.size());
        laid = m_kept.object(key);
    }
    if (!laid) { // not kept after all
        painter.drawText(rect, flags, text);
        return;
    }
    const QRectF bounds(rect.x() + laid->boundsX, rect.y() + laid->y, laid->width, laid->height);
    if (!rect.contains(bounds)) {
        // Qt clips a text that overflows its rectangle; that rare case stays Qt's.
        painter.drawText(rect, flags, text);
        return;
    }
    laid->layout.lineAt(0).draw(&painter, QPointF(rect.x() + laid->lineX, rect.y() + laid->y));
}

} // namespace report
