/*
 * Draws one detail-band element in the designer and lets the user move and resize it. The item
 * sits in scene millimetres at the band origin plus the element's top-left. m_size holds its
 * current size, and elementRect gives the geometry back in band coordinates for DesignerScene to
 * compare after a release. setElement resets position and size from the document. Resizing uses
 * four corner handles (0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left) and changes only
 * pos and m_size; moving is left to QGraphicsItem.
 */
#include "ElementItem.h"
#include "PageRenderer.h"

#include <QCursor>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

namespace report {
namespace {

constexpr double kMinSize = 0.5; // mm: an element never shrinks to nothing
constexpr double kTextUnit = 100; // texts are drawn in hundredths of a millimetre

QString placeholderOf(const Element &e)
{
    // Kinds that have no drawing of their own show a placeholder text in paint; other kinds get an
    // empty string.
    switch (e.kind) {
    case ElementKind::Field:
        return e.field;
    case ElementKind::Sum:
        return QStringLiteral("Σ ") + e.field;
    case ElementKind::SystemVariable:
        return QStringLiteral("[variável do sistema]");
    case ElementKind::RichText:
        return QStringLiteral("[texto formatado]");
    case ElementKind::Chart:
        return QStringLiteral("[gráfico]");
    default:
        return {};
    }
}

Qt::Alignment alignmentOf(const Element &e)
{
    Qt::Alignment a = e.hAlign == HAlign::Left ? Qt::AlignLeft
        : e.hAlign == HAlign::Center           ? Qt::AlignHCenter
                                               : Qt::AlignRight;
    a |= e.vAlign == VAlign::Top     ? Qt::AlignTop
        : e.vAlign == VAlign::Center ? Qt::AlignVCenter
                                     : Qt::AlignBottom;
    return a;
}

} // namespace

ElementItem::ElementItem(int index, const Element &element, const QPointF &bandOrigin)
    : m_index(index)
    , m_bandOrigin(bandOrigin)
{
    setFlags(ItemIsSelectable | ItemIsMovable | ItemIsFocusable);
    setAcceptHoverEvents(true);
    setElement(element);
}

void ElementItem::setElement(const Element &element)
{
    // Called before m_size changes because boundingRect depends on it.
    prepareGeometryChange();
    m_element = element;
    m_size = element.rect.size();
    setPos(m_bandOrigin + element.rect.topLeft());
    // Pictures lie under texts, whatever their order in the band.
    setZValue(element.kind == ElementKind::Image ? 0 : 1);
    update();
}

QRectF ElementItem::elementRect() const
{
    // For example, band origin (20,15) and item pos (30,25) give a band rect starting at (10,10).
    return QRectF(pos() - m_bandOrigin, m_size);
}

QRectF ElementItem::boundingRect() const
{
    // Handles are centred on the corners, so the bounds grow by half a handle on every side to
    // draw and hit-test them.
    const double h = kHandle / 2;
    return QRectF(QPointF(), m_size).adjusted(-h, -h, h, h);
}

void ElementItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const QRectF r(QPointF(), m_size);
    const Element &e = m_element;
    painter->save();
    switch (e.kind) {
    case ElementKind::Label:
        paintText(painter, e.text, false);
        break;
    case ElementKind::Image:
        paintImage(painter);
        break;
    case ElementKind::Line:
        painter->setPen(
            QPen(e.penColor, e.penWidth, e.lineStyle == LineStyle::Dotted ? Qt::DotLine : Qt::SolidLine));
        // Drawn from the top-left: horizontal when the rect is at least as wide as tall, otherwise
        // vertical.
        painter->drawLine(r.topLeft(), r.width() >= r.height() ? r.topRight() : r.bottomLeft());
        break;
    case ElementKind::Shape:
        // A fully transparent pen or fill colour means no outline or no fill.
        painter->setPen(e.penColor.alpha() ? QPen(e.penColor, e.penWidth) : QPen(Qt::NoPen));
        painter->setBrush(e.fillColor.alpha() ? QBrush(e.fillColor) : QBrush(Qt::NoBrush));
        if (e.shape == ShapeKind::RoundedRectangle)
            painter->drawRoundedRect(r, 2, 2);
        else
            painter->drawRect(r);
        break;
    default:
        paintText(painter, placeholderOf(e), true);
        break;
    }
    // Every element shows its bounds faintly, the selected ones with handles.
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(QColor(120, 120, 120, 110), 0, Qt::DotLine));
    painter->drawRect(r);
    if (isSelected()) {
        painter->setPen(QPen(QColor(0, 90, 200), 0, Qt::DashLine));
        painter->drawRect(r);
        painter->setPen(QPen(QColor(0, 90, 200), 0));
        painter->setBrush(Qt::white);
        for (int corner = 0; corner < 4; ++corner)
            painter->drawRect(handleRect(corner));
    }
    painter->restore();
}

