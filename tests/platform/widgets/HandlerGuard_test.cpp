/*
 * Checks that a handler wrapped by guard or run by guarded turns any thrown exception into a
 * critical message box and returns normally, so the window stays usable. MessageBoxAnswerer
 * records the text, icon and title of each box instead of waiting for a user. Three kinds of
 * thrown value are checked: a std::exception with its own text, a DatabaseError with Portuguese
 * text, and a value with no text, which gets a fixed message.
 */
#include "HandlerGuard.h"

#include "ApplicationTitle.h"

#include "MessageBoxAnswerer.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <stdexcept>

TEST(HandlerGuard, ExceptionBecomesAnErrorBoxAndTheWindowGoesOn)
{
    QWidget window;
    auto *button = new QPushButton(&window);
    int runs = 0;
    // Only the first click throws; the second must still run the handler, which shows the
    // connection survives the exception.
    QObject::connect(button, &QPushButton::clicked, &window, guard(&window, [&runs] {
                         ++runs;
                         if (runs == 1)
                             throw std::runtime_error("Violação de chave: registro em uso");
                     }));
    MessageBoxAnswerer answerer;

    button->click();
    button->click();

    EXPECT_EQ(runs, 2);
    ASSERT_EQ(answerer.texts().size(), 1);
    EXPECT_EQ(answerer.texts()[0], QStringLiteral("Violação de chave: registro em uso"));
    EXPECT_EQ(answerer.icons()[0], QMessageBox::Critical);
}

TEST(HandlerGuard, GuardedReportsWhetherTheHandlerCompleted)
{
    MessageBoxAnswerer answerer;
    EXPECT_TRUE(guarded(nullptr, [] {}));
    // A thrown int carries no message, so the box falls back to a fixed text, and guarded returns
    // false.
    EXPECT_FALSE(guarded(nullptr, [] { throw 42; }));
    EXPECT_EQ(answerer.texts(), QStringList{QStringLiteral("Erro inesperado.")});
}

// The error box carries the program's title; the title is not Qt's display
// name, which the desktop would append to every window caption.
TEST(HandlerGuard, ErrorBoxIsTitledWithTheProgramsTitleOnly)
{
    // Kept to show that setting the title leaves Qt's display name untouched.
    const QString before = QGuiApplication::applicationDisplayName();
    setApplicationTitle(QStringLiteral("..:: Programa de Teste ::.."));
    MessageBoxAnswerer answerer;
    guarded(nullptr, [] { throw std::runtime_error("falhou"); });
    // Cleared before the checks so no later test inherits the title.
    setApplicationTitle({});
    EXPECT_EQ(answerer.titles(), QStringList{QStringLiteral("..:: Programa de Teste ::..")});
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), before);
}

// A database failure reaches the user in Portuguese, not as SQLite's text.
TEST(HandlerGuard, DatabaseErrorShowsItsPortugueseText)
{
    MessageBoxAnswerer answerer;
    guarded(nullptr, [] {
        throw DatabaseError(QStringLiteral("database is locked Unable to fetch row"),
                            QStringLiteral("O banco de dados está em uso por outro usuário."));
    });
    // With no Portuguese text given, the box shows DatabaseError::translate of the raw SQLite
    // message.
    guarded(nullptr, [] { throw DatabaseError(QStringLiteral("attempt to write a readonly database")); });
    ASSERT_EQ(answerer.texts().size(), 2);
    EXPECT_EQ(answerer.texts()[0], QStringLiteral("O banco de dados está em uso por outro usuário."));
    EXPECT_EQ(answerer.texts()[1],
              DatabaseError::translate(QStringLiteral("attempt to write a readonly database")));
    EXPECT_FALSE(answerer.texts()[1].contains(QStringLiteral("readonly")));
}
