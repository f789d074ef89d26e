/*
 * Maps each guarded right to its field of the user's row; only a field holding exactly "NAO"
 * refuses, and Right::None, having no field, always grants.
 */
#include "UserRights.h"

namespace {
const QString *valueOf(Right right, const UserRights &user)
{
    switch (right) {
    case Right::None:
        return nullptr;
    case Right::Membros:
        return &user.membros;
    case Right::Tratamentos:
        return &user.tratamentos;
    case Right::Grupos:
        return &user.grupos;
    case Right::Cadusers:
        return &user.cadusers;
    case Right::Entrada:
        return &user.entrada;
    }
    // Reached only by a value outside the enum, which then grants like Right::None.
    return nullptr;
}
} // namespace

std::optional<QString> refusal(Right right, const UserRights &user)
{
    const QString *value = valueOf(right, user);
    if (value && *value == QLatin1String("NAO"))
        return QStringLiteral("Acesso não Autorizado para o Usuário: ") + user.usuario;
    return std::nullopt;
}
