/*
 * Routes F1 presses from anywhere in the application to a help page. One handler object, installed
 * as an application-wide event filter, catches the key. The topic comes from the active modal
 * widget or else the active window, and it opens as an anchor of the HTML help file. With
 * Ctrl+Shift, the topic is shown instead so it can be copied.
 */
#include "HelpKey.h"

#include "ErrorReport.h"

#include "Main.h"
#include "Selection.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QMessageBox>
#include <QUrl>

THelpKeyHandler::THelpKeyHandler(const QString &helpFile, QObject *parent)
    : QObject(parent)
    , m_helpFile(helpFile)
{ }

void THelpKeyHandler::Install(const QString &helpFile)
{
    // A second Install only changes the help file of the handler already installed, so a key event
    // is never filtered twice.
    static THelpKeyHandler *installed = nullptr;
    if (installed) {
        installed->m_helpFile = helpFile;
        return;
    }
    // Parented to the application object, which owns it from then on.
    installed = new THelpKeyHandler(helpFile, qApp);
    qApp->installEventFilter(installed);
}

QString THelpKeyHandler::HelpTopicFor(const QWidget *active)
{
    QString topic;
    // For the main window, the topic is the object name of its current wizard page, e.g.
    // "BackupWhere"; a selection form uses its caption instead.
    if (!active || active == MainForm)
        topic = MainForm ? MainForm->CurrentPageName() : QString();
    else if (qobject_cast<const TSelectionForm *>(active))
        topic = active->windowTitle();
    else
        topic = active->objectName();
    // Only the first "Form" is removed, and spaces become underscores: the object name
    // "StatusForm" gives "Status", and the caption "Select Files" gives "Select_Files".
    const qsizetype form = topic.indexOf(QLatin1String("Form"));
    if (form >= 0)
        topic.remove(form, 4);
    topic.replace(QLatin1Char(' '), QLatin1Char('_'));
    return topic;
}

bool THelpKeyHandler::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto *key = static_cast<QKeyEvent *>(event);
        // F1 is consumed whatever the modifiers, so the widget it was meant for never receives it.
        if (key->key() == Qt::Key_F1) {
            HandleHelpKey(key->modifiers());
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void THelpKeyHandler::HandleHelpKey(Qt::KeyboardModifiers modifiers)
{
    // A modal dialog takes precedence over the window behind it.
    QWidget *active = QApplication::activeModalWidget();
    if (!active)
        active = QApplication::activeWindow();
    const QString topic = HelpTopicFor(active);
    if (modifiers.testFlag(Qt::ControlModifier) && modifiers.testFlag(Qt::ShiftModifier)) {
        const QString caption = active ? active->windowTitle() : QString();
        const auto answer = QMessageBox::information(
            active, ApplicationTitle(),
            QStringLiteral("Window - ") + caption + QStringLiteral("\n\nTopic ID - ") + topic
                + QStringLiteral("\n\nClick OK to copy this Topic ID\nto the clipboard or Cancel to abort."),
            QMessageBox::Ok | QMessageBox::Cancel);
        if (answer == QMessageBox::Ok)
            QApplication::clipboard()->setText(topic);
        return;
    }
    // The topic becomes the URL fragment, so the browser opens the page at that anchor.
    QUrl page = QUrl::fromLocalFile(m_helpFile);
    page.setFragment(topic);
    QDesktopServices::openUrl(page);
}
