/*
 * Reads the ADMIN password on the terminal with echo off, asks again until the password is
 * acceptable and confirmed, and reads yes-or-no answers. Prompts go to standard error.
 * choosePassword takes its reader and writer as functions, so any source of answers can drive it.
 */
#include "PasswordPrompt.h"

#include "ChurchDatabaseSetup.h"

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>

std::optional<QString> askPasswordOnTerminal(const QString &prompt)
{
    if (!isatty(STDIN_FILENO))
        return std::nullopt;
    termios saved{};
    if (tcgetattr(STDIN_FILENO, &saved) != 0)
        return std::nullopt;
    termios silent = saved;
    silent.c_lflag &= ~tcflag_t(ECHO);

    std::cerr << prompt.toStdString() << std::flush;
    // TCSAFLUSH discards anything typed before echo was turned off.
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &silent);
    std::string line;
    const bool read = bool(std::getline(std::cin, line));
    // Echo is restored before the read result is checked, so the terminal is never left silent,
    // even at end of input.
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    // The Enter was not echoed, so the line end is written here.
    std::cerr << '\n';
    if (!read)
        return std::nullopt;
    return QString::fromLocal8Bit(line);
}

std::optional<QString> choosePassword(const std::function<std::optional<QString>(const QString &)> &ask,
                                      const std::function<void(const QString &)> &say)
{
    for (;;) {
        auto first = ask(QStringLiteral("Senha do usuário ADMIN: "));
        if (!first)
            return std::nullopt;
        if (const QString problem = checkAdminPassword(*first); !problem.isEmpty()) {
            say(problem);
            continue;
        }
        const auto second = ask(QStringLiteral("Repita a senha: "));
        if (!second)
            return std::nullopt;
        if (*second == *first)
            return first;
        say(QStringLiteral("As senhas digitadas não conferem. Digite-as novamente."));
    }
}

bool askYes(const QString &prompt)
{
    std::cerr << prompt.toStdString() << std::flush;
    std::string line;
    if (!std::getline(std::cin, line))
        return false;
    const QString answer = QString::fromLocal8Bit(line).trimmed().toLower();
    // Anything else, an empty line included, counts as no.
    return answer == QLatin1String("s") || answer == QLatin1String("sim");
}
