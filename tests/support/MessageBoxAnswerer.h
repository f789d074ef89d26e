#pragma once

// Answers the message boxes a window under test opens with exec(), so a
// QTest-driven flow can go through a confirmation or an error box. Each box
// is answered with the next button of the script (the last one repeats) and
// its text is recorded for the test to check.

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QObject>
#include <QPushButton>
#include <QStringList>
#include <QTimer>

#include <utility>

class MessageBoxAnswerer : public QObject
{
public:
    explicit MessageBoxAnswerer(QList<QMessageBox::StandardButton> answers = {QMessageBox::Ok})
        : m_answers(std::move(answers))
    {
        QObject::connect(&m_poll, &QTimer::timeout, this, [this] { answerOpenBox(); });
        m_poll.start(0);
    }

    // Texts of the boxes answered so far, in order.
    const QStringList &texts() const { return m_texts; }
    // The button each box had as its default, in order.
    const QList<QMessageBox::StandardButton> &defaults() const { return m_defaults; }
    const QList<QMessageBox::Icon> &icons() const { return m_icons; }
    const QStringList &titles() const { return m_titles; }

private:
    void answerOpenBox()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || box->property("answered").toBool())
            return;
        box->setProperty("answered", true);
        m_texts.append(box->text());
        m_titles.append(box->windowTitle());
        m_icons.append(box->icon());
        QAbstractButton *byDefault = box->defaultButton();
        m_defaults.append(byDefault ? box->standardButton(byDefault) : QMessageBox::NoButton);
        const auto answer = m_answers.size() > 1 ? m_answers.takeFirst() : m_answers.value(0);
        if (QAbstractButton *button = box->button(answer))
            button->click();
        else
            box->reject();
    }

    QList<QMessageBox::StandardButton> m_answers;
    QStringList m_texts;
    QStringList m_titles;
    QList<QMessageBox::Icon> m_icons;
    QList<QMessageBox::StandardButton> m_defaults;
    QTimer m_poll;
};
