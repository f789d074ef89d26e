/*
 * Paints a millimetre scale along one edge of the designer's view. It works out where millimetre 0
 * lies and how many pixels one millimetre takes from the view's own scene-to-widget mapping, so it
 * keeps no zoom value of its own. It repaints whenever either scroll bar moves or changes range,
 * which also happens when the zoom or the page size changes.
 */
#include "Ruler.h"

#include <QGraphicsView>
#include <QPainter>
#include <QScrollBar>

namespace report {

Ruler::Ruler(Qt::Orientation orientation, QGraphicsView *view, QWidget *parent)
    : QWidget(parent)
    , m_orientation(orientation)
    , m_view(view)
{
    if (orientation == Qt::Horizontal)
        setFixedHeight(kThickness);
    else
        setFixedWidth(kThickness);
    const auto follow = [this] { update(); };
    connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, follow);
    connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this, follow);
    connect(view->horizontalScrollBar(), &QScrollBar::rangeChanged, this, follow);
    connect(view->verticalScrollBar(), &QScrollBar::rangeChanged, this, follow);
}

QSize Ruler::sizeHint() const
{
    return {kThickness, kThickness};
}

void Ruler::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0xF0, 0xF0, 0xF0));
    p.setPen(Qt::darkGray);
    QFont font = p.font();
    font.setPixelSize(9);
    p.setFont(font);
    const bool horizontal = m_orientation == Qt::Horizontal;
    // Millimetre 0 of the page and the size of one millimetre on screen.
    const QPoint zero = m_view->mapFromScene(QPointF(0, 0));
    const QPoint ten = m_view->mapFromScene(QPointF(10, 10));
    // zero is in viewport coordinates; it goes through global coordinates into this widget's own,
    // since the ruler sits beside the viewport, not inside it.
    const QPoint zeroHere = mapFromGlobal(m_view->viewport()->mapToGlobal(zero));
    const double origin = horizontal ? zeroHere.x() : zeroHere.y();
    // Measuring ten millimetres keeps pixel rounding small: if 10 mm spans 38 pixels, one
    // millimetre is 3.8.
    const double perMm = (horizontal ? ten.x() - zero.x() : ten.y() - zero.y()) / 10.0;
    // A mapping without positive spacing leaves the ruler blank instead of dividing by zero below.
    if (perMm <= 0)
        return;
    const int length = horizontal ? width() : height();
    const int first = int(std::floor(-origin / perMm));
    const int last = int(std::ceil((length - origin) / perMm));
    // Ticks every millimetre only when they stay apart.
    const int step = perMm >= 3 ? 1 : perMm >= 0.6 ? 5 : 10;
    // Subtracting the remainder puts every tick on a multiple of step; with first -7 and step 5,
    // the C++ remainder -2 gives -5.
    for (int mm = first - first % step; mm <= last; mm += step) {
        const double at = origin + mm * perMm;
        // With kThickness 22, centimetre ticks are 18 pixels long, half-centimetre ticks 11 and
        // the rest 5.
        const int tick = mm % 10 == 0 ? kThickness - 4 : mm % 5 == 0 ? kThickness / 2 : kThickness / 4;
        if (horizontal)
            p.drawLine(QPointF(at, kThickness), QPointF(at, kThickness - tick));
        else
            p.drawLine(QPointF(kThickness, at), QPointF(kThickness - tick, at));
        // Labels count centimetres; at the coarsest scale only every fifth centimetre is numbered
        // so labels stay apart.
        if (mm % 10 == 0 && (perMm >= 0.6 || mm % 50 == 0)) {
            const QString label = QString::number(mm / 10);
            if (horizontal)
                p.drawText(QPointF(at + 2, 10), label);
            else
                p.drawText(QPointF(2, at + 10), label);
        }
    }
}

} // namespace report
