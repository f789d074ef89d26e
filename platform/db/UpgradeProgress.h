#pragma once

#include <QString>

#include <functional>

// What a schema upgrade is doing, for a window that shows it while it runs
// (a large file takes many seconds).
struct UpgradeProgress
{
    enum class Stage {
        Copying, // the copy of the file as it was is being written
        Upgrading, // the steps are running
        Finished, // done, whether it worked or not
    };
    Stage stage = Stage::Copying;
    QString path;
    int fromVersion = 0;
    int toVersion = 0;
};

// Called when an upgrade enters a stage and then every few thousand steps
// of SQLite's work while it runs, on the thread that opens the file: the
// place to keep a window painted. It must not use the connection.
using UpgradeObserver = std::function<void(const UpgradeProgress &)>;
