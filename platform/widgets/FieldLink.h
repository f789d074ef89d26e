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
// Writing: the control hands over each value the user types, and it goes to
// the row being edited or inserted. The control does not hear back its own
// writes, so the cursor stays where the user left it.
// Locking: while the dataset browses (or is closed) no key, paste, drop,
// pick or click of the user changes the field. A change starts only from a
// window's own command (edit, insert: "Alterar", "Incluir", the navigator's
// buttons), never from keys that happened to reach a field; whatever the
// window sets, a bound edit is read-only then, and a bound drop-down list
// takes no key, wheel or click. A window may lock a control further (the
// edit's own setReadOnly, a check box's readOnly): the control is read-only
// while either says so.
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
    // The user may change the field now: the dataset is editing or
    // inserting a row and the field is one that can be written.
    bool canWrite() const;
    // Stores a value typed by the user; an invalid QVariant stores NULL.
    // Errors of the dataset reach the user through the handler guard; a
    // value that cannot be stored (browsing, closed dataset, computed
    // column) is dropped and the control shows the stored value again.
    void write(const QVariant &value);

    // Shows the value again (also called by the dataset's signals).
    void refresh();

    // The window's own read-only wish for a bound edit (QLineEdit or
    // QPlainTextEdit), or'ed with the lock above. The edit classes route
    // their setReadOnly here; a call through the base class (a window's
    // loop over its QLineEdits) is seen too, when it changes the edit.
    void setReadOnly(bool readOnly);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyLock();
    bool isLocked() const { return m_dataset && !canWrite(); }
    bool controlReadOnly() const;

    QWidget *m_control;
    Refresh m_refresh;
    QPointer<Dataset> m_dataset;
    QString m_field;
    bool m_writing = false;
    bool m_ownReadOnly = false;
    bool m_locking = false;
};
