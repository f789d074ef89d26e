// The main window: its toolbar and menus, the commands behind the user's
// rights, leaving, and what it reads when shown.
#include "MessageBoxAnswer.h"
#include "Codifica.h"
#include "UntPrincipal.h"
#include "BackgroundPicture.h"
#include "ElidedLabel.h"

#include <AppPaths.h>
#include <IniFile.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <map>
#include <stdexcept>

namespace {

// Builds a user whose seven rights all hold one value, with a fixed name that later tests expect
// in the refusal text and the status bar. everyRight("SIM") lets every guarded command through,
// and everyRight("NAO") refuses them all.
UserRights everyRight(const QString &value)
{
    UserRights user;
    user.usuario = "FULANO";
    user.membros = user.tratamentos = user.grupos = user.cadusers = user.entrada = user.saida =
        user.soConsulta = value;
    return user;
}

// The program's commands, every one opening a window that only counts.
struct CountingCommands
{
    // Starts from the real command table, so each command keeps its action names and only its open
    // callback is replaced.
    CountingCommands()
        : table(comandos())
    {
        // The loop goes by reference because the lambda captures &command, and so must point at
        // the entry held in table.
        for (Comando &command : table) {
            // One open counts every action name the command owns, so triggering either its toolbar
            // button or its menu item raises both names by one. It also keeps the owner and user
            // it was given, which tests compare with the main window and the logged-in name.
            command.open = [this, &command](QWidget *owner, const UserRights &user) {
                for (const QString &name : command.actions)
                    ++opened[name];
                lastOwner = owner;
                lastUser = user.usuario;
            };
        }
    }
    Comandos table;
    // operator[] inserts 0 for a name never opened, so opened[name] reads 0 for a refused command
    // without any extra check.
    std::map<QString, int> opened;
    QWidget *lastOwner = nullptr;
    QString lastUser;
};

// Each test gets a fresh temporary home, so settings and pictures written by one test are never
// seen by the next.
class MainWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        AppPaths::setHome(home.path());
    }
    // Clears the home after each test, since the QTemporaryDir it pointed to is removed when the
    // fixture is destroyed.
    void TearDown() override { AppPaths::setHome({}); }

    // Finds an action by object name anywhere under the window. A missing name is reported as a
    // failure that carries the name, and null is returned.
    QAction *action(TFrmPrincipal &window, const QString &name)
    {
        auto *found = window.findChild<QAction *>(name);
        EXPECT_TRUE(found) << name.toStdString();
        return found;
    }

    QTemporaryDir home;
};

TEST_F(MainWindow, ToolbarHoldsTheTenButtonsWithTheirCaptionsAndHints)
{
    // Expected toolbar entries in their order: object name, caption and tooltip. The strings are
    // UTF-8 and go through fromUtf8, so accented letters compare equal.
    const struct
    {
        const char *name, *caption, *hint;
    } expected[] = {
        {"bt_tratamentos", "Tratamentos", "Cadastro de Traramento dos Membros"},
        {"bt_grupos", "Grupos", "Cadastro de Grupo da Igreja"},
        {"bt_usuarios", "Usuários", "Cadastra Usuários no Sistema"},
        {"bt_cpr", "Membros", "Cadastro de Membros"},
        {"bt_relatorios", "Relatórios", "Relatórios Diversos"},
        {"bt_consultas", "Consultas", "Consultas e Relatórios Diversos"},
        {"ToolButton2", "Dízimos", "Lançamento de Dízimos Individuais"},
        {"bt_entradas", "Financeiro", "Efetua Entrada e Saída de Receitas"},
        {"ToolButton3", "Crachás", "Emite vozodezivedu de membros, obreiros e pastores."},
        {"bt_saida", "Saída", "Saída do Sistema"},
    };
    TFrmPrincipal window(nullptr, everyRight("SIM"));
    auto *toolbar = window.findChild<QToolBar *>("ToolBar1");
    ASSERT_TRUE(toolbar);
    const QList<QAction *> buttons = toolbar->actions();
    // The size is asserted first, so indexing expected[i] in the loop stays in range. Comparing by
    // index also checks the order of the buttons.
    ASSERT_EQ(buttons.size(), std::size(expected));
    for (int i = 0; i < buttons.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(buttons[i]->objectName(), expected[i].name);
        EXPECT_EQ(buttons[i]->toolTip(), QString::fromUtf8(expected[i].hint));
        // The caption and style are read from the QToolButton that the toolbar made for the
        // action, not from the action itself.
        auto *button = qobject_cast<QToolButton *>(toolbar->widgetForAction(buttons[i]));
        ASSERT_TRUE(button);
        EXPECT_EQ(button->text(), QString::fromUtf8(expected[i].caption));
        EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        // The pictures are our own SVGs: an image plugin missing at run time
        // would leave the buttons blank.
        EXPECT_FALSE(buttons[i]->icon().pixmap(20).isNull());
    }
}

