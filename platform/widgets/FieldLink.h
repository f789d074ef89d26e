#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>

#include "Dataset.h"
class QWidget;

// The tie between one control and one field of a Dataset, shared by every
// data-aware control.
//
// Reading: whenever the dataset opens, closes, moves to another row, cancels
// or changes the field, the control is asked to show the value again.
// Writing: the control hands over each value the user types; the first one
// puts the row into editing (on an empty dataset it appends the row the
// user is typing into). The control does not hear back its own writes, so
// the cursor stays where the user left it.
class FieldLink : public QObject
{
    Q_OBJECT
public:
    using Refresh = std::function<void()>;

    FieldLink(QWidget *control, Refresh refresh);

    // An empty field name takes the control's "dataField" property (in a
    // form: <property name="dataField" stdset="0">), or else its object
    // name, as forms name a bound control after its column.
    void bind(Dataset *dataset, const QString &field = {});
    Dataset *dataset() const { return m_dataset; }
    QString field() const { return m_field; }

    // The dataset is open and the field exists, so there is a value to show.
    bool hasValue() const;
    // The field's value on the current row; invalid when there is none.
    QVariant value() const;
    // False while the dataset is closed or the field cannot be written.
    bool canWrite() const;
    // Stores a value typed by the user; an invalid QVariant stores NULL.
    // Errors of the dataset reach the user through the handler guard; a
    // value that cannot be stored (closed dataset, computed column) is
    // dropped and the control shows the stored value again.
    void write(const QVariant &value);

    // Shows the value again (also called by the dataset's signals).
    void refresh();

private:
    QWidget *m_control;
    Refresh m_refresh;
    QPointer<Dataset> m_dataset;
    QString m_field;
    bool m_writing = false;
};
