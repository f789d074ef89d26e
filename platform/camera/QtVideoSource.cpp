/*
 * Captures from the system's cameras with Qt Multimedia, naming each by its description. start()
 * finds the named device and builds a camera, a video sink and a capture session that joins them.
 * It routes each sink frame through deliverFrame(), sets the format nearest the wanted size and
 * starts the camera, while stop() stops and destroys all three. m_device outlives stop(), so
 * frameSizes() and setFrameSize() look up formats on the last device started.
 */
#include "QtVideoSource.h"

#include <QCamera>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoSink>

namespace {

// Must hold before Qt Multimedia loads its backend.
void useGStreamer()
{
    qputenv("QT_MEDIA_BACKEND", "gstreamer");
}

// Sets the backend before listing, since listing may be the first use of Qt Multimedia.
QList<QCameraDevice> cameras()
{
    useGStreamer();
    return QMediaDevices::videoInputs();
}

} // namespace

QtVideoSource::QtVideoSource(QObject *parent)
    : VideoSource(parent)
{
    useGStreamer();
}

QtVideoSource::~QtVideoSource()
{
    stop();
}

QStringList QtVideoSource::devices() const
{
    QStringList names;
    for (const QCameraDevice &camera : cameras())
        names.append(camera.description());
    return names;
}

bool QtVideoSource::start(const QString &device, QSize wanted, QString *error)
{
    // Releases any camera already running, so a second start() never leaves two capture sessions.
    stop();
    const QList<QCameraDevice> found = cameras();
    const auto chosen = std::find_if(found.begin(), found.end(), [&](const QCameraDevice &camera) {
        // Two devices with the same description resolve to the first one listed.
        return camera.description() == device;
    });
    if (chosen == found.end()) {
        if (error)
            *error = QStringLiteral("A câmera \"%1\" não foi encontrada.").arg(device);
        return false;
    }
    m_device = *chosen;
    m_camera = std::make_unique<QCamera>(m_device);
    m_sink = std::make_unique<QVideoSink>();
    m_session = std::make_unique<QMediaCaptureSession>();
    m_session->setCamera(m_camera.get());
    m_session->setVideoSink(m_sink.get());
    // The sink may report from the pipeline's thread: a direct connection
    // keeps the conversion there, and deliverFrame() hands over the image.
    connect(
        m_sink.get(), &QVideoSink::videoFrameChanged, this,
        [this](const QVideoFrame &frame) { deliverFrame(frame.toImage()); }, Qt::DirectConnection);
    // A device that lists no formats keeps its own size; frameSize() tells it.
    if (const auto format = formatOf(closestSize(frameSizes(), wanted)))
        m_camera->setCameraFormat(*format);
    m_camera->start();
    // On failure, stop() tears down what was built, so isRunning() is false afterwards.
    if (m_camera->error() != QCamera::NoError) {
        if (error)
            *error = QStringLiteral("A câmera \"%1\" não pôde ser ativada: %2")
                         .arg(device, m_camera->errorString());
        stop();
        return false;
    }
    return true;
}

void QtVideoSource::stop()
{
    if (m_camera)
        m_camera->stop();
    // The session goes first, before the camera and sink it was given.
    m_session.reset();
    m_camera.reset();
    m_sink.reset();
}

bool QtVideoSource::isRunning() const
{
    return m_camera && m_camera->isActive();
}

QList<QSize> QtVideoSource::frameSizes() const
{
    QList<QSize> sizes;
    // Several formats can share a resolution; each resolution is listed once, in the device's
    // order.
    for (const QCameraFormat &format : m_device.videoFormats())
        if (!sizes.contains(format.resolution()))
            sizes.append(format.resolution());
    return sizes;
}

bool QtVideoSource::setFrameSize(QSize size)
{
    const auto format = formatOf(size);
    // False when no camera runs or the device offers no format of that size.
    if (!m_camera || !format)
        return false;
    m_camera->setCameraFormat(*format);
    return true;
}

std::optional<QCameraFormat> QtVideoSource::formatOf(QSize size) const
{
    for (const QCameraFormat &format : m_device.videoFormats())
        if (format.resolution() == size)
            return format;
    return std::nullopt;
}

QSize QtVideoSource::frameSize() const
{
    return m_camera ? m_camera->cameraFormat().resolution() : QSize();
}