TEST_F(MainWindow, MenusComeInOrderWithTheirItems)
{
    TFrmPrincipal window(nullptr, everyRight("SIM"));
    auto *bar = window.findChild<QMenuBar *>("MenuPrincipal");
    ASSERT_TRUE(bar);
    // Each top-level entry is flattened into one string: its title, then "|" and each item's text,
    // with "-" for a separator. For example, menu "A" with items "B", a separator and "C" gives
    // "A|B|-|C", and an entry with no menu stays as its bare title.
    QStringList shown;
    for (QAction *entry : bar->actions()) {
        QString line = entry->text();
        if (QMenu *menu = entry->menu()) {
            for (QAction *item : menu->actions())
                line += "|" + (item->isSeparator() ? QString("-") : item->text());
        }
        shown << line;
    }
    // The trailing space in "Dízimos Individuais " is part of the item text being compared.
    EXPECT_EQ(shown,
              QStringList({
                  "Cadastros Gerais|Dados da Igreja|Cadastro de Congregações|Tratamentos do Membros|"
                  "Grupos de Membros|Profissões dos Membros|Usuários do Software|Cadastro de Membros|"
                  "Cadastro de Entrada e Saídas de Receitas|Dízimos Individuais |"
                  "Bens Patrimoniais das Igrejas|-|Saída do Sistema",
                  "Relatórios Gerais|Emissão de Crachás/Vozodezivedu|Recibo de Pagamento|"
                  "Lista Telefonica de membros",
                  "Utilitários|Envio de Emails e SMS para Membros|Calculadora|Backup dos Dados do Sistema",
                  "Sobre o Software",
              }));
}

TEST_F(MainWindow, EveryCommandNamesActionsOfTheWindowAndIsEnabledOnlyWithAWindow)
{
    // Only the first command is given an open callback, so at least one enabled action is checked
    // whatever comandos() sets on the others.
    Comandos table = comandos();
    table.front().open = [](QWidget *, const UserRights &) {};
    TFrmPrincipal window(nullptr, everyRight("SIM"), table);
    for (const Comando &command : table) {
        for (const QString &name : command.actions) {
            QAction *item = action(window, name);
            // A missing action has already been reported by action(), so the check is skipped
            // rather than dereferencing null.
            if (item) {
                EXPECT_EQ(item->isEnabled(), bool(command.open)) << name.toStdString();
            }
        }
    }
}

