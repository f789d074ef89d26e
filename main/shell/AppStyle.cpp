/*
 * Sets up the program's look and language at start: the resources are registered once, the Fusion
 * style and the bundled style sheet are applied, and Qt's own Brazilian Portuguese translation is
 * installed as the default locale.
 */
#include "AppStyle.h"

#include <QApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QStyleFactory>
#include <QTranslator>

// Q_INIT_RESOURCE cannot stand inside a namespace.
static void initVesmarResources()
{
    Q_INIT_RESOURCE(Vesmar);
}

namespace AppStyle {

void loadResources()
{
    // The static initializer runs the registration on the first call only, so every window may
    // call this again freely; the comma operator gives the initializer its value.
    static const bool loaded = (initVesmarResources(), true);
    (void)loaded;
}

void apply(QApplication &app)
{
    loadResources();
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QFile sheet(QStringLiteral(":/estilo.qss"));
    if (sheet.open(QIODevice::ReadOnly | QIODevice::Text))
        app.setStyleSheet(QString::fromUtf8(sheet.readAll()));
}

void installPortuguese(QApplication &app)
{
    const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    QLocale::setDefault(brazil);
    auto *translator = new QTranslator(&app);
    // The translator is owned by app, and on a failed load it is deleted so that no empty
    // translator gets installed.
    if (translator->load(brazil, QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(translator);
    else
        delete translator;
}

} // namespace AppStyle
