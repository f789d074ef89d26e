// tsn-status-scan: the file scan of a backup as TesDemo's status window runs
// it (offscreen, with its progress labels and event processing), stopped when
// the scan ends. Prints the number of files found and the seconds taken.
//
//   tsn-status-scan FOLDER
#include "Status.h"
#include "Version.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: tsn-status-scan FOLDER\n");
        return 1;
    }
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath("data")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath("config")));
    ReadVersionInfo();

    QWidget owner;
    TBackupJob job;
    job.IncludeNames = {std::string(argv[1]) + "/*.* /S"};
    job.Destination = home.filePath("archive").toStdString();
    job.BaseName = "Backup";
    TStatusForm status(&owner, job);
    std::size_t found = 0;
    // The scan's end stops the run: only the scan is measured.
    status.Tessarn.OnEndFileScan = [&](const std::string &, TReaction &reaction) {
        found = status.Tessarn.FileEntries().size();
        reaction = AW_ABORT;
    };
    // The end-of-run message box and the finished window close themselves.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            box->done(QMessageBox::Ok);
        else if (status.Finished)
            status.accept();
    });
    closer.start(20);

    QElapsedTimer clock;
    clock.start();
    status.exec();
    std::printf("%zu files in %.3f s\n", found, double(clock.elapsed()) / 1000.0);
    return found > 0 ? 0 : 1;
}
