// The picture and the credit text shared by the splash window and the about
// box.
#pragma once

#include <QPixmap>
#include <QStringList>

class QPainter;

// The 400 x 247 start picture.
QPixmap SplashPicture();

// A credit line, or an empty entry for the 8-pixel gap between blocks.
struct TCreditLine
{
    QString text;
    bool gap = false;
};

QList<TCreditLine> SplashCreditLines();
QList<TCreditLine> AboutCreditLines();

// Draws the lines from (170, 95) downwards, in the credits font; with
// background set, each line is drawn on that colour.
void DrawCreditLines(QPainter &painter, const QList<TCreditLine> &lines, const QColor *background);
