// The login decision against a real church database file.
#include "LoginCheck.h"
#include "SchemaDatabase.h"

#include <Database.h>
#include <Dataset.h>
#include <PasswordHash.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <ctime>

namespace {

// Few iterations keep the tests quick; verify() reads the count from the hash.
constexpr int testIterations = 1000;

// One TBL_ACESSO row; senha is stored exactly as given, so it can be a hash or clear text.
struct StoredUser
{
    const char *name;
    QString senha; // as stored in SENHA
    const char *membros;
    const char *entrada;
};

void createChurchDatabase(const QString &path, const std::vector<StoredUser> &users)
{
    // Each user is inserted with the other rights fixed to 'SIM' and SO_CONSULTA to 'NAO'.
    createSchemaDatabase(path, [&](Database &db) {
        Dataset insert(&db);
        insert.setSql("INSERT INTO TBL_ACESSO (USUARIO, SENHA, MEMBROS, TRATAMENTOS, GRUPOS, "
                      "CADUSERS, ENTRADA, SAIDA, SO_CONSULTA) "
                      "VALUES (:U, :S, :M, 'SIM', 'SIM', 'SIM', :E, 'SIM', 'NAO')");
        // One prepared statement is reused, with all four parameters bound again for each user.
        for (const StoredUser &user : users) {
            insert.setParam("U", QString::fromUtf8(user.name));
            insert.setParam("S", user.senha);
            insert.setParam("M", QString::fromUtf8(user.membros));
            insert.setParam("E", QString::fromUtf8(user.entrada));
            insert.execSQL();
        }
    });
}

class LoginCheck : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }
    QString path() const { return folder.filePath("igreja.db"); }

    QTemporaryDir folder;
};

TEST_F(LoginCheck, DecidesByNameInAnyCaseAndTheExactPassword)
{
    createChurchDatabase(path(),
                         {
                             {"ADMIN", PasswordHash::hash("Segredo#1", testIterations), "SIM", "SIM"},
                             {"maria", PasswordHash::hash("Maria123", testIterations), "SIM", "NAO"},
                             {"O'BRIEN \"X\"", PasswordHash::hash("aspas", testIterations), "NAO", "SIM"},
                             // A password kept in the clear by an older install never lets anyone in.
                             {"LEGADO", "abc", "SIM", "SIM"},
                         });
    Database db("login-test");
    ASSERT_TRUE(db.open(path())) << db.lastError().toStdString();
    Dataset acesso(&db);

    const struct
    {
        const char *user, *password;
        bool accepted;
        const char *membros, *entrada;
    } cases[] = {
        {"ADMIN", "Segredo#1", true, "SIM", "SIM"},    {"admin", "Segredo#1", true, "SIM", "SIM"},
        {"ADMIN", "segredo#1", false, "", ""},         {"ADMIN", "", false, "", ""},
        {"MARIA", "Maria123", true, "SIM", "NAO"},     {"O'BRIEN \"X\"", "aspas", true, "NAO", "SIM"},
        {"' OR '1'='1", "' OR '1'='1", false, "", ""}, {"ADMIN' --", "x", false, "", ""},
        {"NINGUEM", "Segredo#1", false, "", ""},       {"LEGADO", "abc", false, "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.user) + " / " + c.password);
        const LoginResult result =
            checkLogin(db, acesso, QString::fromUtf8(c.user), QString::fromUtf8(c.password));
        // Every refusal carries the same message, whether the name is unknown, the password is
        // wrong or the password was kept in the clear.
        if (!c.accepted) {
            EXPECT_EQ(result.status, LoginResult::Status::Refused);
            EXPECT_EQ(result.message, "Usuário ou Senha incorreta.");
            continue;
        }
        ASSERT_EQ(result.status, LoginResult::Status::Accepted) << result.message.toStdString();
        // The name comes back as typed, so "admin" stays "admin" even though the row holds
        // "ADMIN".
        EXPECT_EQ(result.rights.usuario, QString::fromUtf8(c.user)); // as typed
        EXPECT_EQ(result.rights.membros, c.membros);
        EXPECT_EQ(result.rights.entrada, c.entrada);
        EXPECT_EQ(result.rights.soConsulta, "NAO");
        // The shared query stays on exactly the user's row.
        EXPECT_TRUE(acesso.isActive());
        EXPECT_EQ(acesso.recordCount(), 1);
        // The names are compared in upper case because the typed case may differ from the stored
        // one.
        EXPECT_EQ(acesso.asString("USUARIO").toUpper(), QString::fromUtf8(c.user).toUpper());
    }
}

TEST_F(LoginCheck, DatabaseWithoutUsersSaysSo)
{
    createChurchDatabase(path(), {});
    Database db("login-empty");
    ASSERT_TRUE(db.open(path()));
    Dataset acesso(&db);
    const LoginResult result = checkLogin(db, acesso, "ADMIN", "x");
    // An empty user table is its own status, not a refusal.
    EXPECT_EQ(result.status, LoginResult::Status::NoUsers);
    EXPECT_TRUE(result.message.startsWith("Não há usuários cadastrados")) << result.message.toStdString();
}

// The CPU time this thread spends in `work`, which other programs running
// meanwhile do not change.
template<typename Work> double threadCpuMs(Work work)
{
    timespec start{}, end{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
    work();
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &end);
    // Both parts are turned into milliseconds before adding, so a negative nanosecond difference
    // is still right: from 1.9 s to 2.1 s gives 1000 − 800 = 200 ms.
    return double(end.tv_sec - start.tv_sec) * 1e3 + double(end.tv_nsec - start.tv_nsec) / 1e6;
}

// An unknown name is answered after the same hashing as a known name with a
// wrong password, so trying names does not tell which exist.
TEST_F(LoginCheck, AnUnknownNameCostsTheHashingOfAKnownOne)
{
    // 200000 iterations make the hashing far outweigh the lookup, so a path that skipped it would
    // show up.
    createChurchDatabase(path(), {{"ADMIN", PasswordHash::hash("Segredo#1", 200000), "SIM", "SIM"}});
    Database db("login-timing");
    ASSERT_TRUE(db.open(path()));
    Dataset acesso(&db);
    LoginResult known, unknown;
    const double knownMs = threadCpuMs([&] { known = checkLogin(db, acesso, "admin", "errada"); });
    const double unknownMs = threadCpuMs([&] { unknown = checkLogin(db, acesso, "ninguem", "errada"); });
    EXPECT_EQ(known.status, LoginResult::Status::Refused);
    EXPECT_EQ(unknown.status, LoginResult::Status::Refused);
    EXPECT_EQ(unknown.message, known.message);
    // The unknown name must cost more than half of the known name's CPU time.
    EXPECT_GT(unknownMs, knownMs / 2) << "known " << knownMs << " ms, unknown " << unknownMs << " ms";
}

TEST_F(LoginCheck, NoConnectionIsAMessageNotACrash)
{
    Database db("login-unconnected");
    // The failed open does not create the file.
    EXPECT_FALSE(db.open(folder.filePath("nao-existe.db")));
    EXPECT_FALSE(QFile::exists(folder.filePath("nao-existe.db")));
    Dataset acesso(&db);
    const LoginResult result = checkLogin(db, acesso, "ADMIN", "x");
    // checkLogin on a connection that never opened gives NoConnection and a message.
    EXPECT_EQ(result.status, LoginResult::Status::NoConnection);
    EXPECT_TRUE(result.message.startsWith("Sem conexão com o Banco de Dados"))
        << result.message.toStdString();
}

} // namespace
