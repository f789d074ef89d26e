/*
 * Only the background brush changes, after the base class has filled the option, so the text and
 * the rest of the styling stay as the base delegate set them.
 */
#include "ZebraDelegate.h"

ZebraDelegate::ZebraDelegate(QObject *parent, QColor stripe)
    : QStyledItemDelegate(parent)
    , m_stripe(stripe)
{ }

void ZebraDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (m_stripe.isValid() && isStriped(index.row()) && !(option->state & QStyle::State_Selected))
        option->backgroundBrush = m_stripe;
}
