#pragma once
// The progress observer the windows use: after a second of work (so short
// reports never flash it) a small modal window shows the pages done and a
// "Cancelar" button. The work runs on the GUI thread (a report's rows come
// from the window's own database connection); between steps the window is
// repainted at most ten times a second, so the program never looks hung.
#include "ReportProgress.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QString>

class QProgressDialog;
class QWidget;

namespace report {

class ProgressWindow : public ProgressObserver
{
public:
    // `title`: the report's name, shown as the window's title.
    ProgressWindow(QWidget *parent, QString title);
    ~ProgressWindow() override;
    ProgressWindow(const ProgressWindow &) = delete;
    ProgressWindow &operator=(const ProgressWindow &) = delete;

    bool progress(Stage stage, int done, int total) override;

    static constexpr int ShowAfterMs = 1000;
    static constexpr int RepaintEveryMs = 100;

private:
    QWidget *m_parent;
    QString m_title;
    QElapsedTimer m_started;
    QElapsedTimer m_lastRepaint;
    QPointer<QProgressDialog> m_window;
};

} // namespace report
