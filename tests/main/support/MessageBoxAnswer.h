#pragma once

// Drives the message boxes a window shows while a test runs one of its
// handlers: records what the box said and presses the given button.

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <functional>

struct SeenBox
{
    bool shown = false;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};

// Runs `action`; the first message box it opens is answered with `answer`.
inline SeenBox answerMessageBox(const std::function<void()> &action,
                                QMessageBox::StandardButton answer = QMessageBox::Ok)
{
    SeenBox seen;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || seen.shown)
            return;
        seen.shown = true;
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        seen.defaultButton = box->standardButton(box->defaultButton());
        if (QAbstractButton *button = box->button(answer))
            button->click();
        else
            box->reject();
    });
    poll.start();
    action();
    return seen;
}
