#pragma once

#include <QColor>
#include <QStyledItemDelegate>

// Grid rows with an even record number (the 2nd, 4th, ... row) are painted
// in the stripe colour so long lists stay readable; a selected row keeps the
// selection colour. Most grids stripe light blue, some grey; an invalid
// colour paints no stripes.
class ZebraDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit ZebraDelegate(QObject *parent = nullptr, QColor stripe = lightBlue());

    static QColor lightBlue() { return QColor(0xDF, 0xEF, 0xFF); }
    static QColor grey() { return QColor(0xB0, 0xB0, 0xB0); }

    QColor stripeColor() const { return m_stripe; }
    // Row numbers count from 0, record numbers from 1.
    static bool isStriped(int row) { return row % 2 == 1; }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    QColor m_stripe;
};
