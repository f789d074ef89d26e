#pragma once

#include <QObject>

class QDialog;

// Qt's dialogs close on Esc, dropping whatever the user had pending; the
// registers and the information box close only through their close box or
// their own buttons. Installed on such a window, Esc does nothing there (an
// open grid editor or a popup list still takes its own Esc first).
class EscapeKeepsOpen : public QObject
{
    Q_OBJECT
public:
    static void install(QDialog *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};
