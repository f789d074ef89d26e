/*
 * Draws one stored pixmap: setPixmap keeps it and schedules a repaint, and paintEvent asks
 * placement() where it goes at the widget's current size.
 */
#include "BackgroundPicture.h"

#include <QPainter>

BackgroundPicture::BackgroundPicture(QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
}

void BackgroundPicture::setPixmap(const QPixmap &picture)
{
    m_picture = picture;
    update();
}

QRect BackgroundPicture::placement(QSize picture, QSize area)
{
    if (picture.isEmpty() || area.isEmpty())
        return {};
    QSize drawn = picture;
    if (drawn.width() > area.width() || drawn.height() > area.height())
        drawn.scale(area, Qt::KeepAspectRatio);
    // For example, a 400 x 300 picture in a 1000 x 200 area scales to 266 x 200 and starts at x
    // 367; y is always 0.
    return QRect(QPoint((area.width() - drawn.width()) / 2, 0), drawn);
}

void BackgroundPicture::paintEvent(QPaintEvent *)
{
    const QRect target = placement(m_picture.size(), size());
    if (target.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(target, m_picture);
}
