// The users register driven through its buttons, checked against the
// database file and the login decision.
#include "U_CadUsuario.h"

#include "ChurchOnBothBackends.h"
#include "WindowTest.h"
#include "LoginCheck.h"
#include "KeyTyping.h"
#include "MessageBoxAnswerer.h"

#include "DBComboBox.h"
#include "DBEdit.h"
#include "DBGrid.h"

#include <QFile>
#include <QTest>
#include <QToolButton>

namespace {

// Fixture that installs a church through InstalledChurch::SetUp and then opens the users window.
// The HasFatalFailure check keeps open() from running on a church that failed to install, because
// gtest does not stop SetUp after a failed ASSERT in a called function.
class CadUsuario : public WindowTest<TForm_Cad_Usuario>
{
protected:
    void SetUp() override
    {
        InstalledChurch::SetUp();
        if (HasFatalFailure())
            return;
        open();
    }

    // Looks up a tool button of the open window by its object name. Each button test in this file
    // goes through it.
    QToolButton *button(const char *name) { return control<QToolButton>(name); }

    // Inserts a user with the given password typed twice and the users
    // register right set to `cadusers`; returns the answered boxes.
    QStringList insertUser(const QString &name, const QString &password, const QString &confirmation,
                           bool cadusers = false)
    {
        // Created before the insert click so that it collects every box raised from here through
        // the save. Only those texts are returned, so a caller sees exactly what one save attempt
        // said.
        MessageBoxAnswerer answers;
        button("Spinserir")->click();
        retype("USUARIO", name);
        retype("edtSenha", password);
        retype("edtConfirmaSenha", confirmation);
        if (cadusers) {
            auto *combo = control<DBComboBox>("CADUSERS");
            combo->setFocus();
            QTest::keyClick(combo, Qt::Key_Up);
        }
        button("Spsalvar")->click();
        return answers.texts();
    }

    // A fresh Dataset on the data module's connection is built for each call. Each login therefore
    // reads the rows as they are now, after any save or direct exec, and not a copy opened
    // earlier.
    LoginResult login(const QString &user, const QString &password)
    {
        Dataset acesso(&DM->ADOConexao);
        return checkLogin(DM->ADOConexao, acesso, user, password);
    }
};

// The users register and the login decision on the file and on a server.
using CadUsuarioAmbos = ChurchOnBothBackends<CadUsuario>;

} // namespace

// Runs once per backend listed in BothBackends::all.
TEST_P(CadUsuarioAmbos, NewUserLogsInWithThePasswordTypedAndOnlyTheRightsGiven)
{
    // Before Insert only navigation and Insert are live. Save and Cancel must be off so that no
    // half-typed row can be posted.
    EXPECT_FALSE(button("Spsalvar")->isEnabled());
    EXPECT_FALSE(button("Spcancelar")->isEnabled());

    MessageBoxAnswerer answers;
    button("Spinserir")->click();
    EXPECT_TRUE(button("Spsalvar")->isEnabled());
    EXPECT_FALSE(button("Spinserir")->isEnabled());
    EXPECT_EQ(control<DBComboBox>("MEMBROS")->currentText(), QStringLiteral("NAO"))
        << "new users start without rights";
    retype("USUARIO", QStringLiteral("joão"));
    retype("edtSenha", QStringLiteral("Pão#2024"));
    retype("edtConfirmaSenha", QStringLiteral("Pão#2024"));
    auto *membros = control<DBComboBox>("MEMBROS");
    membros->setFocus();
    QTest::keyClick(membros, Qt::Key_Up);
    button("Spsalvar")->click();

    ASSERT_EQ(answers.texts(), QStringList{QStringLiteral("Registro Salvo com sucesso!")});
    EXPECT_EQ(answers.titles()[0], QStringLiteral("Salvar"));
    EXPECT_EQ(answers.icons()[0], QMessageBox::Information);
    EXPECT_TRUE(button("Spinserir")->isEnabled());
    EXPECT_FALSE(button("Spsalvar")->isEnabled());

    // The stored SENHA must not contain the plain text "Pão", so the window is expected to store
    // something derived from the password.
    const QString senha = stored("SELECT SENHA FROM TBL_ACESSO WHERE USUARIO = 'JOÃO'").toString();
    EXPECT_FALSE(senha.contains(QStringLiteral("Pão"))) << "only a hash is stored";

    // Succeeds only if checkLogin can match the typed password against the stored form of it.
    const LoginResult accepted = login(QStringLiteral("JOÃO"), QStringLiteral("Pão#2024"));
    ASSERT_EQ(accepted.status, LoginResult::Status::Accepted) << accepted.message.toStdString();
    EXPECT_EQ(accepted.rights.membros, QStringLiteral("SIM"));
    for (const QString &right :
         {accepted.rights.tratamentos, accepted.rights.grupos, accepted.rights.cadusers,
          accepted.rights.entrada, accepted.rights.saida, accepted.rights.soConsulta})
        EXPECT_EQ(right, QStringLiteral("NAO"));
    EXPECT_NE(login(QStringLiteral("JOÃO"), QStringLiteral("pão#2024")).status,
              LoginResult::Status::Accepted);
}

