#pragma once

#include "UserRights.h"

#include <QString>

class Database;
class Dataset;

// The outcome of a login attempt, with the text to show when it failed.
struct LoginResult
{
    enum class Status { Accepted, Refused, NoUsers, NoConnection, Failed };

    Status status = Status::Refused;
    UserRights rights; // the user's row, when accepted
    QString message; // what to tell the user, when not accepted
};

// Decides a login against TBL_ACESSO through `acesso` (the data module's
// ADOQuery_Acesso). The user is found by name, without regard to case; the
// password is checked against the stored salted hash here, never inside SQL.
// When accepted, `acesso` is left open on exactly the user's row. Never
// throws: a missing connection or a database error becomes the message.
LoginResult checkLogin(Database &database, Dataset &acesso, const QString &user, const QString &password);

// The user's row by name: :WUSER is the typed name in its search form
// (nomeDeBusca()), matched against the stored USUARIO_BUSCA.
inline const QString kUsuarioPeloNome =
    QStringLiteral("SELECT * FROM TBL_ACESSO WHERE USUARIO_BUSCA = :WUSER ORDER BY CODIGO");
