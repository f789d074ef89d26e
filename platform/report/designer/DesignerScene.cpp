/*
 * Shows a DesignerDocument in a graphics scene. rebuild runs on every changed signal: it updates
 * the ElementItems in place when their count matches, and recreates them all otherwise. Drags and
 * resizes move only the items; commitGeometry writes the new rects to the document on mouse
 * release, and arrow keys go through moveBy. Each of these is one undo step, which in turn
 * triggers rebuild. m_order keeps the selection in picking order. m_rebuilding stops
 * followSelection from rewriting m_order while the scene selects items itself.
 */
#include "DesignerScene.h"
#include "ElementItem.h"

#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QPainter>

namespace report {

DesignerScene::DesignerScene(DesignerDocument &document, QObject *parent)
    : QGraphicsScene(parent)
    , m_document(document)
{
    // Connected before the first rebuild so that each later document change redraws the scene.
    connect(&m_document, &DesignerDocument::changed, this, &DesignerScene::rebuild);
    connect(this, &QGraphicsScene::selectionChanged, this, &DesignerScene::followSelection);
    rebuild();
}

QPointF DesignerScene::bandOrigin() const
{
    const PageSetup &p = m_document.definition().page;
    return QPointF(p.marginLeft, p.marginTop);
}

QRectF DesignerScene::bandRect() const
{
    const ReportDefinition &def = m_document.definition();
    return QRectF(bandOrigin(), QSizeF(def.page.effectiveColumnWidth(), def.detail.height));
}

ElementItem *DesignerScene::itemOf(int index) const
{
    // A linear search over every scene item; it returns null when no item has that index.
    for (QGraphicsItem *item : items())
        if (auto *element = dynamic_cast<ElementItem *>(item); element && element->index() == index)
            return element;
    return nullptr;
}

void DesignerScene::rebuild()
{
    // Items are updated in place while their number stays: an edit made at
    // the end of a drag must not delete the items the view is still
    // handling events for.
    const QList<Element> &current = m_document.elements();
    QList<ElementItem *> existing;
    for (QGraphicsItem *item : items())
        if (auto *element = dynamic_cast<ElementItem *>(item))
            existing.append(element);
    if (existing.size() == current.size()) {
        for (ElementItem *item : existing)
            item->setElement(current.at(item->index()));
        const ReportDefinition &def = m_document.definition();
        setSceneRect(-10, -10, def.page.pageWidth() + 20, def.page.pageHeight() + 20);
        invalidate(sceneRect(), BackgroundLayer);
        // The selection is untouched, but listeners such as property panels may need the changed
        // values.
        emit selectionOrderChanged();
        return;
    }
    // clear() deletes selected items and fires selectionChanged; the flag makes followSelection
    // ignore that. selectIndexes sets it back to false.
    m_rebuilding = true;
    // A copy, because selectIndexes clears m_order before reselecting.
    const QList<int> keep = m_order;
    clear();
    const ReportDefinition &def = m_document.definition();
    setSceneRect(-10, -10, def.page.pageWidth() + 20, def.page.pageHeight() + 20);
    const QList<Element> &elements = m_document.elements();
    for (int i = 0; i < elements.size(); ++i)
        addItem(new ElementItem(i, elements.at(i), bandOrigin()));
    selectIndexes(keep); // those still there
}

void DesignerScene::followSelection()
{
    if (m_rebuilding)
        return;
    QList<int> selected;
    for (QGraphicsItem *item : selectedItems())
        if (auto *element = dynamic_cast<ElementItem *>(item))
            selected.append(element->index());
    // Existing order is kept, deselected indexes drop out, and new ones are appended in ascending
    // order. For example, order [3,1] with {1,2,5} now selected becomes [1,2,5].
    m_order.removeIf([&](int i) { return !selected.contains(i); });
    std::sort(selected.begin(), selected.end());
    for (int i : selected)
        if (!m_order.contains(i))
            m_order.append(i);
    emit selectionOrderChanged();
}

void DesignerScene::selectIndexes(const QList<int> &indexes)
{
    // Each setSelected fires selectionChanged; the flag keeps followSelection from rebuilding
    // m_order, which is filled here in the given order.
    m_rebuilding = true;
    clearSelection();
    m_order.clear();
    for (int i : indexes)
        if (ElementItem *item = itemOf(i)) {
            item->setSelected(true);
            m_order.append(i);
        }
    m_rebuilding = false;
    emit selectionOrderChanged();
}

void DesignerScene::setShowGrid(bool show)
{
    m_showGrid = show;
    invalidate(sceneRect(), BackgroundLayer);
}

void DesignerScene::drawBackground(QPainter *painter, const QRectF &rect)
{
    painter->fillRect(rect, QColor(0x80, 0x80, 0x80));
    const PageSetup &page = m_document.definition().page;
    const QRectF paper(0, 0, page.pageWidth(), page.pageHeight());
    painter->fillRect(paper, Qt::white);
    const QRectF band = bandRect();
    painter->fillRect(band, QColor(0xFA, 0xFA, 0xF0));
    if (m_showGrid) {
        painter->setPen(QPen(QColor(200, 200, 215), 0));
        // Whole steps counted once, so the last line does not drift off by
        // the rounding that adding the step over and over piles up.
        const int columns = int((band.width() + 1e-6) / kGridStep);
        for (int i = 0; i <= columns; ++i) {
            const double x = band.left() + i * kGridStep;
            painter->drawLine(QPointF(x, band.top()), QPointF(x, band.bottom()));
        }
        const int rows = int((band.height() + 1e-6) / kGridStep);
        for (int i = 0; i <= rows; ++i) {
            const double y = band.top() + i * kGridStep;
            painter->drawLine(QPointF(band.left(), y), QPointF(band.right(), y));
        }
    }
    painter->setPen(QPen(QColor(0, 120, 0), 0, Qt::DashLine));
    painter->drawRect(band);
}

void DesignerScene::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    // The base handler ends the item drag first, so the item positions compared below are final.
    QGraphicsScene::mouseReleaseEvent(event);
    commitGeometry();
}

