// tsn-status-run: a backup as TesDemo's status window runs it (offscreen, with
// its progress labels and event processing, every message box answered OK).
// Prints the number of files and the seconds taken.
//
//   tsn-status-run scan FOLDER            only the file scan: stopped when it ends
//   tsn-status-run backup FOLDER ARCHIVE  the whole backup of FOLDER, no
//                                         compression, CRCs on, archive state kept
//                                         (what tsn-archive backup does)
#include "Status.h"
#include "Version.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool scanOnly = argc == 3 && std::strcmp(argv[1], "scan") == 0;
    const bool backup = argc == 4 && std::strcmp(argv[1], "backup") == 0;
    if (!scanOnly && !backup) {
        std::fprintf(stderr,
                     "usage: tsn-status-run scan FOLDER\n"
                     "       tsn-status-run backup FOLDER ARCHIVE\n");
        return 1;
    }
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath("data")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath("config")));
    ReadVersionInfo();

    QWidget owner;
    TBackupJob job;
    job.IncludeNames = {std::string(argv[2]) + "/*.* /S"};
    job.HiddenFiles = true;
    job.KeepArchiveFlags = true;
    if (backup) {
        const QFileInfo archive(QString::fromLocal8Bit(argv[3]));
        job.Destination = archive.path().toStdString();
        job.BaseName = archive.fileName().toStdString();
    } else {
        job.Destination = home.filePath("archive").toStdString();
        job.BaseName = "Backup";
    }
    TStatusForm status(&owner, job);
    std::size_t found = 0;
    if (scanOnly) {
        // The scan's end stops the run: only the scan is measured.
        status.Tessarn.OnEndFileScan = [&](const std::string &, TReaction &reaction) {
            found = status.Tessarn.FileEntries().size();
            reaction = AW_ABORT;
        };
    }
    // The first disk's question, the end-of-run message box and the finished
    // window are answered within a few milliseconds; the run has a thread of
    // its own, so a timer that fired without pause would take the core the
    // bench gives both.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            if (QAbstractButton *ok = box->button(QMessageBox::Ok))
                ok->click();
            else
                box->done(QMessageBox::Ok);
        } else if (status.Finished)
            status.accept();
    });
    closer.start(5);

    QElapsedTimer clock;
    clock.start();
    status.exec();
    if (backup)
        found = std::size_t(status.Tessarn.Statistic().FilesDone);
    std::printf("%zu files in %.3f s\n", found, double(clock.elapsed()) / 1000.0);
    if (backup && status.ResultCode != 0) {
        std::fprintf(stderr, "tsn-status-run: the backup ended with code %d\n", int(status.ResultCode));
        return 1;
    }
    return found > 0 ? 0 : 1;
}
