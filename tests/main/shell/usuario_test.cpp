// The login window: typing, the Enter flow and what a login leads to.
#include "AppStyle.h"
#include "MessageBoxAnswer.h"
#include "U_Usuario.h"

#include <AppPaths.h>
#include <IniFile.h>

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Records how the login check was called: how many times, and the last name and password it got.
// This shows whether Enter reached the check and with what text.
struct CheckCalls
{
    int count = 0;
    QString user;
    QString password;
};

class LoginWindow : public ::testing::Test
{
protected:
    // A fresh home per test for the settings file, and the style applied to the application before
    // any window is made.
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        AppPaths::setHome(home.path());
        AppStyle::apply(*qApp);
    }
    void TearDown() override { AppPaths::setHome({}); }

    // A window whose check answers `result` and records its calls.
    std::unique_ptr<TForm_Usuario> makeWindow(const LoginResult &result)
    {
        // The window is given its check as a function. This one records its arguments in calls and
        // returns the fixed result, so the test decides between accepted and refused.
        auto window = std::make_unique<TForm_Usuario>([this, result](const QString &u, const QString &p) {
            ++calls.count;
            calls.user = u;
            calls.password = p;
            return result;
        });
        // Shown, activated and waited on until exposed, so key clicks reach the focused field.
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return window;
    }

    static QLineEdit *edit(QWidget *window, const char *name) { return window->findChild<QLineEdit *>(name); }

    QTemporaryDir home;
    CheckCalls calls;
};

// A refused result carrying the message the failed-login box must show.
LoginResult refused()
{
    LoginResult result;
    result.status = LoginResult::Status::Refused;
    result.message = "Usuário ou Senha incorreta.";
    return result;
}

TEST_F(LoginWindow, NameTurnsUpperCasePasswordKeepsCaseEnterInNameOnlyMovesOn)
{
    auto window = makeWindow(refused());
    QLineEdit *name = edit(window.get(), "Edit1");
    QLineEdit *password = edit(window.get(), "Edit2");
    ASSERT_TRUE(name && password);
    EXPECT_EQ(window->focusWidget(), name);

    // 26 characters are typed; the field keeps the first 20 in upper case. "MARIA JOANA DA SILVA"
    // is exactly 20.
    QTest::keyClicks(name, "maria joana da silva costa");
    EXPECT_EQ(name->text(), "MARIA JOANA DA SILVA"); // 20 characters at most
    // Enter in the name field does not call the check; it only moves focus to the password.
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(calls.count, 0);
    EXPECT_EQ(window->focusWidget(), password);

    QTest::keyClicks(password, "SeGrEdo");
    EXPECT_EQ(password->text(), "SeGrEdo");
    // Seven typed characters echo as seven asterisks, while text() keeps the real case.
    EXPECT_EQ(password->displayText(), "*******");
}

TEST_F(LoginWindow, FailedLoginShowsTheMessageAndKeepsWhatWasTyped)
{
    auto window = makeWindow(refused());
    QLineEdit *name = edit(window.get(), "Edit1");
    QLineEdit *password = edit(window.get(), "Edit2");
    QTest::keyClicks(name, "admin");
    QTest::keyClick(name, Qt::Key_Return);
    QTest::keyClicks(password, "errada");

    const SeenBox box = answerMessageBox([&] { QTest::keyClick(password, Qt::Key_Return); });
    EXPECT_EQ(calls.count, 1);
    // The check receives the name upper-cased and the password as typed.
    EXPECT_EQ(calls.user, "ADMIN");
    EXPECT_EQ(calls.password, "errada");
    EXPECT_TRUE(box.shown);
    EXPECT_EQ(box.text, "Usuário ou Senha incorreta.");
    EXPECT_EQ(box.icon, QMessageBox::Information);
    EXPECT_EQ(name->text(), "ADMIN");
    EXPECT_EQ(password->text(), "errada");
    EXPECT_EQ(window->focusWidget(), password);
    // A refusal creates no main window.
    EXPECT_EQ(window->mainWindow(), nullptr);
}

TEST_F(LoginWindow, AcceptedLoginOpensTheMainWindowAndHidesTheLogin)
{
    LoginResult accepted;
    accepted.status = LoginResult::Status::Accepted;
    accepted.rights.usuario = "ADMIN";
    auto window = makeWindow(accepted);
    QTest::keyClicks(edit(window.get(), "Edit1"), "admin");
    QTest::keyClicks(edit(window.get(), "Edit2"), "x");
    QTest::keyClick(edit(window.get(), "Edit2"), Qt::Key_Return);

    // An accepted result creates and shows the main window and hides the login.
    ASSERT_NE(window->mainWindow(), nullptr);
    EXPECT_TRUE(window->mainWindow()->isVisible());
    EXPECT_FALSE(window->isVisible());
    // The test deletes the main window itself before the login window is destroyed.
    delete window->mainWindow();
}

TEST_F(LoginWindow, ShowsTheTwoTextsOfTheSettings)
{
    // M1 and M2 are written before makeWindow, since the labels are filled when the window is
    // made.
    IniFile ini(AppPaths::settingsFile());
    ini.writeString("Mensagens", "M1", "Bem-vindo à Igreja");
    ini.writeString("Mensagens", "M2", "Digite usuário e senha");
    auto window = makeWindow(refused());
    EXPECT_EQ(window->findChild<QLabel *>("Label1")->text(), "Bem-vindo à Igreja");
    EXPECT_EQ(window->findChild<QLabel *>("Label2")->text(), "Digite usuário e senha");
}

} // namespace
