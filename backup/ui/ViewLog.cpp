/*
 * A dialog that shows a log file as plain text and can delete the file named when it was built.
 */
#include "ViewLog.h"

#include <QFile>
#include <QPushButton>

TViewLogForm::TViewLogForm(const QString &logFileName, QWidget *owner)
    : QDialog(owner,
              Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint
                  | Qt::WindowCloseButtonHint)
    , m_logFileName(logFileName)
{
    setupUi(this);
    // Without an owner the window keeps its default position.
    if (owner) {
        const QRect frame = owner->geometry();
        move(frame.left() + (frame.width() - width()) / 2, frame.top() + (frame.height() - height()) / 2);
    }
    connect(DeleteButton, &QPushButton::clicked, this, &TViewLogForm::DeleteButtonClick);
}

bool TViewLogForm::LoadFromFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The text is decoded with the local 8-bit encoding.
    RichEdit->setPlainText(QString::fromLocal8Bit(file.readAll()));
    return true;
}

void TViewLogForm::DeleteButtonClick()
{
    // Removes the file named at construction and disables the button whether or not the removal
    // succeeded.
    QFile::remove(m_logFileName);
    DeleteButton->setEnabled(false);
}
