#pragma once

#include "VideoSource.h"

#include <QCameraDevice>

#include <memory>
#include <optional>

class QCamera;
class QMediaCaptureSession;
class QVideoSink;

// The system's cameras through Qt Multimedia, always on its GStreamer
// backend (its FFmpeg backend crashes on machines without an audio device).
class QtVideoSource final : public VideoSource
{
    Q_OBJECT

public:
    explicit QtVideoSource(QObject *parent = nullptr);
    ~QtVideoSource() override;

    QStringList devices() const override;
    [[nodiscard]] bool start(const QString &device, QSize wanted, QString *error) override;
    void stop() override;
    bool isRunning() const override;
    QList<QSize> frameSizes() const override;
    [[nodiscard]] bool setFrameSize(QSize size) override;
    QSize frameSize() const override;

private:
    // The device's first format of that resolution, if it offers one.
    std::optional<QCameraFormat> formatOf(QSize size) const;

    QCameraDevice m_device;
    std::unique_ptr<QMediaCaptureSession> m_session;
    std::unique_ptr<QVideoSink> m_sink;
    std::unique_ptr<QCamera> m_camera;
};
