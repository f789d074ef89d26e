#pragma once

// Types text into a widget key by key, as a user would. QTest::keyClicks
// aborts on characters outside ASCII ("ç", "ã"); those are sent as key
// events that carry the character as their text.

#include <QString>
#include <QTest>
#include <QWidget>

inline void typeText(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(widget, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}
