#pragma once

#include <QString>

#include <functional>
#include <optional>

// Asks for a password on the terminal without showing what is typed.
// Returns nothing when standard input is not a terminal or input ended.
std::optional<QString> askPasswordOnTerminal(const QString &prompt);

// Asks for ADMIN's password and its repeat until the password is acceptable
// (checkAdminPassword) and the repeat matches it: a mistake asks again,
// after `say` told why. `ask` shows its prompt and reads an answer (nothing
// when input ended, which ends the asking too).
std::optional<QString> choosePassword(const std::function<std::optional<QString>(const QString &)> &ask,
                                      const std::function<void(const QString &)> &say);

// Shows `prompt` and reads a line of standard input: yes only for "s" or
// "sim" in any case; input that ended is a no.
bool askYes(const QString &prompt);