TEST_F(MainWindow, OnlyExactlyNaoRefusesAndOnlyTheGuardedCommands)
{
    // Which right guards which toolbar button and menu item; every other
    // command is open to all users.
    const std::map<QString, QString UserRights::*> guards = {
        {"bt_usuarios", &UserRights::cadusers},
        {"UsuariosdoSoftware1", &UserRights::cadusers},
        {"DadosdaIgreja1", &UserRights::cadusers},
        {"CadastrodeCongregacoes1", &UserRights::cadusers},
        {"bt_cpr", &UserRights::membros},
        {"CadastrodeMembros1", &UserRights::membros},
        {"bt_entradas", &UserRights::entrada},
        {"CadastrodeEntradaeSaidas1", &UserRights::entrada},
        {"ToolButton2", &UserRights::entrada},
        {"DizimosIndividuais1", &UserRights::entrada},
        {"bt_tratamentos", &UserRights::tratamentos},
        {"TratamentosdoMembros1", &UserRights::tratamentos},
        {"bt_grupos", &UserRights::grupos},
        {"GruposdeMembros1", &UserRights::grupos},
    };

    // Each action name of each command is triggered on its own, toolbar button and menu item
    // alike.
    for (const Comando &command : comandos()) {
        for (const QString &name : command.actions) {
            SCOPED_TRACE(name.toStdString());
            const auto guard = guards.find(name);
            // Values written into the guarding right. Only exact "NAO" must refuse; lower-case
            // "nao", the empty string and " NAO" with a leading space must all let the command
            // through.
            for (const QString value : {"NAO", "SIM", "nao", "", " NAO"}) {
                SCOPED_TRACE(value.toStdString());
                // Every other right refused, so a command checking the wrong
                // right shows up as well.
                UserRights user = everyRight("NAO");
                // The pointer-to-member writes the value into the one right that guards this
                // action and leaves the others at "NAO".
                if (guard != guards.end())
                    user.*(guard->second) = value;
                // A fresh counter and window for each value, so counts and the last owner and user
                // never carry over between runs.
                CountingCommands commands;
                TFrmPrincipal window(nullptr, user, commands.table);
                const SeenBox box = answerMessageBox([&] { action(window, name)->trigger(); });
                // Example: bt_cpr with membros set to "NAO" gives a shown box and a count of 0,
                // while membros set to " NAO" gives no box and a count of 1.
                const bool refused = guard != guards.end() && value == "NAO";
                EXPECT_EQ(box.shown, refused);
                EXPECT_EQ(commands.opened[name], refused ? 0 : 1);
                if (refused) {
                    EXPECT_EQ(box.text, "Acesso não Autorizado para o Usuário: FULANO");
                    EXPECT_EQ(box.icon, QMessageBox::NoIcon);
                } else {
                    EXPECT_EQ(commands.lastOwner, &window);
                    EXPECT_EQ(commands.lastUser, "FULANO");
                }
                // An unguarded action ignores the rights, so further values would test nothing
                // new.
                if (guard == guards.end())
                    break; // unguarded: one value is enough
            }
        }
    }
}

TEST_F(MainWindow, WindowThatFailsShowsItsMessageAndCanBeOpenedAgain)
{
    Comandos table = comandos();
    int attempts = 0;
    // Every command's open throws the same error, so only the message each command shows on
    // failure differs.
    for (Comando &command : table) {
        command.open = [&attempts](QWidget *, const UserRights &) {
            ++attempts;
            throw std::runtime_error("disk I/O error");
        };
    }
    TFrmPrincipal window(nullptr, everyRight("SIM"), table);

    // The toolbar button and the menu item of one command fail with the same message.
    SeenBox box = answerMessageBox([&] { action(window, "bt_cpr")->trigger(); });
    EXPECT_EQ(box.text, "Erro ao tentar exibir o formulário do CPR !!");
    box = answerMessageBox([&] { action(window, "CadastrodeMembros1")->trigger(); });
    EXPECT_EQ(box.text, "Erro ao tentar exibir o formulário do CPR !!");
    // Two attempts prove that a failed open does not keep the command from being tried again.
    EXPECT_EQ(attempts, 2);

    box = answerMessageBox([&] { action(window, "DizimosIndividuais1")->trigger(); });
    // The double space before "!!" is part of the expected text.
    EXPECT_EQ(box.text, "Erro ao tentar exibir o formulário de Lançamento de Dízimos Individuais  !!");

    // A command without a message of its own shows the error's text.
    box = answerMessageBox([&] { action(window, "ProfissoesdosMembros1")->trigger(); });
    // With no message of its own, the command shows the exception's what() text, with the critical
    // icon.
    EXPECT_EQ(box.text, "disk I/O error");
    EXPECT_EQ(box.icon, QMessageBox::Critical);
}

