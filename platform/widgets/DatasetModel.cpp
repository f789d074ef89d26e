/*
 * Presents a Dataset as a table model and turns cell edits into field writes. The constructor
 * connects three dataset signals. Row and state changes go to rowsReplacedOrMoved, which resets
 * the model only when the row or column count differs from m_shownRows/m_shownColumns and
 * otherwise repaints every cell. A field change repaints only the current row. Columns come from
 * setColumns or, when none are set, from the dataset's field names. setData converts text by
 * column kind and calls setField inside guarded, whose result it returns.
 */
#include "DatasetModel.h"

#include "Dataset.h"
#include "DateText.h"
#include "HandlerGuard.h"
#include "Money.h"
#include "MoneyInput.h"
#include "SingleLineText.h"

#include <QWidget>

#include <stdexcept>

DatasetModel::DatasetModel(Dataset *dataset, QWidget *errorOwner)
    : QAbstractTableModel(errorOwner)
    , m_dataset(dataset)
    , m_errorOwner(errorOwner)
{
    connect(dataset, &Dataset::rowChanged, this, &DatasetModel::rowsReplacedOrMoved);
    connect(dataset, &Dataset::stateChanged, this, &DatasetModel::rowsReplacedOrMoved);
    connect(dataset, &Dataset::dataChanged, this, &DatasetModel::currentRowEdited);
    // Records the first shape, so the counts compared on later notices start from what the view
    // was told.
    rowsReplacedOrMoved();
}

void DatasetModel::setColumns(const QVector<GridColumn> &columns)
{
    beginResetModel();
    m_columns = columns;
    // The counts are taken inside the reset so the next notice compares against the new column
    // list.
    m_shownRows = rowCount();
    m_shownColumns = columnCount();
    endResetModel();
}

QVector<GridColumn> DatasetModel::shownColumns() const
{
    // An explicit column list always wins; without one, an inactive dataset gives no columns at
    // all.
    if (!m_columns.isEmpty() || !m_dataset || !m_dataset->isActive())
        return m_columns;
    QVector<GridColumn> all;
    for (const QString &field : m_dataset->fieldNames())
        all.append({field, {}, 0, GridColumn::Kind::Text});
    return all;
}

QString DatasetModel::fieldOf(int column) const
{
    // value() returns a default GridColumn for an out-of-range column, so the field is then empty.
    return shownColumns().value(column).field;
}

int DatasetModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_dataset || !m_dataset->isActive())
        return 0;
    return m_dataset->recordCount();
}

int DatasetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(shownColumns().size());
}

QVariant DatasetModel::data(const QModelIndex &index, int role) const
{
    if (index.isValid() && role == Qt::TextAlignmentRole) {
        // Amounts line up on their last digit, as in a ledger.
        if (shownColumns().value(index.column()).kind == GridColumn::Kind::Money)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const GridColumn column = shownColumns().value(index.column());
    // A configured column naming a field the dataset lacks shows no data rather than reaching
    // valueAt.
    if (!m_dataset->hasField(column.field))
        return {};
    const QVariant value = m_dataset->valueAt(index.row(), column.field);
    if (!value.isValid())
        return QString();
    switch (column.kind) {
    case GridColumn::Kind::Date:
        return DateText::toBr(DateText::dateFromIso(value.toString()));
    case GridColumn::Kind::Money:
        return Money::fromRaw(value.toLongLong()).toString();
    case GridColumn::Kind::Text:
        break;
    }
    return value.toString();
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    const GridColumn column = shownColumns().value(section);
    return column.caption.isEmpty() ? column.field : column.caption;
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    // Only the dataset's current row (recNo) can ever be editable; setEditable(false) turns off
    // every cell.
    if (!m_editable || !index.isValid() || !m_dataset || index.row() != m_dataset->recNo())
        return flags;
    const Dataset::State state = m_dataset->state();
    if ((state == Dataset::State::Edit || state == Dataset::State::Insert)
        && m_dataset->isFieldWritable(fieldOf(index.column())))
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool DatasetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const GridColumn column = shownColumns().value(index.column());
    const QString text = value.toString();
    return guarded(m_errorOwner, [&] {
        // An unchanged text writes nothing. An editor closing after its keys were already typed
        // into the row finds the same text and calls no setField.
        if (text == data(index, Qt::EditRole).toString())
            return;
        QVariant stored;
        // An empty text leaves stored invalid; it reaches setField as the empty value.
        if (!text.isEmpty()) {
            switch (column.kind) {
            case GridColumn::Kind::Date: {
                const QDate date = DateText::fromBr(text);
                // The throw ends the lambda before setField, so the field keeps its value and
                // guarded's false becomes setData's result.
                if (!date.isValid())
                    throw std::runtime_error(
                        QStringLiteral("'%1' não é uma data válida.").arg(text).toStdString());
                stored = date;
                break;
            }
            case GridColumn::Kind::Money: {
                QString error;
                const auto money = MoneyInput::parse(text, &error);
                if (!money)
                    throw std::runtime_error(error.toStdString());
                stored = QVariant::fromValue(*money);
                break;
            }
            case GridColumn::Kind::Text:
                // A text of blanks only also leaves stored invalid, like an empty one.
                if (!text.trimmed().isEmpty())
                    stored = singleLineText(text);
                break;
            }
        }
        // A money value goes to setField as a Money taken out of the variant; an empty one goes as
        // the invalid variant.
        if (column.kind == GridColumn::Kind::Money && stored.isValid())
            m_dataset->setField(column.field, stored.value<Money>());
        else
            m_dataset->setField(column.field, stored);
    });
}

void DatasetModel::typeInto(const QModelIndex &index, const QString &text)
{
    switch (columnAt(index.column()).kind) {
    case GridColumn::Kind::Date:
        // A date that does not yet parse is not written; the row keeps its last value until the
        // text parses. An empty text passes and clears the field.
        if (!text.isEmpty() && !DateText::fromBr(text).isValid())
            return;
        break;
    case GridColumn::Kind::Money:
        if (!text.trimmed().isEmpty() && !MoneyInput::parse(text))
            return;
        break;
    case GridColumn::Kind::Text:
        break;
    }
    // setData still checks flags, so a key reaching a row no longer in Edit or Insert writes
    // nothing.
    setData(index, text, Qt::EditRole);
}

void DatasetModel::rowsReplacedOrMoved()
{
    // A move keeps the shape; an open, close, insert or delete changes it.
    if (rowCount() != m_shownRows || columnCount() != m_shownColumns) {
        beginResetModel();
        m_shownRows = rowCount();
        m_shownColumns = columnCount();
        endResetModel();
    } else if (m_shownRows > 0 && m_shownColumns > 0) {
        emit dataChanged(index(0, 0), index(m_shownRows - 1, m_shownColumns - 1));
    }
}

void DatasetModel::currentRowEdited()
{
    const int row = m_dataset->recNo();
    // A recNo outside the shown rows, such as a negative one, repaints nothing.
    if (row >= 0 && row < m_shownRows && m_shownColumns > 0)
        emit dataChanged(index(row, 0), index(row, m_shownColumns - 1));
}
