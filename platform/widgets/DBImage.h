#pragma once

#include "FieldLink.h"

#include <QLabel>

// A picture whose file is named by a field: the shown file is the folder
// prefix followed directly by the field's value (the way photos are kept:
// the photo folder setting plus the bare file name). An empty value or a
// missing file shows no picture. Display only; stretched to the box.
class DBImage : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(QString dataField MEMBER m_dataField)

public:
    explicit DBImage(QWidget *parent = nullptr);

    void bind(Dataset *dataset, const QString &field = {}) { m_link->bind(dataset, field); }
    FieldLink *link() const { return m_link; }

    void setPathPrefix(const QString &prefix);
    // The file shown, or empty.
    QString shownFile() const { return m_shownFile; }

private:
    void showValue();

    FieldLink *m_link;
    QString m_dataField;
    QString m_prefix;
    QString m_shownFile;
};
