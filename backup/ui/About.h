// The about box: the start picture with the version and credit lines.
#pragma once

#include <QDialog>
#include <QPixmap>

class QPushButton;

class TAboutForm : public QDialog
{
    Q_OBJECT
public:
    explicit TAboutForm(QWidget *parent = nullptr);

    QPushButton *OKButton;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_picture;
};
