#include "LoginCheck.h"

#include "NomeDeBusca.h"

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

// The password hash of the first user, or an empty text when there is no
// user at all.
QString someStoredHash(Database &database)
{
    Dataset first(&database);
    first.setSql(QStringLiteral("SELECT SENHA FROM TBL_ACESSO ORDER BY CODIGO LIMIT 1"));
    first.open();
    return first.isEmpty() ? QString() : first.asString(QStringLiteral("SENHA"));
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
        // as the unique index on the stored USUARIO_BUSCA compares them.
        acesso.setSql(kUsuarioPeloNome);
        acesso.setParam(QStringLiteral("WUSER"), nomeDeBusca(user));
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
        const bool unknownName = acesso.recordCount() == 0;
        acesso.close();
        const QString someHash = someStoredHash(database);
        // An unknown name costs the hashing a known one does, so the time
        // of the answer does not tell which names exist.
        if (unknownName)
            PasswordHash::verifyNobody(password, someHash);
        if (someHash.isNull()) {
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
