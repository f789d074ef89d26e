/*
 * Paints a real QTableView through ZebraDelegate and reads back pixels at cell centres. Counting
 * rows from zero, the odd rows carry the stripe colour and the even rows do not, for both
 * lightBlue and grey, and a selected row shows the selection instead. A default-constructed
 * delegate stripes with lightBlue.
 */
#include "ZebraDelegate.h"

#include <QImage>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

// Painted pixels of a real table view: the 2nd and 4th rows are light blue,
// the others are not, and a selected striped row shows the selection instead.
TEST(ZebraDelegate, PaintsEveryEvenRecordInItsStripeColourUnlessSelected)
{
    for (const QColor stripe : {ZebraDelegate::lightBlue(), ZebraDelegate::grey()}) {
        SCOPED_TRACE(stripe.name().toStdString());
        QStandardItemModel model(5, 1);
        // Empty items leave the cell centre free of text, so the sampled pixel is background.
        for (int row = 0; row < 5; ++row)
            model.setItem(row, 0, new QStandardItem(QString()));
        QTableView view;
        view.setModel(&model);
        view.setItemDelegate(new ZebraDelegate(&view, stripe));
        view.resize(300, 300);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

        auto rowColour = [&view](int row) {
            const QImage shot = view.viewport()->grab().toImage();
            const QRect cell = view.visualRect(view.model()->index(row, 0));
            return QColor(shot.pixel(cell.center()));
        };

        // With no selection and no current index, neither a highlight nor a focus frame can change
        // the sampled colour.
        view.clearSelection();
        view.setCurrentIndex(QModelIndex());
        for (int row = 0; row < 5; ++row) {
            SCOPED_TRACE(row);
            EXPECT_EQ(rowColour(row) == stripe, row % 2 == 1);
        }

        view.selectRow(1);
        EXPECT_NE(rowColour(1), stripe);
        EXPECT_EQ(rowColour(3), stripe);
    }
}

TEST(ZebraDelegate, LightBlueIsTheFormsOwnColour)
{
    EXPECT_EQ(ZebraDelegate::lightBlue().name(), QStringLiteral("#dfefff"));
    EXPECT_EQ(ZebraDelegate().stripeColor(), ZebraDelegate::lightBlue());
}
