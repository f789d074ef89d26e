#include "LoginCheck.h"

#include <Database.h>
#include <Dataset.h>
#include <PasswordHash.h>

namespace {
LoginResult failure(LoginResult::Status status, const QString &message)
{
    LoginResult result;
    result.status = status;
    result.message = message;
    return result;
}

UserRights rightsOf(const Dataset &row, const QString &typedName)
{
    UserRights rights;
    rights.usuario = typedName;
    rights.membros = row.asString(QStringLiteral("MEMBROS"));
    rights.tratamentos = row.asString(QStringLiteral("TRATAMENTOS"));
    rights.grupos = row.asString(QStringLiteral("GRUPOS"));
    rights.cadusers = row.asString(QStringLiteral("CADUSERS"));
    rights.entrada = row.asString(QStringLiteral("ENTRADA"));
    rights.saida = row.asString(QStringLiteral("SAIDA"));
    rights.soConsulta = row.asString(QStringLiteral("SO_CONSULTA"));
    return rights;
}

bool hasAnyUser(Database &database)
{
    Dataset count(&database);
    count.setSql(QStringLiteral("SELECT COUNT(*) AS TOTAL FROM TBL_ACESSO"));
    count.open();
    return count.asInteger(QStringLiteral("TOTAL")) > 0;
}
} // namespace

LoginResult checkLogin(Database &database, Dataset &acesso, const QString &user, const QString &password)
{
    if (!database.isOpen()) {
        return failure(LoginResult::Status::NoConnection,
                       QStringLiteral("Sem conexão com o Banco de Dados: não é possível entrar. "
                                      "Verifique o caminho do banco de dados em Vesmar.ini "
                                      "e abra o programa novamente."));
    }
    try {
        // Names match without regard to case or accents ("jose" finds JOSÉ),
        // as the unique index on FOLD(USUARIO) compares them; a database
        // upgraded from an older version may still hold two such names,
        // and the one whose password matches is the user.
        acesso.setSql(
            QStringLiteral("SELECT * FROM TBL_ACESSO WHERE FOLD(USUARIO) = FOLD(:WUSER) ORDER BY CODIGO"));
        acesso.setParam(QStringLiteral("WUSER"), user);
        acesso.open();
        for (int row = 0; row < acesso.recordCount(); ++row) {
            acesso.moveTo(row);
            if (PasswordHash::verify(password, acesso.asString(QStringLiteral("SENHA")))) {
                // Leave the query on this one row: the windows read the
                // user's rights from it.
                const qint64 codigo = acesso.asInteger(QStringLiteral("CODIGO"));
                acesso.setSql(QStringLiteral("SELECT * FROM TBL_ACESSO WHERE CODIGO = :CODIGO"));
                acesso.setParam(QStringLiteral("CODIGO"), codigo);
                acesso.open();
                LoginResult accepted;
                accepted.status = LoginResult::Status::Accepted;
                accepted.rights = rightsOf(acesso, user);
                return accepted;
            }
        }
        acesso.close();
        if (!hasAnyUser(database)) {
            return failure(LoginResult::Status::NoUsers,
                           QStringLiteral("Não há usuários cadastrados no Banco de Dados. "
                                          "Crie o primeiro usuário com a configuração inicial "
                                          "do programa (vesmar-setup)."));
        }
        return failure(LoginResult::Status::Refused, QStringLiteral("Usuário ou Senha incorreta."));
    } catch (const std::exception &error) {
        acesso.close();
        return failure(LoginResult::Status::Failed, QString::fromUtf8(error.what()));
    }
}