// A plain TEST_F, so it runs on the default backend only.
TEST_F(CadUsuario, PasswordIsNeverShown)
{
    auto *grid = control<DBGrid>("DBGrid1");
    // No grid column may carry the SENHA title, whatever columns the model has.
    for (int column = 0; column < grid->model()->columnCount(); ++column)
        EXPECT_NE(grid->model()->headerData(column, Qt::Horizontal).toString(), QStringLiteral("SENHA"));
    EXPECT_EQ(control<QLineEdit>("edtSenha")->echoMode(), QLineEdit::Password);
    // On open the password box is empty: the stored value is never loaded into it.
    EXPECT_TRUE(control<QLineEdit>("edtSenha")->text().isEmpty());
}

TEST_P(CadUsuarioAmbos, RefusedSavesKeepTheRowPendingAndStoreNothing)
{
    // Each case is one refused save. The message is also used as the trace label, so a failure
    // names the case it came from.
    const struct
    {
        const char *name, *password, *confirmation, *message;
    } cases[] = {
        {"MARIA", "abc123", "abc124", "As senhas digitadas não conferem."},
        {"MARIA", "", "", "Informe a senha do novo usuário."},
        {"", "abc123", "abc123", "Informe o nome do usuário."},
        {"admin", "abc123", "abc123", "Já existe um usuário com o nome ADMIN."},
        // The rule of vesmar-setup: 8 to 20 characters.
        {"MARIA", "x", "x", "A senha do usuário MARIA deve ter pelo menos 8 caracteres."},
        {"MARIA", "abc1234", "abc1234", "A senha do usuário MARIA deve ter pelo menos 8 caracteres."},
    };
    // The same window is used for every case. Each round must end with Cancel so that the next
    // Insert starts from browse mode.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        const QStringList texts = insertUser(QString::fromUtf8(c.name), QString::fromUtf8(c.password),
                                             QString::fromUtf8(c.confirmation));
        EXPECT_EQ(texts, QStringList{QString::fromUtf8(c.message)});
        // A refused save leaves the row in insert mode so that the user can correct it, and Save
        // stays enabled.
        EXPECT_TRUE(button("Spsalvar")->isEnabled()) << "the row stays pending for correction";
        // Only the user the installed church starts with remains. The "admin" case collides with
        // it after upper-casing, which is why its message names ADMIN.
        EXPECT_EQ(stored("SELECT COUNT(*) FROM TBL_ACESSO").toInt(), 1);
        // Cancel on a pending insert must discard it without asking anything.
        MessageBoxAnswerer none;
        button("Spcancelar")->click();
        EXPECT_TRUE(none.texts().isEmpty());
    }
}

