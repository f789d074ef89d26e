/*
 * Ties a table view to a Dataset through a DatasetModel. setDataset builds the model and wires the
 * selection's current changes to pickRow, which moves the dataset, and the dataset's rowChanged to
 * followDataset, which moves the grid. m_following marks the grid moves made by followDataset, so
 * pickRow does not send them back to the dataset. Read-only mode turns off the edit triggers and
 * also makes the model not editable. The zebra and stripe colour settings rebuild the cell
 * delegate.
 */
#include "DBGrid.h"

#include "Dataset.h"
#include "DatasetCellDelegate.h"
#include "HandlerGuard.h"

#include <QHeaderView>

DBGrid::DBGrid(QWidget *parent)
    : QTableView(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setAlternatingRowColors(false);
    verticalHeader()->setVisible(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setStretchLastSection(true);
    // A grid disabled for display only (the users' list) still shows which
    // row is current, in the usual colours and readable over the stripes.
    QPalette colours = palette();
    for (auto role : {QPalette::Highlight, QPalette::HighlightedText, QPalette::Text})
        colours.setColor(QPalette::Disabled, role, colours.color(QPalette::Active, role));
    setPalette(colours);
    // Only the edit triggers change here, since m_model is still null.
    setReadOnly(false);
    applyDelegate();
}

void DBGrid::setDataset(Dataset *dataset, const QVector<GridColumn> &columns)
{
    // A second call deletes the previous model and builds a new one.
    delete m_model;
    m_model = new DatasetModel(dataset, this);
    m_model->setColumns(columns);
    m_model->setEditable(!m_readOnly);
    setModel(m_model);
    // setModel creates a new selection model, so this connection is made after it.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, &DBGrid::pickRow);
    connect(dataset, &Dataset::rowChanged, this, &DBGrid::followDataset);
    connect(m_model, &QAbstractItemModel::modelReset, this, &DBGrid::applyWidths);
    applyWidths();
    followDataset();
}

Dataset *DBGrid::dataset() const
{
    return m_model ? m_model->dataset() : nullptr;
}

void DBGrid::setZebra(bool zebra)
{
    m_zebra = zebra;
    applyDelegate();
}

void DBGrid::setStripeColor(const QColor &stripe)
{
    m_stripe = stripe;
    applyDelegate();
}

void DBGrid::applyDelegate()
{
    QAbstractItemDelegate *old = itemDelegate();
    // An invalid colour is passed when zebra is off.
    setItemDelegate(new DatasetCellDelegate(this, m_zebra ? m_stripe : QColor()));
    // Only a delegate this grid created is deleted, and later, since the view may still be using
    // it; a delegate parented elsewhere is left alone.
    if (old && old->parent() == this)
        old->deleteLater();
}

void DBGrid::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers
                             : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                            | QAbstractItemView::AnyKeyPressed);
    if (m_model)
        m_model->setEditable(!readOnly);
}

bool DBGrid::editCurrentRow()
{
    Dataset *data = dataset();
    if (m_readOnly || !isVisible() || !isEnabled() || !data || !data->isActive() || data->recNo() < 0)
        return false;
    // Example: with column 0 hidden and column 1 editable, the editor opens on column 1 of the
    // current row.
    for (int column = 0; column < m_model->columnCount(); ++column) {
        const QModelIndex cell = m_model->index(data->recNo(), column);
        if (isColumnHidden(column) || !(m_model->flags(cell) & Qt::ItemIsEditable))
            continue;
        setFocus(Qt::OtherFocusReason);
        setCurrentIndex(cell);
        scrollTo(cell);
        edit(cell);
        return true;
    }
    return false;
}

void DBGrid::applyWidths()
{
    if (!m_model)
        return;
    const auto &columns = m_model->columns();
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].width > 0)
            setColumnWidth(i, columns[i].width);
}

void DBGrid::followDataset()
{
    Dataset *data = dataset();
    if (!data || !data->isActive() || data->recNo() < 0)
        return;
    // Keeps the user's column when following, so moving the dataset from row 2 to row 5 while on
    // column 3 lands on cell (5, 3).
    const int column = currentIndex().isValid() ? currentIndex().column() : 0;
    const QModelIndex target = m_model->index(data->recNo(), column);
    // If the grid is already there, returning avoids a selection change and any call to pickRow.
    if (!target.isValid() || target == currentIndex())
        return;
    m_following = true;
    // Selected also while the grid is disabled, so the current row shows.
    QItemSelectionModel::SelectionFlags select = QItemSelectionModel::ClearAndSelect;
    if (selectionBehavior() == QAbstractItemView::SelectRows)
        select |= QItemSelectionModel::Rows;
    selectionModel()->setCurrentIndex(target, select);
    m_following = false;
}

void DBGrid::pickRow(const QModelIndex &current, const QModelIndex &)
{
    Dataset *data = dataset();
    // Moves made by followDataset and rows already current are ignored. A refused move queues
    // followDataset, so the grid goes back once the current-change handling has finished.
    if (m_following || !data || !current.isValid() || current.row() == data->recNo())
        return;
    // A pending row that the database refuses keeps the dataset where it
    // was; the grid goes back there too.
    if (!guarded(this, [&] { data->moveTo(current.row()); }))
        QMetaObject::invokeMethod(this, &DBGrid::followDataset, Qt::QueuedConnection);
}
