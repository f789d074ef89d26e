#pragma once

#include "VideoSource.h"

#include <QThread>

#include <atomic>

// A capture device that needs no hardware: one device, "Câmera de teste
// (imagens geradas)", whose frames (a colour gradient, a moving bar, the frame
// number and the time) are drawn on a thread of its own about 30 times a second and
// delivered like a real camera's.
class TestVideoSource final : public VideoSource
{
    Q_OBJECT

public:
    static QString deviceName();

    explicit TestVideoSource(QObject *parent = nullptr);
    ~TestVideoSource() override;

    QStringList devices() const override;
    [[nodiscard]] bool start(const QString &device, QSize wanted, QString *error) override;
    void stop() override;
    bool isRunning() const override;
    QList<QSize> frameSizes() const override;
    [[nodiscard]] bool setFrameSize(QSize size) override;
    QSize frameSize() const override;

    // Frames drawn since start (read from any thread).
    int framesDrawn() const { return m_frames; }
    // The thread frames are drawn on, while running.
    QThread *captureThread() const { return m_thread; }

    static QImage drawFrame(QSize size, int number);

private:
    QThread *m_thread = nullptr;
    std::atomic<QSize> m_size{QSize(0, 0)}; // read by the drawing thread
    std::atomic<int> m_frames{0};
};
