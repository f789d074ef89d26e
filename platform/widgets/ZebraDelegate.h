#pragma once

#include <QColor>
#include <QStyledItemDelegate>

// Grid rows with an even record number (the 2nd, 4th, ... row) are painted
// light blue so long lists stay readable; a selected row keeps the
// selection colour.
class ZebraDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static QColor stripeColor();
    // Row numbers count from 0, record numbers from 1.
    static bool isStriped(int row) { return row % 2 == 1; }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};