// The password rule of vesmar-setup, 8 to 20 characters, on the window's own
// save: a longer password is refused with vesmar-setup's words, never cut to
// 20 characters and saved as if it were the one typed.
TEST_F(CadUsuario, PasswordLengthFollowsTheSetupRule)
{
    // Lengths sit on both edges of the rule: 7 and 21 are refused, 8 and 20 are saved.
    const struct
    {
        const char *user;
        int length;
        // A null refusal means the case is expected to save.
        const char *refusal; // nullptr: saved
    } cases[] = {
        {"SETE", 7, "A senha do usuário SETE deve ter pelo menos 8 caracteres."},
        {"OITO", 8, nullptr},
        {"VINTE", 20, nullptr},
        {"VINTEEUM", 21, "A senha do usuário VINTEEUM deve ter no máximo 20 caracteres."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.user);
        const QString user = QString::fromUtf8(c.user);
        // Each password is a prefix of one fixed 28-character string. For example, length 8 gives
        // "Ab#1cdef" and length 21 gives "Ab#1cdefghijklmnopqrs".
        const QString password = QStringLiteral("Ab#1cdefghijklmnopqrstuvwxyz").left(c.length);
        const QStringList texts = insertUser(user, password, password);
        // The row is counted by the user's own name, so other cases in the same loop do not affect
        // the count.
        const int rows =
            stored(QStringLiteral("SELECT COUNT(*) FROM TBL_ACESSO WHERE USUARIO = '%1'").arg(user)).toInt();
        if (c.refusal) {
            EXPECT_EQ(texts, QStringList{QString::fromUtf8(c.refusal)});
            EXPECT_EQ(rows, 0);
            // A 21-character password cut to 20 must not log in. This shows the refused password
            // was not cut to 20 characters and stored.
            EXPECT_NE(login(user, password.left(20)).status, LoginResult::Status::Accepted);
            MessageBoxAnswerer none;
            // Cancel discards the refused row before the next case inserts again.
            button("Spcancelar")->click();
        } else {
            EXPECT_EQ(texts, QStringList{QStringLiteral("Registro Salvo com sucesso!")});
            EXPECT_EQ(rows, 1);
            EXPECT_EQ(login(user, password).status, LoginResult::Status::Accepted);
            // chopped(1) drops the last character, for example "Ab#1cdef" becomes "Ab#1cde". A
            // login with only a prefix of the password must fail.
            EXPECT_NE(login(user, password.chopped(1)).status, LoginResult::Status::Accepted);
        }
    }
}

// Edits the only user, ADMIN, and changes the row underneath it before saving. The save must fail
// with a message, and the direct change must win.
TEST_F(CadUsuario, AFailedSaveSaysWhy)
{
    MessageBoxAnswerer answers;
    button("Spalterar")->click();
    retype("USUARIO", QStringLiteral("CHEFE"));
    // Another user renames the same user meanwhile: the database layer
    // refuses to overwrite it, and the user must learn that.
    exec(QStringLiteral("UPDATE TBL_ACESSO SET USUARIO = 'GERENTE'"));
    button("Spsalvar")->click();
    ASSERT_EQ(answers.texts().size(), 1);
    EXPECT_TRUE(answers.texts()[0].startsWith(QStringLiteral("Erro na Gravação.\n")))
        << answers.texts()[0].toStdString();
    EXPECT_TRUE(answers.texts()[0].contains(QStringLiteral("outro usuário")))
        << answers.texts()[0].toStdString();
    // The direct rename must survive; the edit to CHEFE must not overwrite it.
    EXPECT_EQ(stored("SELECT USUARIO FROM TBL_ACESSO").toString(), QStringLiteral("GERENTE"));
    EXPECT_TRUE(button("Spsalvar")->isEnabled()) << "the row stays pending";
}

