#pragma once
// The report definition a designer edits, with its undo history and its
// file. Every edit goes through change(): it becomes one undoable step, so
// what the user sees, what is saved and what prints are the same object.
// The designer edits the elements of the detail band, by index.
#include <ReportDefinition.h>

#include <QObject>
#include <QUndoStack>

#include <functional>

namespace report {

enum class Alignment { Left, Right, Top, Bottom, SameWidth, SameHeight };

class DesignerDocument : public QObject
{
    Q_OBJECT
public:
    explicit DesignerDocument(QObject *parent = nullptr);

    const ReportDefinition &definition() const { return m_definition; }
    const QList<Element> &elements() const { return m_definition.detail.elements; }
    QUndoStack *undoStack() { return &m_undo; }

    // Replaces the whole definition and forgets the history (a file opened).
    void reset(const ReportDefinition &definition, const QString &fileName = {});
    QString fileName() const { return m_fileName; }
    bool isModified() const { return !m_undo.isClean(); }

    // One undoable step named `text`: `edit` changes a copy of the
    // definition; nothing is pushed when the copy comes out unchanged.
    void change(const QString &text, const std::function<void(ReportDefinition &)> &edit);

    // The common edits, each one step.
    void moveBy(const QList<int> &indexes, const QPointF &deltaMm);
    void setRects(const QHash<int, QRectF> &rects, const QString &text);
    void align(const QList<int> &indexes, Alignment how); // to the first index
    int add(const Element &element); // the new index
    void remove(const QList<int> &indexes);
    void setElement(int index, const Element &element, const QString &text);

    // Files. Both throw ReportError with a Portuguese text; a file that is
    // damaged or from a newer version is refused whole and nothing changes.
    void open(const QString &path);
    void saveAs(const QString &path);

    // Used by the undo commands only.
    void replace(const ReportDefinition &definition);

signals:
    void changed();

private:
    ReportDefinition m_definition;
    QString m_fileName;
    QUndoStack m_undo;
};

} // namespace report
