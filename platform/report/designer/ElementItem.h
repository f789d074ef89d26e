#pragma once
// One element of the layout on the designer's page: drawn the way it will
// print (pictures, texts in their fonts), data fields by name, pictures that
// come from data as a marked frame. Scene units are millimetres.
#include <ReportDefinition.h>

#include <QGraphicsItem>

namespace report {

class ElementItem : public QGraphicsItem
{
public:
    static constexpr double kHandle = 1.6; // mm, the side of a resize handle

    ElementItem(int index, const Element &element, const QPointF &bandOrigin);

    int index() const { return m_index; }
    // Shows the element as the document now holds it.
    void setElement(const Element &element);
    // Where the element is now, in band millimetres (follows drags).
    QRectF elementRect() const;

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent *event) override;

private:
    // The corner under `pos` (item coordinates) when selected: 0 top-left,
    // 1 top-right, 2 bottom-right, 3 bottom-left; -1 none.
    int handleAt(const QPointF &pos) const;
    QRectF handleRect(int corner) const;
    void paintText(QPainter *painter, const QString &text, bool placeholder) const;
    void paintImage(QPainter *painter) const;

    int m_index;
    Element m_element;
    QPointF m_bandOrigin;
    QSizeF m_size;
    int m_resizing = -1;
    QRectF m_resizeStart; // scene rect when the resize began
};

} // namespace report