TEST_F(CadUsuario, TheLastUserOfThisRegisterKeepsItsRight)
{
    {
        // The three answers are consumed in order: Ok for the refusal of the rights change, Yes
        // for the delete confirmation, and Ok for the refusal to delete.
        MessageBoxAnswerer answers({QMessageBox::Ok, QMessageBox::Yes, QMessageBox::Ok});
        button("Spalterar")->click();
        auto *cadusers = control<DBComboBox>("CADUSERS");
        cadusers->setFocus();
        // Key_Down moves ADMIN's CADUSERS right from "SIM" to "NAO". That would leave no user able
        // to open this register, so the save is refused (box 0).
        QTest::keyClick(cadusers, Qt::Key_Down);
        button("Spsalvar")->click();
        // Cancel is needed after the refused save, because the row is still being edited and
        // Delete acts only from browse mode.
        button("Spcancelar")->click();
        button("Spexcluir")->click();

        // Box 1 is the delete confirmation answered Yes; only boxes 0 and 2 carry the refusals.
        ASSERT_EQ(answers.texts().size(), 3);
        EXPECT_TRUE(answers.texts()[0].contains(QStringLiteral("único usuário com acesso a Cad. Usuários")));
        EXPECT_TRUE(answers.texts()[2].contains(QStringLiteral("não pode ser excluído")));
        EXPECT_EQ(stored("SELECT CADUSERS FROM TBL_ACESSO WHERE USUARIO = 'ADMIN'").toString(),
                  QStringLiteral("SIM"));
    }

    // With a second such user the first one may go.
    EXPECT_EQ(
        insertUser(QStringLiteral("PASTOR"), QStringLiteral("Pastor#01"), QStringLiteral("Pastor#01"), true)
            .size(),
        1);
    // Inserting PASTOR leaves it as the current row. SpPrior steps back to ADMIN so that Delete
    // acts on ADMIN.
    auto *grid = control<DBGrid>("DBGrid1");
    button("SpPrior")->click();
    EXPECT_EQ(grid->dataset()->asString(QStringLiteral("USUARIO")), QStringLiteral("ADMIN"));
    MessageBoxAnswerer yes({QMessageBox::Yes});
    button("Spexcluir")->click();
    // With PASTOR holding the register right, deleting ADMIN is allowed, and PASTOR is the only
    // row left.
    EXPECT_EQ(stored("SELECT group_concat(USUARIO) FROM TBL_ACESSO").toString(), QStringLiteral("PASTOR"));
}

// Answers No to the confirmation. The box's title and default button are checked too: No is the
// default, so pressing Enter cannot delete.
TEST_F(CadUsuario, DeleteAnsweredNoDeletesNothing)
{
    MessageBoxAnswerer no({QMessageBox::No});
    button("Spexcluir")->click();
    ASSERT_EQ(no.texts(), QStringList{QStringLiteral("Confirma a Exclusão?")});
    EXPECT_EQ(no.titles()[0], QStringLiteral("Cuidado!!!"));
    EXPECT_EQ(no.defaults()[0], QMessageBox::No);
    EXPECT_EQ(stored("SELECT COUNT(*) FROM TBL_ACESSO").toInt(), 1);
    // After No the window stays in browse mode with nothing pending.
    EXPECT_FALSE(button("Spcancelar")->isEnabled());
    EXPECT_FALSE(button("Spsalvar")->isEnabled());
}

TEST_F(CadUsuario, ChangingRightsKeepsThePasswordWhenLeftBlank)
{
    // One box (the success message) means the insert was saved.
    EXPECT_EQ(insertUser(QStringLiteral("LUCAS"), QStringLiteral("s3nha-do-Lucas"),
                         QStringLiteral("s3nha-do-Lucas"))
                  .size(),
              1);
    MessageBoxAnswerer answers;
    button("Spalterar")->click();
    auto *grupos = control<DBComboBox>("GRUPOS");
    grupos->setFocus();
    QTest::keyClick(grupos, Qt::Key_Up);
    button("Spsalvar")->click();
    EXPECT_EQ(answers.texts(), QStringList{QStringLiteral("Registro Salvo com sucesso!")});
    const LoginResult result = login(QStringLiteral("lucas"), QStringLiteral("s3nha-do-Lucas"));
    ASSERT_EQ(result.status, LoginResult::Status::Accepted);
    EXPECT_EQ(result.rights.grupos, QStringLiteral("SIM"));
}

// Runs on the installed ADMIN user.
TEST_F(CadUsuario, ChangedPasswordReplacesTheOldOne)
{
    MessageBoxAnswerer answers;
    button("Spalterar")->click();
    EXPECT_TRUE(control<QLineEdit>("edtSenha")->text().isEmpty()) << "the stored password is not shown";
    retype("edtSenha", QStringLiteral("Nova#Senha9"));
    retype("edtConfirmaSenha", QStringLiteral("Nova#Senha9"));
    button("Spsalvar")->click();
    EXPECT_EQ(answers.texts(), QStringList{QStringLiteral("Registro Salvo com sucesso!")});
    // The password boxes are cleared after the save, so the new password is not left visible.
    EXPECT_TRUE(control<QLineEdit>("edtSenha")->text().isEmpty())
        << "the typed password does not stay on screen";

    EXPECT_EQ(login(QStringLiteral("ADMIN"), QStringLiteral("Nova#Senha9")).status,
              LoginResult::Status::Accepted);
    // After the change the previous password must no longer work.
    EXPECT_NE(login(QStringLiteral("ADMIN"), QStringLiteral("Segredo1")).status,
              LoginResult::Status::Accepted);
}

