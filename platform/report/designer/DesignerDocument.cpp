/*
 * Every edit goes through change(), which applies the edit to a copy and pushes a SnapshotCommand
 * only when the copy differs. QUndoStack::push calls redo at once, so the push itself installs the
 * new definition through replace, which emits changed. Undo swaps back the earlier copy the same
 * way. The index-based edits skip out-of-range indexes, except align, which needs valid ones.
 * reset and open drop the history. saveAs marks the stack clean, so isModified turns false until
 * the next pushed step.
 */
#include "DesignerDocument.h"

#include <QUndoCommand>

#include <algorithm>

namespace report {
namespace {

// Each step keeps the definition before and after: pictures and element
// lists are shared copies, so a step costs little however big the layout.
class SnapshotCommand : public QUndoCommand
{
public:
    SnapshotCommand(DesignerDocument &document, ReportDefinition before, ReportDefinition after,
                    const QString &text)
        : QUndoCommand(text)
        , m_document(document)
        , m_before(std::move(before))
        , m_after(std::move(after))
    { }
    // Both directions replace the whole definition, so listeners get changed after every undo and
    // redo.
    void undo() override { m_document.replace(m_before); }
    void redo() override { m_document.replace(m_after); }

private:
    DesignerDocument &m_document;
    ReportDefinition m_before;
    ReportDefinition m_after;
};

// Pictures compare by identity: an edit that keeps a picture keeps the
// same shared image, and encoding pictures at every keystroke would be slow.
bool sameElement(const Element &a, const Element &b)
{
    return a.kind == b.kind && a.name == b.name && a.rect == b.rect && a.text == b.text && a.field == b.field
        && a.source == b.source && a.format == b.format && a.blankWhenZero == b.blankWhenZero
        && a.scope == b.scope && a.group == b.group && a.variable == b.variable
        && a.imageSource == b.imageSource && a.fit == b.fit && a.image.cacheKey() == b.image.cacheKey()
        && a.alternateFills == b.alternateFills && a.valueField == b.valueField && a.font == b.font
        && a.color == b.color && a.hAlign == b.hAlign && a.vAlign == b.vAlign && a.wordWrap == b.wordWrap
        && a.lineStyle == b.lineStyle && a.penWidth == b.penWidth && a.penColor == b.penColor
        && a.fillColor == b.fillColor && a.shape == b.shape;
}

bool sameDefinition(const ReportDefinition &a, const ReportDefinition &b)
{
    // Only the page setup, the detail height and the detail elements take part. The four-iterator
    // std::equal also counts a different number of elements as a difference.
    return a.page == b.page && a.detail.height == b.detail.height
        && std::equal(a.detail.elements.begin(), a.detail.elements.end(), b.detail.elements.begin(),
                      b.detail.elements.end(), sameElement);
}

} // namespace

DesignerDocument::DesignerDocument(QObject *parent)
    : QObject(parent)
{ }

void DesignerDocument::reset(const ReportDefinition &definition, const QString &fileName)
{
    // The history is cleared first, so the loaded definition cannot be undone back to the previous
    // one.
    m_undo.clear();
    m_fileName = fileName;
    replace(definition);
}

void DesignerDocument::replace(const ReportDefinition &definition)
{
    m_definition = definition;
    emit changed();
}

void DesignerDocument::change(const QString &text, const std::function<void(ReportDefinition &)> &edit)
{
    ReportDefinition after = m_definition;
    edit(after);
    // Edits that change nothing, such as a zero delta or an empty index list, push no step and
    // keep the clean state.
    if (sameDefinition(after, m_definition))
        return;
    // push runs redo right away, and that is what assigns `after` to m_definition.
    m_undo.push(new SnapshotCommand(*this, m_definition, std::move(after), text));
}

void DesignerDocument::moveBy(const QList<int> &indexes, const QPointF &deltaMm)
{
    change(tr("Mover"), [&](ReportDefinition &def) {
        for (int i : indexes)
            if (i >= 0 && i < def.detail.elements.size())
                def.detail.elements[i].rect.translate(deltaMm);
    });
}

void DesignerDocument::setRects(const QHash<int, QRectF> &rects, const QString &text)
{
    change(text, [&](ReportDefinition &def) {
        for (auto it = rects.begin(); it != rects.end(); ++it)
            if (it.key() >= 0 && it.key() < def.detail.elements.size())
                def.detail.elements[it.key()].rect = it.value();
    });
}

void DesignerDocument::align(const QList<int> &indexes, Alignment how)
{
    // Fewer than two indexes leave nothing to align to the first one.
    if (indexes.size() < 2)
        return;
    change(tr("Alinhar"), [&](ReportDefinition &def) {
        QList<Element> &list = def.detail.elements;
        // Indexes must be valid here: unlike the other edits, this lambda does not check them.
        const QRectF anchor = list.at(indexes.first()).rect;
        for (int i : indexes.mid(1)) {
            QRectF &r = list[i].rect;
            switch (how) {
            case Alignment::Left:
                // The move* calls keep the size. For example, with the anchor's left at 10, a rect
                // at x 30 and width 20 ends up at x 10 and width 20. The Same* cases keep the
                // top-left corner.
                r.moveLeft(anchor.left());
                break;
            case Alignment::Right:
                r.moveRight(anchor.right());
                break;
            case Alignment::Top:
                r.moveTop(anchor.top());
                break;
            case Alignment::Bottom:
                r.moveBottom(anchor.bottom());
                break;
            case Alignment::SameWidth:
                r.setWidth(anchor.width());
                break;
            case Alignment::SameHeight:
                r.setHeight(anchor.height());
                break;
            }
        }
    });
}

int DesignerDocument::add(const Element &element)
{
    change(tr("Incluir elemento"), [&](ReportDefinition &def) { def.detail.elements.append(element); });
    // An append always differs, so the step is always pushed, and the new element is the last one
    // in the updated m_definition.
    return int(m_definition.detail.elements.size()) - 1;
}

void DesignerDocument::remove(const QList<int> &indexes)
{
    QList<int> sorted = indexes;
    // Indexes are removed from the highest down, so each removal leaves the lower indexes still to
    // remove in place. For example, [1,3,3] becomes [3,1] after sort and unique.
    std::sort(sorted.begin(), sorted.end(), std::greater<>());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    change(tr("Excluir"), [&](ReportDefinition &def) {
        for (int i : sorted)
            if (i >= 0 && i < def.detail.elements.size())
                def.detail.elements.removeAt(i);
    });
}

void DesignerDocument::setElement(int index, const Element &element, const QString &text)
{
    change(text, [&](ReportDefinition &def) {
        if (index >= 0 && index < def.detail.elements.size())
            def.detail.elements[index] = element;
    });
}

void DesignerDocument::open(const QString &path)
{
    // load runs first; if it throws, reset never runs and the document, name and history stay as
    // they were.
    reset(ReportDefinition::load(path), path);
}

void DesignerDocument::saveAs(const QString &path)
{
    // The file is written first; if save throws, the file name and clean state are left unchanged.
    m_definition.save(path);
    m_fileName = path;
    m_undo.setClean();
}

} // namespace report
