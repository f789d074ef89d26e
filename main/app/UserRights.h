#pragma once

#include <QString>

#include <optional>

// The logged-in user's row of TBL_ACESSO, read once at login and handed to
// the main window and to every window it opens. Changes made to the row in
// the users register count from the next login.
struct UserRights
{
    QString usuario; // the name as typed at login, upper case
    QString membros;
    QString tratamentos;
    QString grupos;
    QString cadusers;
    QString entrada;
    QString saida; // read with the others, guards nothing
    QString soConsulta;

    // "SIM" in SO_CONSULTA makes the member register read-only.
    bool somenteConsulta() const { return soConsulta == QLatin1String("SIM"); }
};

// The rights that guard windows of the main program.
enum class Right { None, Membros, Tratamentos, Grupos, Cadusers, Entrada };

// The text shown when the user's right refuses a window, or nothing when the
// window may open. Only the exact text "NAO" refuses: "nao", an empty value
// or anything else grants, as users of older databases rely on.
std::optional<QString> refusal(Right right, const UserRights &user);
