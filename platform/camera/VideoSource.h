#pragma once

#include <QImage>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QSize>
#include <QStringList>

#include <atomic>
#include <memory>

// A video capture device as the photo windows use it: list the devices,
// start one at the frame size closest to the one wanted, read the latest
// frame, stop. Frames arrive on the capture system's own thread; the source
// keeps the latest one and tells its own thread with frameReady(), at most
// once per frame the window has not yet drawn.
class VideoSource : public QObject
{
    Q_OBJECT

public:
    ~VideoSource() override;

    // Names of the capture devices, in the system's order.
    virtual QStringList devices() const = 0;
    // Starts `device` at the frame size closest to `wanted`; false and the
    // reason (Portuguese) when it cannot start.
    [[nodiscard]] virtual bool start(const QString &device, QSize wanted, QString *error) = 0;
    // Releases the device; safe to call when nothing runs.
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;
    // Frame sizes the started device offers, and choosing one of them.
    virtual QList<QSize> frameSizes() const = 0;
    [[nodiscard]] virtual bool setFrameSize(QSize size) = 0;
    virtual QSize frameSize() const = 0;

    // A copy of the latest frame; null before the first one.
    QImage latestFrame() const;

    // Of `sizes`, the one nearest to `wanted` (by width and height); an
    // invalid size for an empty list.
    static QSize closestSize(const QList<QSize> &sizes, QSize wanted);

signals:
    void frameReady();
    // Emitted on the capture thread; a queued connection turns it into
    // frameReady() on the source's own thread.
    void frameArrived(QPrivateSignal);

protected:
    explicit VideoSource(QObject *parent = nullptr);
    // Any thread: keeps `frame` as the latest and signals frameReady() on
    // the source's thread.
    void deliverFrame(const QImage &frame);

private:
    mutable QMutex m_mutex;
    QImage m_latest;
    std::atomic_bool m_notifyPending{false};
};

// The capture backend in use: the test device when the environment variable
// VESMAR_CAMERA is "teste" (its one device says so in its name), otherwise
// the system's cameras through Qt Multimedia on GStreamer.
std::unique_ptr<VideoSource> createVideoSource(QObject *parent = nullptr);
