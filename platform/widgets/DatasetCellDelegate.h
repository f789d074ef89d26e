#pragma once

#include "ZebraDelegate.h"

class DatasetModel;

// How a DBGrid paints and edits its cells. Painting is the zebra's; a cell
// editor is a one-line edit that follows its column's case rule and hands
// each key to the row as it is typed (DatasetModel::typeInto). A command
// that acts while the editor is still open (a navigator button, a menu, the
// close box) therefore finds the text in the row it was typed into, and an
// editor closed by a change of rows has nothing left to write anywhere else.
//
// Esc in the editor puts back the value the cell had when the editor opened
// (or when its row was last stored). An editor still open when its row is
// stored or cancelled becomes read-only, as the row's other controls do.
class DatasetCellDelegate : public ZebraDelegate
{
    Q_OBJECT
public:
    using ZebraDelegate::ZebraDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    mutable bool m_typing = false;
};
