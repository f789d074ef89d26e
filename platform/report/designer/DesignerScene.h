#pragma once
// The designer's page: the paper at true size in millimetres, the detail
// band at its place under the top margin, an optional grid, and one item per
// element. Drags, resizes and arrow keys become steps of the document when
// they end, so one drag is one undo.
#include "DesignerDocument.h"

#include <QGraphicsScene>

namespace report {

class ElementItem;

class DesignerScene : public QGraphicsScene
{
    Q_OBJECT
public:
    static constexpr double kGridStep = 5.0; // mm
    static constexpr double kArrowStep = 0.1; // mm; Shift: kArrowStep * 10

    explicit DesignerScene(DesignerDocument &document, QObject *parent = nullptr);

    // Selected elements in the order they were picked (aligning goes by the first).
    QList<int> selectedIndexes() const { return m_order; }
    void selectIndexes(const QList<int> &indexes);
    ElementItem *itemOf(int index) const;

    bool showGrid() const { return m_showGrid; }
    void setShowGrid(bool show);
    QPointF bandOrigin() const;
    // The band in scene millimetres (where elements print).
    QRectF bandRect() const;

signals:
    void selectionOrderChanged();

protected:
    void drawBackground(QPainter *painter, const QRectF &rect) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void rebuild();
    void followSelection();
    void commitGeometry();

    DesignerDocument &m_document;
    QList<int> m_order;
    bool m_showGrid = true;
    bool m_rebuilding = false;
};

} // namespace report
