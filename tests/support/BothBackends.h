#pragma once

#include "Database.h"
#include "PostgresServer.h"

#include <gtest/gtest.h>

#include <QString>
#include <QTemporaryDir>

#include <functional>

// Tests that must hold on both back ends of the church database are written
// once, as value-parameterised tests over Backend, and instantiated with
// INSTANTIATE_TEST_SUITE_P(Ambos, Suite, BothBackends::all, BothBackends::name).
enum class Backend { File, Server };

namespace BothBackends {

inline const auto all = ::testing::Values(Backend::File, Backend::Server);

inline std::string name(const ::testing::TestParamInfo<Backend> &info)
{
    return info.param == Backend::File ? "Arquivo" : "Servidor";
}

} // namespace BothBackends

// A fresh database on the test's back end, made from the script of its
// dialect, that Database objects open by location().
class OnBothBackends : public ::testing::TestWithParam<Backend>
{
protected:
    bool onServer() const { return GetParam() == Backend::Server; }

    // Makes the database: `fileScript` (marks included) through the
    // installation step into a file, or `serverScript` (marks included) in
    // a new database of the tests' server. A server that cannot start
    // fails the test, saying why.
    void makeDatabase(const QString &fileScript, const QString &serverScript)
    {
        if (onServer()) {
            try {
                m_location = PostgresServer::shared().createDatabase(serverScript);
            } catch (const std::exception &e) {
                FAIL() << e.what();
            }
            return;
        }
        m_location = m_dir.filePath(QStringLiteral("igreja.db"));
        QString error;
        ASSERT_TRUE(Database::createFile(
            m_location, fileScript, [](Database &) {}, &error))
            << qPrintable(error);
    }

    QString location() const { return m_location; }

    bool open(Database &db, Database::Access access = Database::Access::ReadWrite) const
    {
        return onServer() ? db.openServer(m_location, access) : db.open(m_location, access);
    }

private:
    QTemporaryDir m_dir;
    QString m_location;
};