// The users' list is display only, yet shows which user is current: the
// whole row in the selection colours of an enabled grid, following the
// previous and next buttons; its titles are words, not column names.
TEST_F(CadUsuario, ListShowsTheCurrentUserReadably)
{
    // Adds a second user so that the list has two rows to step between.
    insertUser(QStringLiteral("MARIA"), QStringLiteral("senha-da-maria"), QStringLiteral("senha-da-maria"));
    auto *grid = control<DBGrid>("DBGrid1");
    // The grid is disabled and is used for display only.
    EXPECT_FALSE(grid->isEnabled());
    // Column 7 must show a readable title and not the field name.
    EXPECT_EQ(grid->model()->headerData(7, Qt::Horizontal, Qt::DisplayRole).toString(),
              QStringLiteral("Só Consulta"));
    // A disabled widget normally draws its selection in the disabled highlight colour. Making it
    // equal to the active one keeps the current row visibly marked.
    EXPECT_EQ(grid->palette().color(QPalette::Disabled, QPalette::Highlight),
              grid->palette().color(QPalette::Active, QPalette::Highlight));

    button("SpPrior")->click();
    // The dataset's record number must match the grid's current row, and that whole row must be
    // selected.
    const int current = grid->dataset()->recNo();
    EXPECT_EQ(grid->currentIndex().row(), current);
    EXPECT_TRUE(grid->selectionModel()->isRowSelected(current));
    // The next button must move both the current index and the selection one row down.
    button("SpNest")->click();
    EXPECT_EQ(grid->currentIndex().row(), current + 1);
    EXPECT_TRUE(grid->selectionModel()->isRowSelected(current + 1));
}

// The church database moved away while the window is open: the save is
// refused with the reason, and the user being typed stays on the screen,
// ready to be saved once the file is back where Vesmar.ini says.
TEST_F(CadUsuario, ASaveIntoADatabaseFileMovedAwayIsRefusedAndKeepsWhatWasTyped)
{
    // The open connection's file is renamed aside while the typed row is pending, then renamed
    // back.
    const QString path = DM->ADOConexao.path();
    const QString aside = path + QStringLiteral(".movido");
    button("Spinserir")->click();
    retype("USUARIO", QStringLiteral("MARTA"));
    retype("edtSenha", QStringLiteral("Marta#2024"));
    retype("edtConfirmaSenha", QStringLiteral("Marta#2024"));
    // The rename happens after typing, so the failure can only come from the save itself.
    ASSERT_TRUE(QFile::rename(path, aside));
    {
        MessageBoxAnswerer answers;
        button("Spsalvar")->click();
        ASSERT_EQ(answers.texts().size(), 1);
        EXPECT_TRUE(answers.texts()[0].contains(
            QStringLiteral("O arquivo do banco de dados foi apagado, movido ou substituído")))
            << qPrintable(answers.texts()[0]);
    }
    // The refused save must keep both the pending state and the typed name.
    EXPECT_TRUE(button("Spsalvar")->isEnabled()) << "the row stays pending";
    EXPECT_EQ(control<QLineEdit>("USUARIO")->text(), QStringLiteral("MARTA"));

    // Once the file is back, the same pending row saves without retyping. The login then confirms
    // that the password typed before the failure was stored.
    ASSERT_TRUE(QFile::rename(aside, path));
    MessageBoxAnswerer saved;
    button("Spsalvar")->click();
    EXPECT_EQ(saved.texts(), QStringList{QStringLiteral("Registro Salvo com sucesso!")});
    EXPECT_EQ(login(QStringLiteral("marta"), QStringLiteral("Marta#2024")).status,
              LoginResult::Status::Accepted);
}

// Instantiates every TEST_P of CadUsuarioAmbos once for each entry of BothBackends::all, with test
// names taken from BothBackends::name.
INSTANTIATE_TEST_SUITE_P(Ambos, CadUsuarioAmbos, BothBackends::all, BothBackends::name);
