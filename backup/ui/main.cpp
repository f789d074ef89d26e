// TesDemo, the backup utility: version strings, splash, then the main window.
#include "Main.h"
#include "Splash.h"
#include "UiPaths.h"
#include "Version.h"

#include <QApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qtbase"),
                     QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&qtTexts);

    // The engine's temporary files go to the program's data folder too.
    qputenv("TMP", QFile::encodeName(ProgramDataFolder() + QStringLiteral("tmp")));

    ReadVersionInfo();
    TSplashForm splash;
    SplashForm = &splash;
    splash.show();
    splash.repaint();
    QApplication::processEvents();

    app.setApplicationName(QStringLiteral("TesDemo"));
    TMainForm mainForm(app.arguments().mid(1));
    mainForm.show();
    const int result = app.exec();
    SplashForm = nullptr;
    return result;
}
