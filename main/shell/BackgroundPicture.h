#pragma once

#include <QPixmap>
#include <QWidget>

// The main window's background picture. It takes whatever room the window
// gives it and never asks for more: a picture that fits is drawn at its own
// size, a larger one is scaled down to fit with its proportions kept; either
// way centred across and aligned to the top, under the toolbar.
class BackgroundPicture : public QWidget
{
    Q_OBJECT
public:
    explicit BackgroundPicture(QWidget *parent = nullptr);

    void setPixmap(const QPixmap &picture);
    QPixmap pixmap() const { return m_picture; }
    // Where the picture is drawn in a widget of `area`'s size.
    static QRect placement(QSize picture, QSize area);

    QSize sizeHint() const override { return {}; }
    QSize minimumSizeHint() const override { return {}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_picture;
};
