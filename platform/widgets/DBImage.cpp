/*
 * Loads the picture named by prefix plus field value whenever the value is shown or the prefix
 * changes. The path is recorded only when the load succeeds.
 */
#include "DBImage.h"

#include <QPixmap>

DBImage::DBImage(QWidget *parent)
    : QLabel(parent)
    , m_link(new FieldLink(this, [this] { showValue(); }))
{
    setScaledContents(true);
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
