#pragma once

#include "UpgradeProgress.h"

#include <QElapsedTimer>
#include <QWidget>

class QLabel;

// The window Vesmar shows while it upgrades the church database at start
// (a file of 300,000 members takes many seconds): what is being done and a
// busy bar, with no way to stop the upgrade halfway. It appears at the
// first report, is repainted between SQLite's steps, takes no input, and
// goes when the upgrade is over.
class UpgradeProgressWindow : public QWidget
{
public:
    UpgradeProgressWindow();

    // What the platform calls while an upgrade runs (see
    // Database::setUpgradeObserver); the window must outlive its use.
    UpgradeObserver observer();

private:
    void report(const UpgradeProgress &progress);

    QLabel *m_text;
    QElapsedTimer m_sincePaint;
};
