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
    const auto password = choosePassword(askPasswordOnTerminal, say);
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
    parser.process(app);
    if (parser.positionalArguments().size() > 1) {
        say(QStringLiteral("Informe no máximo uma pasta."));
        return 2;
    }

    ChurchDatabaseSetup setup;
    setup.programFolder = parser.positionalArguments().value(0, AppPaths::programFolder());

    const ChurchDatabaseSetup::Situation situation = setup.situation();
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
        if (const QString failure = setup.run(); !failure.isEmpty()) {
            say(failure);
            return 1;
        }
        say(QStringLiteral("Banco de dados criado: %1").arg(setup.databasePath()));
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
