// vesmar-setup: first-run installation of a church database.
//
//   vesmar-setup [PASTA] [--password-file ARQUIVO]
//
// PASTA is the program folder that receives Vesmar.ini (by default the
// folder the programs use). The ADMIN password comes from --password-file,
// else from the variable VESMAR_ADMIN_PASSWORD (scripted installs), else it
// is asked twice on the terminal, again until both agree. It is never shown
// nor written anywhere but as a hash in the database.
//
// Run again on a database that has no user left (nobody can enter Vesmar),
// it offers to create ADMIN again; it never touches a database in use.
//
//   vesmar-setup --servidor CONEXAO [PASTA] [--password-file ARQUIVO]
//
// The same in an empty database of a PostgreSQL server instead of a file:
// CONEXAO in libpq's syntax, its password in ~/.pgpass, never in it.
//
//   vesmar-setup --copiar-para-servidor CONEXAO [ARQUIVO]
//
// Moves a church onto a server: the database file (by default the one
// Vesmar.ini names) is copied whole into an empty server database, and
// Vesmar.ini then points at the server.
#include "AppPaths.h"
#include "ChurchDatabaseSetup.h"
#include "PasswordPrompt.h"
#include "VesmarFiles.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>

#include <iostream>

namespace {

void say(const QString &text)
{
    std::cerr << text.toStdString() << std::endl;
}

// The first line of the file, without its line end.
std::optional<QString> passwordFromFile(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Não foi possível ler \"%1\": %2").arg(path, file.errorString());
        return std::nullopt;
    }
    QByteArray line = file.readLine();
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

std::optional<QString> passwordFromTerminal(QString *error)
{
    auto password = choosePassword(askPasswordOnTerminal, say);
    if (!password)
        *error = QStringLiteral("Informe a senha do usuário ADMIN no terminal, com --password-file "
                                "ou na variável VESMAR_ADMIN_PASSWORD.");
    return password;
}

std::optional<QString> adminPassword(const QCommandLineParser &parser, const QCommandLineOption &passwordFile,
                                     QString *error)
{
    if (parser.isSet(passwordFile))
        return passwordFromFile(parser.value(passwordFile), error);
    if (qEnvironmentVariableIsSet("VESMAR_ADMIN_PASSWORD"))
        return qEnvironmentVariable("VESMAR_ADMIN_PASSWORD");
    return passwordFromTerminal(error);
}

} // namespace

int main(int argc, char *argv[])
{
    VesmarFiles::configurePlatform();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vesmar-setup"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Cria o banco de dados da igreja e o Vesmar.ini que aponta para ele."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("pasta"),
                                 QStringLiteral("Pasta do programa, onde fica o Vesmar.ini (opcional)."));
    const QCommandLineOption passwordFile(
        QStringLiteral("password-file"),
        QStringLiteral("Lê a senha do usuário ADMIN da primeira linha do arquivo."),
        QStringLiteral("arquivo"));
    parser.addOption(passwordFile);
    const QCommandLineOption server(
        QStringLiteral("servidor"),
        QStringLiteral("Cria o banco de dados num banco vazio de um servidor PostgreSQL, dado pela conexão "
                       "(como o libpq a escreve; a senha fica no ~/.pgpass)."),
        QStringLiteral("conexao"));
    const QCommandLineOption copyToServer(
        QStringLiteral("copiar-para-servidor"),
        QStringLiteral(
            "Copia o banco de dados da igreja (o arquivo indicado, ou o do Vesmar.ini) para um banco "
            "vazio de um servidor PostgreSQL e aponta o Vesmar.ini para ele."),
        QStringLiteral("conexao"));
    parser.addOptions({server, copyToServer});
    parser.process(app);
    if (parser.isSet(server) && parser.isSet(copyToServer)) {
        say(QStringLiteral("Informe --servidor ou --copiar-para-servidor, não os dois."));
        return 2;
    }
    if (parser.positionalArguments().size() > 1) {
        say(parser.isSet(copyToServer) ? QStringLiteral("Informe no máximo um arquivo.")
                                       : QStringLiteral("Informe no máximo uma pasta."));
        return 2;
    }

    ChurchDatabaseSetup setup;
    if (parser.isSet(copyToServer)) {
        setup.programFolder = AppPaths::programFolder();
        const QString file = setup.fileToCopy(parser.positionalArguments().value(0));
        if (const QString failure = setup.copyToServer(parser.value(copyToServer), file);
            !failure.isEmpty()) {
            say(failure);
            return 1;
        }
        say(QStringLiteral("Banco de dados \"%1\" copiado para o servidor, com todos os registros e somas "
                           "conferidos.")
                .arg(file));
        say(QStringLiteral("Configuração gravada em: %1").arg(setup.settingsPath()));
        return 0;
    }
    setup.programFolder = parser.positionalArguments().value(0, AppPaths::programFolder());
    if (parser.isSet(server)) {
        if (const QString existing = setup.databaseInSettings(); !existing.isEmpty()) {
            say(existing);
            return 1;
        }
    }

    const ChurchDatabaseSetup::Situation situation =
        parser.isSet(server) ? ChurchDatabaseSetup::Situation::NewDatabase : setup.situation();
    if (situation == ChurchDatabaseSetup::Situation::InUse) {
        say(setup.existingData());
        return 1;
    }
    if (situation == ChurchDatabaseSetup::Situation::NoUserLeft) {
        say(QStringLiteral(
                "O banco de dados \"%1\" não tem nenhum usuário: ninguém consegue entrar no Vesmar.")
                .arg(setup.existingDatabase()));
        if (!askYes(QStringLiteral("Criar de novo o usuário ADMIN, com todos os direitos? (s/N) "))) {
            say(QStringLiteral("Nada foi alterado."));
            return 1;
        }
    }

    QString error;
    const std::optional<QString> password = adminPassword(parser, passwordFile, &error);
    if (!password) {
        say(error);
        return 1;
    }
    setup.adminPassword = *password;

    if (situation == ChurchDatabaseSetup::Situation::NoUserLeft) {
        if (const QString failure = setup.recreateAdministrator(); !failure.isEmpty()) {
            say(failure);
            return 1;
        }
        say(QStringLiteral("Usuário ADMIN criado em: %1").arg(setup.existingDatabase()));
    } else {
        const QString failure = parser.isSet(server) ? setup.runOnServer(parser.value(server)) : setup.run();
        if (!failure.isEmpty()) {
            say(failure);
            return 1;
        }
        say(QStringLiteral("Banco de dados criado: %1")
                .arg(parser.isSet(server) ? parser.value(server) : setup.databasePath()));
        say(QStringLiteral("Pasta das fotos: %1").arg(setup.photoFolder()));
        say(QStringLiteral("Configuração gravada em: %1").arg(setup.settingsPath()));
        if (const QString failure = setup.installSampleLetters(); !failure.isEmpty()) {
            say(QStringLiteral("As cartas de exemplo não foram copiadas: %1").arg(failure));
            return 1;
        }
        say(QStringLiteral("Cartas de exemplo em: %1").arg(setup.letterFolder()));
    }
    say(QStringLiteral("Entre no Vesmar com o usuário ADMIN e a senha escolhida."));
    return 0;
}
