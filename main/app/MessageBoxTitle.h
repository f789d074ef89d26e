#pragma once

#include <QObject>

class QApplication;

// Every message box of the program carries one title: its own when it has
// one ("Salvar", "Cuidado!!!", a window's caption), otherwise the
// application title "..:: Programa Vesmar para Igrejas ::..". Left alone, a
// box without a title would show the bare program name instead, which the
// desktop puts there for an empty caption.
//
// A box is also made wide enough for its title to show whole in the title
// bar of a desktop, whose bold caption font and buttons take more room than
// Qt's own allowance for the title.
class MessageBoxTitle : public QObject
{
    Q_OBJECT
public:
    // Installs the rule for every message box the application shows.
    static void install(QApplication &app);

    // The width a box needs for `title` to show whole.
    static int widthFor(const QString &title);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};
