// The start picture shown while the program starts; it hides itself four
// seconds after it was shown, and the main window waits for that.
#pragma once

#include <QPixmap>
#include <QWidget>

class QTimer;

class TSplashForm : public QWidget
{
    Q_OBJECT
public:
    TSplashForm();

    QTimer *Timer1;

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private slots:
    void Timer1Timer();

private:
    QPixmap m_picture;
};

// The splash while it exists (the start block creates it); null otherwise.
extern TSplashForm *SplashForm;

// Processes events until the splash is no longer visible.
void WaitForSplash();
