/*
 * Builds the one-line cell editors of a DatasetModel grid and keeps each in step with its row.
 * Each editor carries two dynamic properties: the text Esc returns to, and a persistent index of
 * its cell. Every edit goes to the row through DatasetModel::typeInto with m_typing set, so the
 * change notice that comes back through setEditorData updates the read-only state but leaves the
 * text alone. Any other notice replaces both the text and the Esc value.
 */
#include "DatasetCellDelegate.h"

#include "DatasetModel.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPersistentModelIndex>

namespace {

const char *const OpenedWith = "openedWith";
const char *const EditedCell = "editedCell";

DatasetModel *datasetModel(const QModelIndex &index)
{
    // index.model() is const; the cast yields null for any model other than DatasetModel.
    return qobject_cast<DatasetModel *>(const_cast<QAbstractItemModel *>(index.model()));
}

} // namespace

QWidget *DatasetCellDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                           const QModelIndex &index) const
{
    auto *editor = new QLineEdit(parent);
    editor->setFrame(false);
    DatasetModel *model = datasetModel(index);
    // Under another model the editor gets no case rule, no properties and no typing hook, so Esc
    // and per-key writing do nothing there.
    if (!model)
        return editor;
    const CharCase::Mode mode = model->columnAt(index.column()).charCase;
    if (mode != CharCase::Normal)
        editor->setValidator(new CharCaseValidator(mode, editor));
    editor->setProperty(OpenedWith, index.data(Qt::EditRole).toString());
    editor->setProperty(EditedCell, QVariant::fromValue(QPersistentModelIndex(index)));
    connect(editor, &QLineEdit::textEdited, this, [this, editor, model](const QString &text) {
        const auto cell = editor->property(EditedCell).value<QPersistentModelIndex>();
        // The persistent index goes invalid when the model resets, and the key then writes
        // nothing.
        if (!cell.isValid())
            return;
        // The row's change notice must not rewrite the text under the cursor.
        m_typing = true;
        model->typeInto(cell, text);
        m_typing = false;
    });
    return editor;
}

void DatasetCellDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *edit = qobject_cast<QLineEdit *>(editor);
    if (!edit)
        return;
    // An editor left open over a row that is no longer being edited (stored
    // or cancelled from the navigator) takes no more keys.
    edit->setReadOnly(!(index.flags() & Qt::ItemIsEditable));
    if (m_typing)
        return;
    // The row changed by other means (stored, moved, refreshed): that value
    // is now the one Esc goes back to.
    const QString text = index.data(Qt::EditRole).toString();
    edit->setProperty(OpenedWith, text);
    if (edit->text() != text)
        edit->setText(text);
}

void DatasetCellDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                       const QModelIndex &index) const
{
    if (auto *edit = qobject_cast<QLineEdit *>(editor))
        model->setData(index, edit->text(), Qt::EditRole);
}

bool DatasetCellDelegate::eventFilter(QObject *watched, QEvent *event)
{
    auto *edit = qobject_cast<QLineEdit *>(watched);
    if (edit && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        const auto cell = edit->property(EditedCell).value<QPersistentModelIndex>();
        const QString openedWith = edit->property(OpenedWith).toString();
        // Only a changed text is put back and written, so the row holds the Esc value again before
        // the base delegate's own Esc handling runs.
        if (cell.isValid() && edit->text() != openedWith) {
            edit->setText(openedWith);
            if (auto *model = datasetModel(cell))
                model->typeInto(cell, openedWith);
        }
    }
    return ZebraDelegate::eventFilter(watched, event);
}
