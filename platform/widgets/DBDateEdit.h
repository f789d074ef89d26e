#pragma once

#include "FieldLink.h"

#include <QDate>
#include <QLineEdit>

// A date bound to a date field, typed as dd/mm/yyyy or picked from a
// calendar, that may also be left empty (NULL), which QDateEdit cannot.
// A complete date is stored as it is typed; clearing the edit stores NULL;
// leaving the edit with an impossible date shows an error and brings back
// the stored date.
class DBDateEdit : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(QString dataField MEMBER m_dataField)

public:
    explicit DBDateEdit(QWidget *parent = nullptr);

    void bind(Dataset *dataset, const QString &field = {}) { m_link->bind(dataset, field); }
    FieldLink *link() const { return m_link; }
    // The window's own lock; the edit is read-only as well while its row is
    // not being edited (see FieldLink).
    void setReadOnly(bool readOnly) { m_link->setReadOnly(readOnly); }

    // The date shown; invalid when the edit is empty or incomplete.
    QDate date() const;
    // Sets the date as if the user had picked it (stored when bound).
    void pickDate(const QDate &date);

private:
    void showValue();
    void store();
    void checkOnLeave();
    void showCalendar();
    bool isBlank() const;

    FieldLink *m_link;
    QString m_dataField;
};
