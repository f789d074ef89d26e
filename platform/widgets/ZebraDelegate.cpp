#include "ZebraDelegate.h"

QColor ZebraDelegate::stripeColor()
{
    return QColor(0xA6, 0xCA, 0xF0);
}

void ZebraDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (isStriped(index.row()) && !(option->state & QStyle::State_Selected))
        option->backgroundBrush = stripeColor();
}
