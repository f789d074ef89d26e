#pragma once

// Picks a file in the next file dialog a window under test opens (Qt's own
// dialog: the test sets Qt::AA_DontUseNativeDialogs).

#include <QApplication>
#include <QFileDialog>
#include <QTimer>

class FileDialogAnswerer : public QObject
{
public:
    explicit FileDialogAnswerer(QString file)
        : m_file(std::move(file))
    {
        connect(&m_poll, &QTimer::timeout, this, [this] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog || m_answered)
                return;
            m_answered = true;
            if (m_file.isEmpty()) {
                QMetaObject::invokeMethod(dialog, "reject");
                return;
            }
            dialog->selectFile(m_file);
            QMetaObject::invokeMethod(dialog, "accept");
        });
        m_poll.start(0);
    }
    bool answered() const { return m_answered; }

private:
    QString m_file; // empty: the user cancels
    QTimer m_poll;
    bool m_answered = false;
};
