// vesmar-setup: first-run installation of a church database.
//
//   vesmar-setup [PASTA] [--password-file ARQUIVO]
//
// PASTA is the program folder that receives Vesmar.ini (by default the
// folder the programs use). The ADMIN password comes from --password-file,
// else from the variable VESMAR_ADMIN_PASSWORD (scripted installs), else it
// is asked twice on the terminal. It is never shown nor written anywhere
// but as a hash in the new database.
#include "AppPaths.h"
#include "ChurchDatabaseSetup.h"
#include "PasswordPrompt.h"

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
    const auto first = askPasswordOnTerminal(QStringLiteral("Senha do usuário ADMIN: "));
    if (!first) {
        *error = QStringLiteral("Informe a senha do usuário ADMIN no terminal, com --password-file "
                                "ou na variável VESMAR_ADMIN_PASSWORD.");
        return std::nullopt;
    }
    if (const QString problem = checkAdminPassword(*first); !problem.isEmpty()) {
        *error = problem;
        return std::nullopt;
    }
    const auto second = askPasswordOnTerminal(QStringLiteral("Repita a senha: "));
    if (!second || *second != *first) {
        *error = QStringLiteral("As senhas digitadas não conferem.");
        return std::nullopt;
    }
    return first;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vesmar-setup"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Cria o banco de dados da igreja e o Vesmar.ini que aponta para ele."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("pasta"),
                                 QStringLiteral("Pasta do programa, onde fica o Vesmar.ini (opcional)."));
    const QCommandLineOption passwordFile(QStringLiteral("password-file"),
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

    QString error;
    std::optional<QString> password;
    if (parser.isSet(passwordFile))
        password = passwordFromFile(parser.value(passwordFile), &error);
    else if (qEnvironmentVariableIsSet("VESMAR_ADMIN_PASSWORD"))
        password = qEnvironmentVariable("VESMAR_ADMIN_PASSWORD");
    else
        password = passwordFromTerminal(&error);
    if (!password) {
        say(error);
        return 1;
    }

    setup.adminPassword = *password;
    if (const QString failure = setup.run(); !failure.isEmpty()) {
        say(failure);
        return 1;
    }
    say(QStringLiteral("Banco de dados criado: %1").arg(setup.databasePath()));
    say(QStringLiteral("Configuração gravada em: %1").arg(setup.settingsPath()));
    say(QStringLiteral("Entre no Vesmar com o usuário ADMIN e a senha escolhida."));
    return 0;
}
