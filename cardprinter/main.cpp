// Vozodezivedu, the card printer. Started by Vesmar's badge window; reads the
// badge queue of the church database named in Vesmar.ini (read-only) and
// prints the members' cards through the card designer.
#include "uDM.h"
#include "uPrincipal.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    QTranslator qtPortuguese;
    if (qtPortuguese.load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&qtPortuguese);
    app.setStyle(QStringLiteral("Fusion"));

    TFormPrincipal FormPrincipal;
    TDM dm;
    DM = &dm;
    if (!dm.isConnected())
        QMessageBox::information(nullptr, QApplication::applicationName(),
                                 QStringLiteral("Erro de Conexão com o Banco de Dados, verifique se o caminho está correto."));
    FormPrincipal.showMaximized();
    const int result = app.exec();
    DM = nullptr;
    return result;
}
