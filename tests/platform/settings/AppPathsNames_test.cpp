// The platform knows no program's names: a path asked for before the program
// gave them is refused, never made up. A test program of its own, so no other
// test has given names first.
#include "AppPaths.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <stdexcept>

namespace {

const AppPaths::Names Good{QStringLiteral("Programa.ini"), QStringLiteral("Programa"),
                           QStringLiteral("Fabricante/Programa"), QStringLiteral("PROGRAMA_HOME")};

// Runs first (tests run in the order they are written; ctest runs each
// alone): no names have been given in this process yet.
TEST(AppPathsNames, EveryPathAskedForBeforeTheNamesAreGivenIsRefused)
{
    const std::function<void()> asks[] = {
        [] { AppPaths::programFolder(); }, [] { AppPaths::settingsFile(); },
        [] { AppPaths::dataFolder(); },    [] { AppPaths::dataFile(QStringLiteral("logo.bmp")); },
        [] { AppPaths::names(); },
    };
    for (const auto &ask : asks) {
        try {
            ask();
            ADD_FAILURE() << "a path without names";
        } catch (const std::logic_error &e) {
            EXPECT_NE(std::string(e.what()).find("AppPaths::setNames"), std::string::npos) << e.what();
        }
    }
    // Also with a home set: the names inside it are the program's too.
    QTemporaryDir home;
    AppPaths::setHome(home.path());
    EXPECT_THROW(AppPaths::settingsFile(), std::logic_error);
    AppPaths::setHome({});
    EXPECT_FALSE(AppPaths::executableFolder().isEmpty()) << "the executable's folder needs no names";
}

TEST(AppPathsNames, NamesThatWouldLeaveTheirFoldersAreRefusedAndTheGivenOnesKept)
{
    AppPaths::setNames(Good);
    const auto with = [](auto change) {
        AppPaths::Names names = Good;
        change(names);
        return names;
    };
    const AppPaths::Names bad[] = {
        with([](AppPaths::Names &n) { n.settingsFile.clear(); }),
        with([](AppPaths::Names &n) { n.settingsFile = QStringLiteral("conf/Programa.ini"); }),
        with([](AppPaths::Names &n) { n.programFolder = QStringLiteral(".."); }),
        with([](AppPaths::Names &n) { n.programFolder.clear(); }),
        with([](AppPaths::Names &n) { n.dataFolder.clear(); }),
        with([](AppPaths::Names &n) { n.dataFolder = QStringLiteral("/var/lib/Programa"); }),
        with([](AppPaths::Names &n) { n.dataFolder = QStringLiteral("../Programa"); }),
        with([](AppPaths::Names &n) { n.dataFolder = QStringLiteral("Fabricante/../../Programa"); }),
    };
    for (const AppPaths::Names &names : bad) {
        EXPECT_THROW(AppPaths::setNames(names), std::invalid_argument)
            << qPrintable(names.settingsFile + " | " + names.programFolder + " | " + names.dataFolder);
        EXPECT_EQ(AppPaths::names().dataFolder, Good.dataFolder);
    }
    // No environment variable is a valid choice: only setHome() moves the folders.
    QTemporaryDir home;
    qputenv("PROGRAMA_HOME", QFile::encodeName(home.path()));
    AppPaths::setNames(with([](AppPaths::Names &n) { n.homeVariable.clear(); }));
    EXPECT_NE(AppPaths::programFolder(), home.path());
    qunsetenv("PROGRAMA_HOME");
}

} // namespace
