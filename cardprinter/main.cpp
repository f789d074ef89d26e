// Vozodezivedu, the card printer. Started by Vesmar's badge window; reads the
// badge queue of the church database named in Vesmar.ini (read-only) and
// prints the members' cards through the card designer.
#include "VesmarFiles.h"
#include "uDM.h"
#include "uPrincipal.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPalette>
#include <QTranslator>

int main(int argc, char *argv[])
{
    VesmarFiles::configurePlatform();
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    QTranslator qtPortuguese;
    if (qtPortuguese.load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&qtPortuguese);
    // "Cyan Dusk": the program's own look, a cyan-toned Fusion palette.
    app.setStyle(QStringLiteral("Fusion"));
    QPalette cyanDusk;
    cyanDusk.setColor(QPalette::Window, QColor(0xD6, 0xEC, 0xEF));
    cyanDusk.setColor(QPalette::Button, QColor(0xBF, 0xE1, 0xE6));
    cyanDusk.setColor(QPalette::Highlight, QColor(0x1E, 0x6F, 0x7C));
    cyanDusk.setColor(QPalette::HighlightedText, Qt::white);
    app.setPalette(cyanDusk);

    TFormPrincipal FormPrincipal;
    TDM dm;
    DM = &dm;
    if (!dm.isConnected()) {
        const TDM::ConnectionNotice notice = dm.connectionNotice();
        QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), notice.text, QMessageBox::Ok);
        box.setInformativeText(notice.reason);
        box.exec();
    }
    FormPrincipal.showMaximized();
    const int result = app.exec();
    DM = nullptr;
    return result;
}
