#pragma once
// Draws report texts as QPainter::drawText(rect, flags, text) does, keeping
// the laid-out lines of a text drawn again at the same size and font. A long
// list repeats its captions and footer on every page and the same few group
// and congregation names in its rows; shaping each of them once spares the
// text layout of every later drawing. The painter's output is the same
// either way.
#include <QCache>
#include <QFont>
#include <QHash>
#include <QRectF>
#include <QSet>
#include <QString>

class QPainter;
class QTextLayout;

namespace report {

class RepeatedText
{
public:
    RepeatedText();
    ~RepeatedText();
    RepeatedText(const RepeatedText &) = delete;
    RepeatedText &operator=(const RepeatedText &) = delete;

    // Draws `text` in `rect` with the painter's font and pen; `flags` are the
    // alignment flags and Qt::TextWordWrap, as for QPainter::drawText.
    // `fontKey` names the painter's font: texts laid out with one font are
    // not reused with another.
    void draw(QPainter &painter, qsizetype fontKey, const QRectF &rect, int flags, const QString &text);
    // Forgets every text, for when the font keys name other fonts.
    void clear();

private:
    struct Key
    {
        QString text;
        qsizetype font;
        int flags;
        QSizeF size;
        bool operator==(const Key &) const = default;
        friend size_t qHash(const Key &key, size_t salt = 0) noexcept
        {
            return qHashMulti(salt, key.text, key.font, key.flags, key.size.width(), key.size.height());
        }
    };
    struct Laid;

    // True when Qt lays `text` out as one line that a kept layout can redraw.
    static bool keepable(int flags, const QString &text, const QFont &font);
    static Laid *layOut(const QString &text, const QFont &font, Qt::LayoutDirection direction,
                        const QSizeF &size, int flags);

    QSet<Key> m_seen; // texts drawn once: a second drawing keeps the layout
    QCache<Key, Laid> m_kept; // cost: characters
};

} // namespace report
