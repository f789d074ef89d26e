/*
 * Implements the throttled observer behind the report windows. Each call reports a cancel first,
 * then returns early during the first second or the repaint interval. Otherwise it builds the
 * dialog on first need, updates the label and bar for the stage, and runs pending events.
 */
#include "ProgressWindow.h"

#include <QApplication>
#include <QProgressDialog>

namespace report {

ProgressWindow::ProgressWindow(QWidget *parent, QString title)
    : m_parent(parent)
    , m_title(std::move(title))
{
    m_started.start();
}

ProgressWindow::~ProgressWindow()
{
    delete m_window;
}

bool ProgressWindow::progress(Stage stage, int done, int total)
{
    if (m_window && m_window->wasCanceled())
        return false;
    if (m_started.elapsed() < ShowAfterMs
        || (m_lastRepaint.isValid() && m_lastRepaint.elapsed() < RepaintEveryMs))
        return true;
    m_lastRepaint.start();
    if (!m_window) {
        m_window = new QProgressDialog(m_parent);
        m_window->setObjectName(QStringLiteral("ProgressoDoRelatorio"));
        m_window->setWindowTitle(m_title);
        m_window->setCancelButtonText(QStringLiteral("Cancelar"));
        m_window->setWindowModality(Qt::ApplicationModal);
        // progress() enforces the one-second delay itself, so the dialog shows as soon as it is
        // built. Auto reset and auto close are off so that reaching the total neither hides nor
        // rewinds it.
        m_window->setMinimumDuration(0);
        m_window->setAutoReset(false);
        m_window->setAutoClose(false);
        m_window->setMinimumWidth(360);
    }
    switch (stage) {
    case Stage::Reading:
        m_window->setLabelText(QStringLiteral("Lendo os dados: %L1 registros...").arg(done));
        break;
    case Stage::Layout:
        m_window->setLabelText(QStringLiteral("Montando as páginas: %L1 prontas...").arg(done));
        break;
    case Stage::Drawing:
        m_window->setLabelText(QStringLiteral("Gerando a página %L1 de %L2...").arg(done).arg(total));
        break;
    }
    // Without a total the bar moves to and fro.
    m_window->setRange(0, total);
    m_window->setValue(total > 0 ? done : 0);
    m_window->show();
    // This lets the dialog paint and a click on Cancelar arrive while the work keeps the GUI
    // thread busy.
    QApplication::processEvents();
    return !m_window->wasCanceled();
}

} // namespace report
