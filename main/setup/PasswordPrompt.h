#pragma once

#include <QString>

#include <optional>

// Asks for a password on the terminal without showing what is typed.
// Returns nothing when standard input is not a terminal or input ended.
std::optional<QString> askPasswordOnTerminal(const QString &prompt);