void DesignerScene::commitGeometry()
{
    QHash<int, QRectF> changed;
    bool resized = false;
    const QList<Element> &elements = m_document.elements();
    for (QGraphicsItem *item : items())
        if (auto *element = dynamic_cast<ElementItem *>(item)) {
            const QRectF now = element->elementRect();
            // QList::value returns a default Element for an index the document lacks.
            const QRectF was = elements.value(element->index()).rect;
            if (now != was) {
                changed.insert(element->index(), now);
                // A size change in any item names the whole step Redimensionar instead of Mover.
                resized = resized || now.size() != was.size();
            }
        }
    if (!changed.isEmpty())
        m_document.setRects(changed, resized ? tr("Redimensionar") : tr("Mover"));
}

void DesignerScene::keyPressEvent(QKeyEvent *event)
{
    // With Shift, one press moves 1 mm.
    const double step = event->modifiers() & Qt::ShiftModifier ? kArrowStep * 10 : kArrowStep;
    QPointF delta;
    switch (event->key()) {
    case Qt::Key_Left:
        delta = {-step, 0};
        break;
    case Qt::Key_Right:
        delta = {step, 0};
        break;
    case Qt::Key_Up:
        delta = {0, -step};
        break;
    case Qt::Key_Down:
        delta = {0, step};
        break;
    default:
        QGraphicsScene::keyPressEvent(event);
        return;
    }
    // With nothing picked, arrow keys go to the base handler, for example to scroll.
    if (m_order.isEmpty()) {
        QGraphicsScene::keyPressEvent(event);
        return;
    }
    m_document.moveBy(m_order, delta);
    event->accept();
}

} // namespace report