TEST_F(MainWindow, CommandIsNotOpenedTwiceWhileItsWindowIsUp)
{
    Comandos table = comandos();
    int opened = 0;
    // Set at 284, once the main window exists; the lambda captures it by reference so it sees that
    // value when it runs.
    TFrmPrincipal *window = nullptr;
    // The first open triggers the same action again from inside itself. The window must ignore
    // that nested trigger, so the count stays 1. Once the first open has returned, the next
    // trigger opens again and the count reaches 2.
    table[0].open = [&](QWidget *, const UserRights &) {
        ++opened;
        // Only the first call re-triggers, which keeps the second open from nesting again.
        if (opened == 1)
            window->findChild<QAction *>(table[0].actions.front())->trigger();
    };
    TFrmPrincipal main(nullptr, everyRight("SIM"), table);
    window = &main;
    main.findChild<QAction *>(table[0].actions.front())->trigger();
    EXPECT_EQ(opened, 1);
    main.findChild<QAction *>(table[0].actions.front())->trigger();
    EXPECT_EQ(opened, 2);
}

TEST_F(MainWindow, LeavingAsksWithNoPreselectedAndYesCloses)
{
    for (const char *name : {"bt_saida", "SaidadoSistema1"}) {
        SCOPED_TRACE(name);
        TFrmPrincipal window(nullptr, everyRight("SIM"));
        window.show();
        // Answering No leaves the window visible. No must also be the default button, which is the
        // one Enter would choose.
        SeenBox box = answerMessageBox([&] { action(window, name)->trigger(); }, QMessageBox::No);
        EXPECT_EQ(box.title, "Saída");
        EXPECT_EQ(box.text, "Deseja sair do Programa ?");
        EXPECT_EQ(box.icon, QMessageBox::Question);
        EXPECT_EQ(box.defaultButton, QMessageBox::No);
        EXPECT_TRUE(window.isVisible());

        // Answering Yes closes the window, so it is no longer visible.
        box = answerMessageBox([&] { action(window, name)->trigger(); }, QMessageBox::Yes);
        EXPECT_TRUE(box.shown);
        EXPECT_FALSE(window.isVisible());
    }
}

