/*
 * Simulates a camera with one device whose frames are drawn on a QThread that start() creates.
 * Each pass draws a frame at the current frameSize(), hands it to deliverFrame(), counts it and
 * sleeps 33 ms. The size and the count are atomics shared between the caller's thread and the
 * drawing thread. stop() joins the thread before deleting it, and the destructor calls stop().
 */
#include "TestVideoSource.h"

#include <QPainter>
#include <QTime>

QString TestVideoSource::deviceName()
{
    return QStringLiteral("Câmera de teste (imagens geradas)");
}

TestVideoSource::TestVideoSource(QObject *parent)
    : VideoSource(parent)
{ }

TestVideoSource::~TestVideoSource()
{
    stop();
}

QStringList TestVideoSource::devices() const
{
    return {deviceName()};
}

QList<QSize> TestVideoSource::frameSizes() const
{
    return {QSize(320, 240), QSize(640, 480), QSize(1280, 720)};
}

bool TestVideoSource::setFrameSize(QSize size)
{
    // May be called while running: the next frame drawn uses the new size.
    if (!frameSizes().contains(size))
        return false;
    m_size = size;
    return true;
}

QSize TestVideoSource::frameSize() const
{
    return m_size;
}

bool TestVideoSource::isRunning() const
{
    return m_thread != nullptr;
}

QImage TestVideoSource::drawFrame(QSize size, int number)
{
    QImage frame(size, QImage::Format_RGB32);
    QPainter painter(&frame);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, QColor(30, 60, 140));
    gradient.setColorAt(1, QColor(220, 180, 90));
    painter.fillRect(frame.rect(), gradient);
    const int bar = size.width() / 8;
    // The bar slides 8 pixels per frame from fully off the left edge; at width 320 (bar 40) it is
    // at x = -40 on frame 0, at 0 on frame 5, and back at -40 on frame 45.
    painter.fillRect((number * 8) % (size.width() + bar) - bar, 0, bar, size.height(),
                     QColor(255, 255, 255, 90));
    painter.setPen(Qt::white);
    // The clock makes every frame unique, as a real camera's are.
    painter.drawText(frame.rect(), Qt::AlignCenter,
                     QStringLiteral("%1\n%2").arg(number).arg(
                         QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz"))));
    return frame;
}

bool TestVideoSource::start(const QString &device, QSize wanted, QString *error)
{
    // Checked before stop(), so naming an unknown device leaves a running source untouched.
    if (device != deviceName()) {
        if (error)
            *error = QStringLiteral("A câmera \"%1\" não foi encontrada.").arg(device);
        return false;
    }
    stop();
    // Wanted 800x600 gives 640x480: distance 160+120 = 280, against 840 and 600 for the others.
    m_size = closestSize(frameSizes(), wanted); // its list is never empty
    m_frames = 0;
    m_thread = QThread::create([this] {
        while (!QThread::currentThread()->isInterruptionRequested()) {
            deliverFrame(drawFrame(frameSize(), m_frames));
            ++m_frames;
            QThread::msleep(33);
        }
    });
    m_thread->start();
    return true;
}

void TestVideoSource::stop()
{
    if (!m_thread)
        return;
    m_thread->requestInterruption();
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
}
