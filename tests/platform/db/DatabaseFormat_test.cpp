// The platform knows no program's database: a connection made before the
// program gave its format is refused, never opened with a made-up one. A test
// program of its own (without the neutral default of the other tests).
#include "Database.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <stdexcept>

namespace {

const DatabaseFormat Ours{0x54455354, 2, QStringLiteral("Programa de Teste"), {}};

QString markedFile(const QTemporaryDir &dir)
{
    QString path = dir.filePath(QStringLiteral("marcado.db"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("marca"));
        db.setDatabaseName(path);
        EXPECT_TRUE(db.open());
        QSqlQuery query(db);
        EXPECT_TRUE(query.exec(QStringLiteral("PRAGMA application_id = %1").arg(Ours.applicationId)));
        EXPECT_TRUE(query.exec(QStringLiteral("PRAGMA user_version = %1").arg(Ours.version)));
        EXPECT_TRUE(query.exec(QStringLiteral("CREATE TABLE T (X INTEGER)")));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("marca"));
    return path;
}

// Runs first (tests run in the order they are written; ctest runs each
// alone): no default format has been given in this process yet.
TEST(DatabaseFormatGiven, AConnectionOrANewFileBeforeTheProgramGaveItsFormatIsRefused)
{
    try {
        Database db(QStringLiteral("sem-formato"));
        ADD_FAILURE() << "a connection without a format";
    } catch (const std::logic_error &e) {
        EXPECT_NE(std::string(e.what()).find("Database::setDefaultFormat"), std::string::npos) << e.what();
    }
    QTemporaryDir dir;
    QString error;
    EXPECT_THROW(static_cast<void>(Database::createFile(
                     dir.filePath(QStringLiteral("novo.db")), QStringLiteral("CREATE TABLE T (X);"),
                     [](Database &) {}, &error)),
                 std::logic_error);
    EXPECT_TRUE(QDir(dir.path()).isEmpty()) << "nothing is written before the format is known";

    // A connection given its own format needs no default.
    Database db(QStringLiteral("com-formato"), Ours);
    EXPECT_TRUE(db.open(markedFile(dir))) << qPrintable(db.lastError());
}

TEST(DatabaseFormatGiven, AnIncompleteFormatIsRefusedAndTheGivenDefaultKept)
{
    Database::setDefaultFormat(Ours);
    const DatabaseFormat incomplete[] = {
        {0, 2, QStringLiteral("Programa de Teste"), {}},
        {0x54455354, 0, QStringLiteral("Programa de Teste"), {}},
        {0x54455354, 2, QString(), {}},
        {},
    };
    for (const DatabaseFormat &format : incomplete) {
        EXPECT_THROW(Database(QStringLiteral("incompleto"), format), std::invalid_argument) << format.version;
        EXPECT_THROW(Database::setDefaultFormat(format), std::invalid_argument) << format.version;
        EXPECT_EQ(Database::defaultFormat().owner, Ours.owner);
    }
    QTemporaryDir dir;
    Database db(QStringLiteral("padrao"));
    EXPECT_TRUE(db.open(markedFile(dir))) << qPrintable(db.lastError());
}

} // namespace
