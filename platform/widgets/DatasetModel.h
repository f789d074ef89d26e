#pragma once

#include <QAbstractTableModel>
#include <QPointer>
#include <QString>
#include <QVector>

#include "CharCase.h"
#include "Dataset.h"
class QWidget;

// How a grid column shows its field.
struct GridColumn
{
    enum class Kind { Text, Date, Money };

    QString field;
    QString caption; // empty: the field name
    int width = 0; // pixels; 0 leaves the view's default
    Kind kind = Kind::Text;
    CharCase::Mode charCase = CharCase::Normal; // what the cell editor turns typed letters into
};

// The rows of a Dataset as a table model, one column per GridColumn. Edits
// made in a cell go to the dataset like typing into a bound control: only
// the cells of the row being edited or inserted can be typed into (while
// the dataset browses none can, as no bound control can), and the field is
// set. A refused edit shows the database's error and changes nothing. A
// text of blanks only is no value: it stores NULL.
class DatasetModel final : public QAbstractTableModel
{
    Q_OBJECT
public:
    DatasetModel(Dataset *dataset, QWidget *errorOwner);

    Dataset *dataset() const { return m_dataset; }
    // Without columns, every field of the dataset is shown.
    void setColumns(const QVector<GridColumn> &columns);
    const QVector<GridColumn> &columns() const { return m_columns; }
    void setEditable(bool editable) { m_editable = editable; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

    GridColumn columnAt(int column) const { return shownColumns().value(column); }
    // A key typed into a cell editor: the text goes to the row at once, like
    // typing into a bound edit, so whatever acts next acts on what is on
    // screen. A date or amount still being typed waits for the next key.
    void typeInto(const QModelIndex &index, const QString &text);

private:
    void rowsReplacedOrMoved();
    void currentRowEdited();
    QString fieldOf(int column) const;
    QVector<GridColumn> shownColumns() const;

    QPointer<Dataset> m_dataset;
    QWidget *m_errorOwner;
    QVector<GridColumn> m_columns;
    int m_shownRows = 0;
    int m_shownColumns = 0;
    bool m_editable = true;
};
