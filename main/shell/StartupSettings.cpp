#include "StartupSettings.h"

#include "Codifica.h"

#include <AppPaths.h>
#include <IniFile.h>

namespace {
const QString mensagens = QStringLiteral("Mensagens");
}

LoginTexts readLoginTexts()
{
    const IniFile ini(AppPaths::settingsFile());
    return {ini.readString(mensagens, QStringLiteral("M1")), ini.readString(mensagens, QStringLiteral("M2"))};
}

MainWindowTexts readMainWindowTexts()
{
    const IniFile ini(AppPaths::settingsFile());
    MainWindowTexts texts;
    texts.versiculo = ini.readString(mensagens, QStringLiteral("Versiculo"));
    try {
        texts.nomeIgreja = readDados(ini, QStringLiteral("wnome"));
    } catch (const CodificaError &) {
        // A name edited by hand or written by another build: show none
        // rather than keep the user out of the program.
    }
    return texts;
}

QString backgroundPicturePath()
{
    return AppPaths::dataFile(QStringLiteral("ImagemFundo.jpg"));
}
