#pragma once

// A test fixture over the installed church (InstalledChurch.h, or any
// fixture built on it) run on both back ends: on the file, or on a new
// database of the tests' PostgreSQL server made from the server's schema
// with the rows the installation writes (ADMIN with every right and the
// password "Segredo1"), named by `wservidor` in Vesmar.ini while
// `wcaminho` still names the file copy. Either way the data module
// connects through Vesmar.ini as the program does, so one test body runs on
// both:
//
//     using CadUsuarioAmbos = ChurchOnBothBackends<CadUsuario>;
//     TEST_P(CadUsuarioAmbos, ...) { ... }
//     INSTANTIATE_TEST_SUITE_P(Ambos, CadUsuarioAmbos, BothBackends::all, BothBackends::name);

#include "BothBackends.h"
#include "InstalledChurch.h"
#include "PostgresServer.h"

#include <QFile>

template<class Fixture = InstalledChurch>
class ChurchOnBothBackends : public Fixture, public ::testing::WithParamInterface<Backend>
{
protected:
    bool onServer() const { return this->GetParam() == Backend::Server; }

    void SetUp() override
    {
        Fixture::SetUp();
        if (this->HasFatalFailure())
            return;
        ASSERT_EQ(DM->ADOConexao.isServer(), onServer()) << "the data module took the other database";
        // The fixture's rows came with their numbers: the server's
        // auto-numbers go on after them, as the file's do.
        if (onServer())
            this->exec(
                QStringLiteral("DO $$ DECLARE c record; BEGIN "
                               "FOR c IN SELECT table_name, column_name FROM information_schema.columns "
                               "WHERE table_schema = 'public' AND is_identity = 'YES' LOOP "
                               "EXECUTE format('SELECT setval(pg_get_serial_sequence(%L, %L), "
                               "COALESCE((SELECT MAX(%I) FROM %I), 0) + 1, false)', "
                               "c.table_name, c.column_name, c.column_name, c.table_name); "
                               "END LOOP; END $$"));
    }

    void install(const QString &folder) override
    {
        installChurchDatabase(folder);
        if (!onServer())
            return;
        QFile schema(QStringLiteral(VESMAR_RESOURCES_DIR "/postgresql/schema.sql"));
        ASSERT_TRUE(schema.open(QIODevice::ReadOnly)) << qPrintable(schema.fileName());
        QString hash = PasswordHash::hash(QStringLiteral("Segredo1"), TestPasswordIterations);
        hash.replace(u'\'', QStringLiteral("''"));
        const QString rows =
            QStringLiteral(
                "\nINSERT INTO TBL_ACESSO (USUARIO, SENHA, MEMBROS, TRATAMENTOS, GRUPOS, CADUSERS, "
                "ENTRADA, SAIDA, SO_CONSULTA) "
                "VALUES ('ADMIN', '%1', 'SIM', 'SIM', 'SIM', 'SIM', 'SIM', 'SIM', 'NAO');")
                .arg(hash);
        QString connection;
        try {
            connection = PostgresServer::shared().createDatabase(QString::fromUtf8(schema.readAll()) + rows);
        } catch (const std::exception &e) {
            FAIL() << e.what();
        }
        IniFile(AppPaths::settingsFile())
            .writeString(QStringLiteral("BaseDados"), QStringLiteral("wservidor"), connection);
    }
};