TEST_F(MainWindow, CalculatorStartsTheDesktopsOwnOrSaysNoneIsInstalled)
{
    const QByteArray oldPath = qgetenv("PATH");
    // The scope guard restores PATH even when an ASSERT below ends the test early.
    const auto restorePath = qScopeGuard([&] { qputenv("PATH", oldPath); });
    const QString bin = home.filePath("bin");
    ASSERT_TRUE(QDir().mkpath(bin));
    // PATH holds only an empty folder, so no calculator can be found and the message is shown.
    qputenv("PATH", bin.toLocal8Bit());
    TFrmPrincipal window(nullptr, everyRight("SIM"));

    SeenBox box = answerMessageBox([&] { action(window, "Calculadora1")->trigger(); });
    EXPECT_TRUE(box.text.startsWith("Nenhuma calculadora foi encontrada")) << box.text.toStdString();

    // A calculator on the PATH is started, and nothing is said.
    const QString started = home.filePath("started");
    QFile script(QDir(bin).filePath("xcalc"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The script names touch by its absolute path because PATH holds only bin. Its run is shown by
    // the marker file it creates.
    script.write("#!/bin/sh\n/usr/bin/touch '" + started.toLocal8Bit() + "'\n");
    script.close();
    // Without the execute bit the script could not be started from PATH.
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    box = answerMessageBox([&] { action(window, "Calculadora1")->trigger(); });
    EXPECT_FALSE(box.shown);
    // The calculator starts asynchronously, so the test waits up to 30 s for the marker file.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(started); }, 30000));
}

TEST_F(MainWindow, BackupNoticeOnlyTellsHowToRunTheBackup)
{
    TFrmPrincipal window(nullptr, everyRight("SIM"));
    const SeenBox box = answerMessageBox([&] { action(window, "Backup1")->trigger(); }, QMessageBox::Cancel);
    EXPECT_EQ(box.icon, QMessageBox::Information);
    // Three newlines make four lines of text; only the first line is checked word for word.
    EXPECT_EQ(box.text.count('\n'), 3);
    EXPECT_TRUE(box.text.startsWith("É necessário sair do Programa para realizar o Backup. \n"));
}

TEST_F(MainWindow, ShowingHidesTheLoginAndFillsStatusBarCaptionAndBackground)
{
    // The settings and the picture are written before the window is built and shown, because it
    // reads them when shown.
    IniFile ini(AppPaths::settingsFile());
    ini.writeString("Mensagens", "Versiculo", "Salmos 23:1 O Senhor é o meu pastor");
    writeDados(ini, "wnome", "Igreja Batista da Esperança");
    QDir().mkpath(AppPaths::dataFolder());
    // A 40x30 picture is smaller than any client area, so placement keeps its size and the pixmap
    // reports 40x30.
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkBlue);
    ASSERT_TRUE(picture.save(AppPaths::dataFile("ImagemFundo.jpg"), "JPG"));

    // A visible widget is passed as the login window; showing the main window must hide it.
    QWidget login;
    login.show();
    TFrmPrincipal window(&login, everyRight("SIM"));
    window.show();
    EXPECT_FALSE(login.isVisible());
    EXPECT_EQ(window.findChild<QLabel *>("StatusPanelUsuario")->text(), "Usuário: FULANO");
    EXPECT_EQ(window.findChild<ElidedLabel *>("StatusPanelVersiculo")->text(),
              "Salmos 23:1 O Senhor é o meu pastor");
    EXPECT_EQ(window.windowTitle(), "..:: Vesmar 12 - Igreja Batista da Esperança");
    EXPECT_EQ(window.findChild<BackgroundPicture *>("ImagemFundo")->pixmap().size(), QSize(40, 30));
}

TEST_F(MainWindow, MissingPictureOrUnreadableNameStillShowsTheRest)
{
    IniFile ini(AppPaths::settingsFile());
    ini.writeString("Mensagens", "Versiculo", "João 3:16");
    // The name is stored under the encoded key but with a value that cannot be read back as a
    // name. The caption then ends right after its prefix, while the verse is still shown.
    ini.writeString("dados", Codifica("wnome"), "ZZ-not-scrambled");

    TFrmPrincipal window(nullptr, everyRight("SIM"));
    window.show();
    EXPECT_EQ(window.findChild<ElidedLabel *>("StatusPanelVersiculo")->text(), "João 3:16");
    EXPECT_EQ(window.windowTitle(), "..:: Vesmar 12 - ");
    // There is no ImagemFundo.jpg in the data folder, so the pixmap is null and nothing else
    // fails.
    EXPECT_TRUE(window.findChild<BackgroundPicture *>("ImagemFundo")->pixmap().isNull());
}

// A photograph far larger than the screen: the window stays maximised, asks
// for no minimum size, and the picture is scaled down into the client area
// with its proportions, centred across and aligned to the top.
TEST_F(MainWindow, LargeBackgroundPictureIsFittedIntoTheMaximisedWindow)
{
    QDir().mkpath(AppPaths::dataFolder());
    QImage picture(4000, 3000, QImage::Format_RGB32);
    picture.fill(Qt::darkBlue);
    ASSERT_TRUE(picture.save(AppPaths::dataFile("ImagemFundo.jpg"), "JPG"));

    TFrmPrincipal window(nullptr, everyRight("SIM"));
    window.showMaximized();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // availableGeometry leaves out the desktop's panels, so a maximised frame must fit inside it.
    const QRect screen = window.screen()->availableGeometry();
    EXPECT_TRUE(window.windowState() & Qt::WindowMaximized);
    EXPECT_LE(window.frameGeometry().width(), screen.width());
    EXPECT_LE(window.frameGeometry().height(), screen.height());
    // Bounds under 1000 show that the 4000x3000 picture does not raise the window's minimum size.
    EXPECT_LT(window.minimumSizeHint().width(), 1000);
    EXPECT_LT(window.minimumSizeHint().height(), 1000);

    auto *background = window.findChild<BackgroundPicture *>("ImagemFundo");
    // The rectangle that placement gives for this pixmap inside the widget's current size.
    const QRect drawn = BackgroundPicture::placement(background->pixmap().size(), background->size());
    EXPECT_LE(drawn.height(), background->height());
    EXPECT_LE(drawn.width(), background->width());
    EXPECT_EQ(drawn.top(), 0);
    // 4:3 within 0.02, allowing for rounding to whole pixels.
    EXPECT_NEAR(double(drawn.width()) / drawn.height(), 4.0 / 3.0, 0.02);
    const QImage shot = background->grab().toImage();
    // Qt::darkBlue has a blue value of 128. A value above 100 at the centre shows the picture was
    // actually painted there, with some room for JPEG loss.
    EXPECT_EQ(QColor(shot.pixel(drawn.center())).blue() > 100, true);
}

TEST(BackgroundPicturePlacement, SmallPicturesKeepTheirSizeLargeOnesShrinkKeepingProportions)
{
    // 40x30 fits in 1000x600, so it keeps its size and is centred across: x = (1000 - 40) / 2 =
    // 480, top 0.
    EXPECT_EQ(BackgroundPicture::placement({40, 30}, {1000, 600}), QRect(480, 0, 40, 30));
    // The scale is min(1000/4000, 600/3000) = 0.2, giving 800x600 with x = (1000 - 800) / 2 = 100.
    EXPECT_EQ(BackgroundPicture::placement({4000, 3000}, {1000, 600}), QRect(100, 0, 800, 600));
    // The scale is min(1000/3000, 600/1000) = 1/3, giving 1000 by 333.3, kept as 333; the full
    // width leaves x at 0.
    EXPECT_EQ(BackgroundPicture::placement({3000, 1000}, {1000, 600}), QRect(0, 0, 1000, 333));
    // An empty picture size gives an empty rectangle.
    EXPECT_TRUE(BackgroundPicture::placement({}, {1000, 600}).isEmpty());
}

// A verse longer than the bar ends in "…" and is whole in the tooltip; the
// panel takes the width the user panel leaves.
TEST_F(MainWindow, LongVerseIsElidedWithTheWholeTextAsTooltip)
{
    // Four copies with the trailing space trimmed, far wider than a 900 px window can show.
    const QString verse =
        QString("Salmos 119:105 Lâmpada para os meus pés é tua palavra, e luz para o meu caminho. ")
            .repeated(4)
            .trimmed();
    IniFile ini(AppPaths::settingsFile());
    ini.writeString("Mensagens", "Versiculo", verse);

    TFrmPrincipal window(nullptr, everyRight("SIM"));
    window.resize(900, 600);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto *panel = window.findChild<ElidedLabel *>("StatusPanelVersiculo");
    EXPECT_EQ(panel->toolTip(), verse);
    // shownText ends in U+2026 "…" while the tooltip keeps the whole verse.
    EXPECT_TRUE(panel->shownText().endsWith(QChar(0x2026)));
    // A width over 600 of the 900 shows the panel takes the room the user panel leaves.
    EXPECT_GT(panel->width(), 600);
    EXPECT_LE(panel->geometry().right(), window.width());
}

} // namespace
