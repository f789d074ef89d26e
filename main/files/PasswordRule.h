#pragma once

#include <QString>

// The passwords Vesmar takes, the same for vesmar-setup and the Usuários
// window: what the login window can take (20 characters) and long enough
// not to be guessed at once (8). Header only, for vesmar-setup, which does
// not link Vesmar's library.
namespace PasswordRule {

inline constexpr int MinLength = 8;
inline constexpr int MaxLength = 20;

// Why `password` cannot be the password of `user`, in Portuguese; empty
// when it can.
inline QString problem(const QString &password, const QString &user)
{
    if (password.isEmpty())
        return QStringLiteral("A senha do usuário %1 não pode ficar em branco.").arg(user);
    if (password.size() < MinLength)
        return QStringLiteral("A senha do usuário %1 deve ter pelo menos %2 caracteres.")
            .arg(user, QString::number(MinLength));
    if (password.size() > MaxLength)
        return QStringLiteral("A senha do usuário %1 deve ter no máximo %2 caracteres.")
            .arg(user, QString::number(MaxLength));
    return {};
}

} // namespace PasswordRule
