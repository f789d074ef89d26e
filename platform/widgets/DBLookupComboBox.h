#pragma once

#include "FieldLink.h"

#include <QComboBox>
#include <QPointer>
#include <QVariant>

// A drop-down list of the rows of a list dataset (the groups, the
// congregations...), showing `listField` and standing for `keyField`.
// Bound to a field of another dataset, it shows the row whose key that field
// holds and stores the key of the row the user picks. Unbound, it is a
// picker whose keyValue() the window reads.
//
// Like the lookup boxes the windows were designed with, showing a value also
// moves the list dataset to that row (when the list is not being edited), so
// a window can read the other columns of the shown row from the list.
class DBLookupComboBox : public QComboBox
{
    Q_OBJECT
    Q_PROPERTY(QString dataField MEMBER m_dataField)
    Q_PROPERTY(QString keyField READ keyField WRITE setKeyField)
    Q_PROPERTY(QString listField READ listField WRITE setListField)

public:
    explicit DBLookupComboBox(QWidget *parent = nullptr);

    void setListSource(Dataset *list, const QString &keyField = {}, const QString &listField = {});
    void bind(Dataset *dataset, const QString &field = {}) { m_link->bind(dataset, field); }
    FieldLink *link() const { return m_link; }

    QString keyField() const { return m_keyField; }
    void setKeyField(const QString &field) { m_keyField = field; }
    QString listField() const { return m_listField; }
    void setListField(const QString &field) { m_listField = field; }

    // Key of the shown row; invalid when none is shown.
    QVariant keyValue() const;
    void setKeyValue(const QVariant &key);

signals:
    // The user picked a row (bound or not).
    void keyPicked(const QVariant &key);

private:
    void fillList();
    void showKey(const QVariant &key);
    void syncListDataset(const QVariant &key);

    FieldLink *m_link;
    QPointer<Dataset> m_list;
    QString m_dataField;
    QString m_keyField;
    QString m_listField;
    QVariant m_key; // shown key, kept while the list is reloaded
};
