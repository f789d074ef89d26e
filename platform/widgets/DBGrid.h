#pragma once

#include "DatasetModel.h"
#include "ZebraDelegate.h"

#include <QTableView>

// A grid over a Dataset. The grid's current row and the dataset's current
// row are the same row: picking a row moves the dataset (posting a pending
// row first), and moving the dataset elsewhere moves the grid. Cells are
// editable unless the grid is read-only: a read-only grid (the list windows)
// opens no editor and its model refuses every write, so nothing reaches the
// dataset through it. With zebra on, every second row is painted in the
// stripe colour, light blue unless the window asks for another (grey).
//
//   ui->DBGrid1->setDataset(DM->Query_Grupos, {{"NOME_GRUPO", "Grupo", 300}});
class DBGrid : public QTableView
{
    Q_OBJECT
    Q_PROPERTY(bool zebra READ zebra WRITE setZebra)
    Q_PROPERTY(bool readOnly READ isReadOnly WRITE setReadOnly)
    Q_PROPERTY(QColor stripeColor READ stripeColor WRITE setStripeColor)

public:
    explicit DBGrid(QWidget *parent = nullptr);

    void setDataset(Dataset *dataset, const QVector<GridColumn> &columns = {});
    Dataset *dataset() const;
    DatasetModel *datasetModel() const { return m_model; }

    bool zebra() const { return m_zebra; }
    void setZebra(bool zebra);
    QColor stripeColor() const { return m_stripe; }
    void setStripeColor(const QColor &stripe);
    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly);

    // Opens the editor on the first cell of the dataset's current row that
    // can be typed into, with the keyboard focus in it, so that the keys
    // that follow reach that row. False (and nothing happens) when the grid
    // cannot be typed into: read-only, hidden, disabled or no such cell.
    bool editCurrentRow();

private:
    void followDataset();
    void pickRow(const QModelIndex &current, const QModelIndex &previous);
    void applyWidths();
    void applyDelegate();

    DatasetModel *m_model = nullptr;
    bool m_zebra = false;
    QColor m_stripe = ZebraDelegate::lightBlue();
    bool m_readOnly = false;
    bool m_following = false;
};
