#include "About.h"

#include "SplashArt.h"
#include "Version.h"

#include <QPainter>
#include <QPushButton>

TAboutForm::TAboutForm(QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , OKButton(new QPushButton(QStringLiteral("OK"), this))
    , m_picture(SplashPicture())
{
    setObjectName(QStringLiteral("AboutForm"));
    setWindowTitle(QStringLiteral("About ") + VersionInfo().ProductName);
    setFixedSize(m_picture.size());
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    OKButton->adjustSize();
    OKButton->move(width() - OKButton->width() - 8, height() - OKButton->height() - 8);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
}

void TAboutForm::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_picture);
    const QColor background = palette().color(QPalette::Window);
    DrawCreditLines(painter, AboutCreditLines(), &background);
}
