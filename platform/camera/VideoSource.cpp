/*
 * Keeps the latest frame under a mutex and turns deliveries from any thread into frameReady() on
 * the source's own thread, coalescing them with a pending flag. closestSize() picks a frame size
 * and createVideoSource() picks the backend.
 */
#include "VideoSource.h"

#include "QtVideoSource.h"
#include "TestVideoSource.h"

#include <cstdlib>
#include <limits>

VideoSource::VideoSource(QObject *parent)
    : QObject(parent)
{
    connect(
        this, &VideoSource::frameArrived, this,
        [this] {
            // Cleared before emitting, so a frame delivered while frameReady() is handled queues a
            // fresh notice.
            m_notifyPending = false;
            emit frameReady();
        },
        Qt::QueuedConnection);
}

VideoSource::~VideoSource() = default;

QImage VideoSource::latestFrame() const
{
    QMutexLocker lock(&m_mutex);
    return m_latest;
}

void VideoSource::deliverFrame(const QImage &frame)
{
    {
        QMutexLocker lock(&m_mutex);
        m_latest = frame;
    }
    // One queued notice at a time: a slow window skips frames instead of
    // piling up events.
    if (!m_notifyPending.exchange(true))
        emit frameArrived(QPrivateSignal());
}

QSize VideoSource::closestSize(const QList<QSize> &sizes, QSize wanted)
{
    QSize best;
    int bestDistance = std::numeric_limits<int>::max();
    for (const QSize &size : sizes) {
        const int distance =
            std::abs(size.width() - wanted.width()) + std::abs(size.height() - wanted.height());
        // Strict comparison keeps the first of equal distances: for 650x490, 640x480 beats a later
        // 660x500, both at 20.
        if (distance < bestDistance) {
            best = size;
            bestDistance = distance;
        }
    }
    return best;
}

std::unique_ptr<VideoSource> createVideoSource(QObject *parent)
{
    if (qEnvironmentVariable("VESMAR_CAMERA") == QLatin1String("teste"))
        return std::make_unique<TestVideoSource>(parent);
    return std::make_unique<QtVideoSource>(parent);
}