void ElementItem::paintText(QPainter *painter, const QString &text, bool placeholder) const
{
    const Element &e = m_element;
    painter->save();
    // Text is laid out at 100 units per millimetre so that fonts get a usable pixel size. Points
    // become millimetres by ×25.4/72, so 10 pt gives 3.53 mm and a pixel size of 353; the result
    // is never below 1.
    painter->scale(1 / kTextUnit, 1 / kTextUnit);
    QFont font = fontFor(e.font, 1.0);
    font.setPixelSize(std::max(1, qRound(e.font.pointSize * 25.4 / 72 * kTextUnit)));
    painter->setFont(font);
    painter->setPen(placeholder ? QColor(0, 70, 160) : e.color);
    int flags = int(alignmentOf(e));
    if (e.wordWrap)
        flags |= Qt::TextWordWrap;
    const QRectF r(QPointF(), m_size * kTextUnit);
    // The rect is in the scaled units too; clipping keeps text inside the element's frame.
    painter->setClipRect(r);
    painter->drawText(r, flags, text);
    painter->restore();
}

void ElementItem::paintImage(QPainter *painter) const
{
    const Element &e = m_element;
    const QRectF r(QPointF(), m_size);
    // The picture is the embedded image, a file named by the element's text and loaded on every
    // paint, or none.
    QImage picture = e.imageSource == ImageSource::Embedded       ? e.image
        : e.imageSource == ImageSource::File && !e.text.isEmpty() ? QImage(e.text)
                                                                  : QImage();
    if (picture.isNull()) {
        // A picture that comes with each row: its frame, named by its field.
        painter->fillRect(r, QColor(235, 240, 248));
        painter->setPen(QPen(QColor(0, 70, 160), 0, Qt::DashLine));
        painter->drawRect(r);
        paintText(painter, e.imageSource == ImageSource::Field ? e.field : QStringLiteral("[imagem]"), true);
        return;
    }
    QRectF target = r;
    if (e.fit == ImageFit::KeepAspect) {
        // For example, a 200×100 picture in a 40×40 frame is drawn 40×20, centred. With other fit
        // modes it fills the frame.
        target.setSize(QSizeF(picture.size()).scaled(r.size(), Qt::KeepAspectRatio));
        target.moveCenter(r.center());
    }
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(target, picture);
}

QRectF ElementItem::handleRect(int corner) const
{
    // The corner order here is the handle numbering used by mouseMoveEvent and the cursors.
    const QPointF corners[] = {
        {0, 0}, {m_size.width(), 0}, {m_size.width(), m_size.height()}, {0, m_size.height()}};
    return QRectF(corners[corner] - QPointF(kHandle / 2, kHandle / 2), QSizeF(kHandle, kHandle));
}

int ElementItem::handleAt(const QPointF &pos) const
{
    // Unselected items have no handles, so a press on one simply starts a move.
    if (!isSelected())
        return -1;
    for (int corner = 0; corner < 4; ++corner)
        if (handleRect(corner).contains(pos))
            return corner;
    return -1;
}

void ElementItem::hoverMoveEvent(QGraphicsSceneHoverEvent *event)
{
    const int corner = handleAt(event->pos());
    if (corner < 0)
        unsetCursor();
    else
        setCursor(corner % 2 == 0 ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor);
    QGraphicsItem::hoverMoveEvent(event);
}

void ElementItem::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    // Only a left-button press on a handle resizes. pos() is taken as scene coordinates, matching
    // event->scenePos() in mouseMoveEvent.
    m_resizing = event->button() == Qt::LeftButton ? handleAt(event->pos()) : -1;
    if (m_resizing >= 0) {
        m_resizeStart = QRectF(pos(), m_size);
        event->accept();
        return;
    }
    QGraphicsItem::mousePressEvent(event);
}

void ElementItem::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (m_resizing < 0) {
        QGraphicsItem::mouseMoveEvent(event);
        return;
    }
    QRectF r = m_resizeStart;
    const QPointF p = event->scenePos();
    // The dragged corner's edges follow the mouse, but stop kMinSize short of the opposite edge.
    // For example, with right at 50, dragging to x 60 sets left to 49.5.
    if (m_resizing == 0 || m_resizing == 3)
        r.setLeft(std::min(p.x(), r.right() - kMinSize));
    else
        r.setRight(std::max(p.x(), r.left() + kMinSize));
    if (m_resizing <= 1)
        r.setTop(std::min(p.y(), r.bottom() - kMinSize));
    else
        r.setBottom(std::max(p.y(), r.top() + kMinSize));
    prepareGeometryChange();
    m_size = r.size();
    setPos(r.topLeft());
}

void ElementItem::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    // Ending the resize here; DesignerScene's release handler then commits the new geometry.
    m_resizing = -1;
    QGraphicsItem::mouseReleaseEvent(event);
}

} // namespace report
