/*
 * A frameless splash window that paints its picture, a frame and the credit lines. It starts a
 * single-shot timer each time it is shown and hides itself when that timer fires. WaitForSplash
 * runs the event loop until the window is hidden.
 */
#include "Splash.h"

#include "SplashArt.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTimer>

TSplashForm *SplashForm = nullptr;

namespace {
constexpr int SplashMilliseconds = 4000;
constexpr int FrameWidth = 3;
} // namespace

TSplashForm::TSplashForm()
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint)
    , Timer1(new QTimer(this))
    , m_picture(SplashPicture())
{
    setObjectName(QStringLiteral("SplashForm"));
    setFixedSize(m_picture.size());
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(SplashMilliseconds);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &TSplashForm::Timer1Timer);
    // Centred on the primary screen. Without a screen it keeps its default position.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

void TSplashForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    Timer1->start();
}

void TSplashForm::Timer1Timer()
{
    hide();
}

void TSplashForm::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_picture);
    painter.setPen(QPen(Qt::black, FrameWidth));
    painter.setBrush(Qt::NoBrush);
    // Inset so the three-pixel pen stays inside the window's edges.
    painter.drawRect(rect().adjusted(1, 1, -2, -2));
    DrawCreditLines(painter, SplashCreditLines(), nullptr);
}

void WaitForSplash()
{
    // WaitForMoreEvents blocks until an event arrives, such as the timer's, so this loop does not
    // spin. A null SplashForm returns at once.
    while (SplashForm && SplashForm->isVisible())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}
