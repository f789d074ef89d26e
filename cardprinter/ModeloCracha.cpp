/*
 * Chooses the layout the card designer starts with: the path remembered in the settings file, else
 * the default template when that file exists, else the program's own layout from
 * CartaoMembro::ppReport1. A layout that fails to load falls back to the program's own layout,
 * with the error text and a note for the user. lembraGravado writes the path that the next start
 * reads.
 */
#include "ModeloCracha.h"
#include "CartaoMembro.h"

#include <AppPaths.h>
#include <IniFile.h>
#include <ReportError.h>

#include <QDir>
#include <QFileInfo>

namespace ModeloCracha {
namespace {
const QString kSecao = QStringLiteral("Designer");
const QString kChave = QStringLiteral("UltimoModelo");
} // namespace

QString arquivoPadrao()
{
    return AppPaths::dataFile(QStringLiteral("Vozodezivedu/modelos/modelo02.rtm"));
}

QString arquivoConfiguracoes()
{
    return AppPaths::dataFile(QStringLiteral("RBuilder.ini"));
}

Inicial carregaAoIniciar()
{
    QString arquivo = IniFile(arquivoConfiguracoes()).readString(kSecao, kChave);
    if (arquivo.isEmpty() && QFileInfo::exists(arquivoPadrao()))
        arquivo = arquivoPadrao();
    if (arquivo.isEmpty())
        return {CartaoMembro::ppReport1(), {}, {}};
    try {
        return {report::ReportDefinition::load(arquivo), arquivo, {}};
    } catch (const report::ReportError &error) {
        return {CartaoMembro::ppReport1(),
                {},
                error.message() + QStringLiteral("\nSerá usado o modelo padrão do programa.")};
    }
}

void lembraGravado(const QString &arquivo)
{
    // The settings folder is created first, so the first save can write the file even when the
    // folder does not exist yet.
    QDir().mkpath(QFileInfo(arquivoConfiguracoes()).absolutePath());
    IniFile ini(arquivoConfiguracoes());
    ini.writeString(kSecao, kChave, arquivo);
}

} // namespace ModeloCracha
