// F1 anywhere in the program: the help page of the window or wizard page in
// use opens in the desktop's browser. Ctrl+Shift+F1 shows the topic name and
// offers to copy it (for whoever writes the help page).
#pragma once

#include <QObject>
#include <QString>

class QWidget;

class THelpKeyHandler : public QObject
{
    Q_OBJECT
public:
    // Installs the handler on the application; helpFile is the HTML page
    // whose anchors are the topic names.
    static void Install(const QString &helpFile);

    // The topic for the given active window (null: none is active).
    static QString HelpTopicFor(const QWidget *active);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit THelpKeyHandler(const QString &helpFile, QObject *parent);
    void HandleHelpKey(Qt::KeyboardModifiers modifiers);

    QString m_helpFile;
};
