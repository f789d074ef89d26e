// Vesmar, the church administration program: start-up.
#include "AppStyle.h"
#include "ApplicationTitle.h"
#include "FrmDM.h"
#include "LoginCheck.h"
#include "MessageBoxTitle.h"
#include "SingleInstance.h"
#include "U_Usuario.h"
#include "UpgradeProgressWindow.h"
#include "VesmarFiles.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTextStream>

#include <memory>

namespace {
const QString vesmarTitle = QStringLiteral("..:: Programa Vesmar para Igrejas ::..");
const QString alreadyRunning = QStringLiteral("Este programa já esta em execução !!!");

// Tells the user the program is already open, then asks the running copy to
// come to the front. Automated tests of the guard set
// VESMAR_SECOND_START_NO_BOX to get the text on stderr instead of a box no
// one could close.
void secondStart(SingleInstance &instance)
{
    if (qEnvironmentVariableIsSet("VESMAR_SECOND_START_NO_BOX")) {
        QTextStream(stderr) << alreadyRunning << Qt::endl;
    } else {
        QMessageBox box(QMessageBox::Critical, QString(), alreadyRunning, QMessageBox::Ok);
        box.exec();
    }
    instance.askRunningToRaise();
}

// The window the user works in now: an open modal window, the main window,
// or the login window.
void bringToFront(TForm_Usuario &login)
{
    QWidget *window = QApplication::activeModalWidget();
    if (!window)
        window = login.mainWindow() ? login.mainWindow() : &login;
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}
} // namespace

int main(int argc, char *argv[])
{
    VesmarFiles::configurePlatform();
    SingleInstance::provideRuntimeFolder();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vesmar"));

    SingleInstance instance(SingleInstance::defaultFolder());
    if (!instance.claim()) {
        secondStart(instance);
        return 0;
    }

    AppStyle::apply(app);
    AppStyle::installPortuguese(app);
    // Captions stay exactly the windows' own: a display name would be
    // appended to each of them by the desktop.
    setApplicationTitle(vesmarTitle);
    MessageBoxTitle::install(app);

    // An older church database is upgraded while the data module connects:
    // a window says so meanwhile.
    UpgradeProgressWindow upgradeWindow;
    Database::setUpgradeObserver(upgradeWindow.observer());
    // The data module goes before the application object, closing the
    // connection while Qt's SQL layer is still there.
    const auto dataModule = std::make_unique<TDM>();
    Database::setUpgradeObserver({});
    DM = dataModule.get();
    if (!DM->isConnected()) {
        // The program goes on without a database; the login says so again.
        // Below the usual text, why: a database of a newer program, or an
        // upgrade that could not be done, is no matter of the path.
        QMessageBox box(QMessageBox::NoIcon, QString(),
                        DM->ADOConexao.isServer()
                            ? QStringLiteral("Erro de conexão com o Banco de Dados, verifique se o servidor "
                                             "está correto.")
                            : QStringLiteral("Erro de conexão com o Banco de Dados, verifique se o caminho "
                                             "está correto."),
                        QMessageBox::Ok);
        box.setInformativeText(DM->connectionError());
        box.exec();
    } else if (const QString copy = DM->ADOConexao.upgradeBackup(); !copy.isEmpty()) {
        QMessageBox box(QMessageBox::Information, QString(),
                        QStringLiteral("O banco de dados foi atualizado para esta versão do Vesmar.\n"
                                       "Uma cópia do banco de dados como estava antes foi guardada em:\n%1")
                            .arg(copy),
                        QMessageBox::Ok);
        box.exec();
    }
    if (DM->isConnected() && DM->ADOConexao.onNetworkFileSystem()) {
        // Said once per start: the file still works, in the rollback journal.
        QMessageBox box(
            QMessageBox::Warning, QString(),
            QStringLiteral("O banco de dados está numa pasta compartilhada da rede:\n%1\n\n"
                           "Um mesmo arquivo usado por vários computadores pela rede corre o risco "
                           "de ser danificado. Para usar o Vesmar em vários computadores, veja a "
                           "seção \"Several PCs\" do README.")
                .arg(QDir::toNativeSeparators(DM->ADOConexao.path())),
            QMessageBox::Ok);
        box.exec();
    }

    TForm_Usuario login([](const QString &user, const QString &password) {
        return checkLogin(DM->ADOConexao, *DM->ADOQuery_Acesso, user, password);
    });
    QObject::connect(&instance, &SingleInstance::raiseRequested, &login, [&login] { bringToFront(login); });
    login.show();
    return app.exec();
}
