// The about box: the start picture with the version and credit lines.
#pragma once

#include "ui_About.h"

#include <QDialog>
#include <QPixmap>

class TAboutForm : public QDialog, public Ui::TAboutForm
{
    Q_OBJECT
public:
    explicit TAboutForm(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_picture;
};
