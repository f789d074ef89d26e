#include "DBImage.h"

#include <QPixmap>

DBImage::DBImage(QWidget *parent)
    : QLabel(parent)
    , m_link(new FieldLink(this, [this] { showValue(); }))
{
    setScaledContents(true);
}

void DBImage::bind(Dataset *dataset, const QString &field)
{
    m_link->bind(dataset, !field.isEmpty() ? field
                          : !m_dataField.isEmpty() ? m_dataField : objectName());
}

void DBImage::setPathPrefix(const QString &prefix)
{
    m_prefix = prefix;
    showValue();
}

void DBImage::showValue()
{
    const QString name = m_link->value().toString();
    QPixmap picture;
    if (!name.isEmpty() && picture.load(m_prefix + name))
        m_shownFile = m_prefix + name;
    else
        m_shownFile.clear();
    setPixmap(picture);
}
