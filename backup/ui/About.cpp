/*
 * Shows the about box as a fixed-size tool window the size of the splash picture, titled with the
 * product name, painting the credit lines over the picture against the window colour.
 */
#include "About.h"

#include "SplashArt.h"
#include "Version.h"

#include <QPainter>

TAboutForm::TAboutForm(QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , m_picture(SplashPicture())
{
    setupUi(this);
    setWindowTitle(QStringLiteral("About ") + VersionInfo().ProductName);
    setFixedSize(m_picture.size());
}

void TAboutForm::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_picture);
    const QColor background = palette().color(QPalette::Window);
    DrawCreditLines(painter, AboutCreditLines(), &background);
}
