// Shows a run log; the user may delete the log file from here.
#pragma once

#include <QDialog>

class QPushButton;
class QTextEdit;

class TViewLogForm : public QDialog
{
    Q_OBJECT
public:
    // logFileName is the file "Apagar Log" deletes.
    TViewLogForm(const QString &logFileName, QWidget *owner);

    // Shows the file's text; false when it cannot be read.
    bool LoadFromFile(const QString &fileName);

    QTextEdit *RichEdit;
    QPushButton *DeleteButton;
    QPushButton *CloseButton;

private slots:
    void DeleteButtonClick();

private:
    QString m_logFileName;
};
