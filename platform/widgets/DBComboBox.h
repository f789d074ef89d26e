#pragma once

#include "FieldLink.h"

#include <QComboBox>

// A drop-down list of fixed texts ("SIM"/"NAO", "DEBITO"/"CREDITO") bound to
// a text field. A stored value that is not among the items shows as an
// empty box and stays stored until the user picks an item.
class DBComboBox : public QComboBox
{
    Q_OBJECT
    Q_PROPERTY(QString dataField MEMBER m_dataField)

public:
    explicit DBComboBox(QWidget *parent = nullptr);

    void bind(Dataset *dataset, const QString &field = {}) { m_link->bind(dataset, field); }
    FieldLink *link() const { return m_link; }

private:
    void showValue();

    FieldLink *m_link;
    QString m_dataField;
};
