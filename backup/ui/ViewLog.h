// Shows a run log; the user may delete the log file from here.
#pragma once

#include "ui_ViewLog.h"

#include <QDialog>

class TViewLogForm : public QDialog, public Ui::TViewLogForm
{
    Q_OBJECT
public:
    // logFileName is the file "Apagar Log" deletes.
    TViewLogForm(const QString &logFileName, QWidget *owner);

    // Shows the file's text; false when it cannot be read.
    bool LoadFromFile(const QString &fileName);

private slots:
    void DeleteButtonClick();

private:
    QString m_logFileName;
};
