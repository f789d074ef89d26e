#pragma once

#include "FieldLink.h"

#include <QPlainTextEdit>

// A multi-line text bound to a memo field. Unlike a plain memo, Enter moves
// on to the next control in entry windows; line breaks are typed with
// Shift+Enter. maxLength 0 means no limit.
class DBMemo : public QPlainTextEdit
{
    Q_OBJECT
    Q_PROPERTY(QString dataField MEMBER m_dataField)
    Q_PROPERTY(int maxLength READ maxLength WRITE setMaxLength)

public:
    explicit DBMemo(QWidget *parent = nullptr);

    void bind(Dataset *dataset, const QString &field = {}) { m_link->bind(dataset, field); }
    FieldLink *link() const { return m_link; }
    // The window's own lock; the edit is read-only as well while its row is
    // not being edited (see FieldLink).
    void setReadOnly(bool readOnly) { m_link->setReadOnly(readOnly); }

    int maxLength() const { return m_maxLength; }
    void setMaxLength(int length) { m_maxLength = length; }

private:
    void showValue();
    void store();

    FieldLink *m_link;
    QString m_dataField;
    int m_maxLength = 0;
    bool m_showing = false;
};
