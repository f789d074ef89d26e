#pragma once

#include "FieldLink.h"

#include <QCheckBox>

// A check box bound to a yes/no field (stored 1/0), or to a text field when
// valueChecked/valueUnchecked are given ("SIM"/"NAO").
class DBCheckBox : public QCheckBox
{
    Q_OBJECT
    Q_PROPERTY(QString dataField MEMBER m_dataField)
    Q_PROPERTY(QString valueChecked READ valueChecked WRITE setValueChecked)
    Q_PROPERTY(QString valueUnchecked READ valueUnchecked WRITE setValueUnchecked)
    Q_PROPERTY(bool readOnly READ isReadOnly WRITE setReadOnly)

public:
    explicit DBCheckBox(QWidget *parent = nullptr);

    void bind(Dataset *dataset, const QString &field = {}) { m_link->bind(dataset, field); }
    FieldLink *link() const { return m_link; }

    QString valueChecked() const { return m_valueChecked; }
    void setValueChecked(const QString &value) { m_valueChecked = value; }
    QString valueUnchecked() const { return m_valueUnchecked; }
    void setValueUnchecked(const QString &value) { m_valueUnchecked = value; }
    // Shown normally but not changeable (unlike a disabled box, still
    // readable); it is so as well while its row is not being edited.
    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }

protected:
    void nextCheckState() override;

private:
    void showValue();

    FieldLink *m_link;
    QString m_dataField;
    QString m_valueChecked;
    QString m_valueUnchecked;
    bool m_readOnly = false;
};
