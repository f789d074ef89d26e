#pragma once

#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class TForm_WebCam;
}
class TForm_CPR;
class VideoSource;

// "WebCam": the live picture of a capture device and the capture of the
// shown member's photo, stored in the photo folder under the member's name
// (never over another member's file) and handed to the register, which
// then is in edit mode until the member is saved or the change cancelled.
//
// Without any capture device the window says so and closes; the register
// and the member being edited stay as they were.
class TForm_WebCam : public QDialog
{
    Q_OBJECT
public:
    explicit TForm_WebCam(TForm_CPR *registro);
    ~TForm_WebCam() override;

    VideoSource *video() const { return m_video.get(); }

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void btnStartClick();
    void btnStopClick();
    void btnCaptureClick();
    void btnProClick();

private:
    void FormActivate();
    void mostraQuadro();

    std::unique_ptr<Ui::TForm_WebCam> ui;
    TForm_CPR *m_registro;
    std::unique_ptr<VideoSource> m_video;
    bool m_activated = false;
    QString m_ultimaCaptura; // file of this opening's last capture
};
