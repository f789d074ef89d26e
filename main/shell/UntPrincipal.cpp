#include "UntPrincipal.h"
#include "ui_UntPrincipal.h"

#include "AppStyle.h"
#include "Calculadora.h"
#include "ElidedLabel.h"
#include "StartupSettings.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QScopeGuard>
#include <QStatusBar>
#include <QToolButton>

namespace {
constexpr int userPanelWidth = 150;

// A box with an OK button and no icon, the way the program tells the user
// about a refused or failed command.
void showPlain(QWidget *owner, const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, QString(), text, QMessageBox::Ok, owner);
    box.exec();
}
} // namespace

TFrmPrincipal::TFrmPrincipal(QWidget *owner, UserRights user, const Comandos &table)
    : QMainWindow(owner)
    , ui(std::make_unique<Ui::TFrmPrincipal>())
    , m_user(std::move(user))
    , m_commands(table)
{
    AppStyle::loadResources();
    ui->setupUi(this);
    FormCreate();
}

TFrmPrincipal::~TFrmPrincipal() = default;

void TFrmPrincipal::FormCreate()
{
    m_panelUser = new QLabel(this);
    m_panelUser->setObjectName(QStringLiteral("StatusPanelUsuario"));
    m_panelUser->setFixedWidth(userPanelWidth);
    // The verse takes the rest of the bar and ends in "…" when it is longer;
    // the tooltip holds it whole.
    m_panelVerse = new ElidedLabel(this);
    m_panelVerse->setObjectName(QStringLiteral("StatusPanelVersiculo"));
    ui->StatusBar1->addWidget(m_panelUser);
    ui->StatusBar1->addWidget(m_panelVerse, 1);
    m_panelUser->setText(QStringLiteral("Usuário: ") + m_user.usuario);

    // The buttons carry the names of their actions, so they can be found
    // by the same names as the commands.
    for (QAction *button : ui->ToolBar1->actions()) {
        if (QWidget *widget = ui->ToolBar1->widgetForAction(button))
            widget->setObjectName(button->objectName());
    }

    bindCommands();
    connect(ui->bt_saida, &QAction::triggered, this, &TFrmPrincipal::bt_saidaClick);
    connect(ui->SaidadoSistema1, &QAction::triggered, this, &TFrmPrincipal::bt_saidaClick);
    connect(ui->Calculadora1, &QAction::triggered, this, &TFrmPrincipal::Calculadora1Click);
    connect(ui->Backup1, &QAction::triggered, this, &TFrmPrincipal::Backup1Click);
}

QAction *TFrmPrincipal::action(const QString &name) const
{
    return findChild<QAction *>(name, Qt::FindDirectChildrenOnly);
}

void TFrmPrincipal::bindCommands()
{
    for (const Comando &command : m_commands) {
        for (const QString &name : command.actions) {
            QAction *item = action(name);
            Q_ASSERT_X(item, "TFrmPrincipal", "command names an action the window lacks");
            if (!item)
                continue;
            item->setEnabled(bool(command.open));
            connect(item, &QAction::triggered, this, [this, &command] { run(command); });
        }
    }
}

void TFrmPrincipal::run(const Comando &command)
{
    if (const auto refused = refusal(command.right, m_user)) {
        showPlain(this, *refused);
        return;
    }
    // One window per command at a time; the guard is released however the
    // window ends, so a window that failed can be opened again.
    if (!command.open || m_open.contains(&command))
        return;
    m_open.insert(&command);
    const auto release = qScopeGuard([this, &command] { m_open.remove(&command); });
    try {
        command.open(this, m_user);
    } catch (const std::exception &error) {
        if (!command.failure.isEmpty())
            showPlain(this, command.failure);
        else
            QMessageBox::critical(this, QString(), QString::fromUtf8(error.what()));
    }
}

void TFrmPrincipal::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TFrmPrincipal::FormShow()
{
    if (parentWidget())
        parentWidget()->hide();

    // A missing or unreadable picture leaves the background plain; the
    // verse and the church name are shown all the same.
    const QPixmap background(backgroundPicturePath());
    ui->ImagemFundo->setPixmap(background);

    const MainWindowTexts texts = readMainWindowTexts();
    m_panelVerse->setText(texts.versiculo);
    setWindowTitle(QStringLiteral("..:: Vesmar 12 - ") + texts.nomeIgreja);
}

void TFrmPrincipal::closeEvent(QCloseEvent *event)
{
    // Closing the main window, by any means, ends the program.
    event->accept();
    QCoreApplication::quit();
}

void TFrmPrincipal::bt_saidaClick()
{
    const auto answer =
        QMessageBox::question(this, QStringLiteral("Saída"), QStringLiteral("Deseja sair do Programa ?"),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer == QMessageBox::Yes)
        close();
}

void TFrmPrincipal::Calculadora1Click()
{
    if (!startDesktopCalculator()) {
        QMessageBox::information(this, QString(),
                                 QStringLiteral("Nenhuma calculadora foi encontrada neste computador. "
                                                "Instale a calculadora da área de trabalho "
                                                "(por exemplo gnome-calculator ou kcalc)."));
    }
}

void TFrmPrincipal::Backup1Click()
{
    QMessageBox::information(this, QString(),
                             QStringLiteral("É necessário sair do Programa para realizar o Backup. \n"
                                            "Clique no ícone Backup Vesmar, para realizar essa tarefa.  \n"
                                            "No menu de aplicativos da área de trabalho do Linux, \n"
                                            "abra PROGRAMA VESMAR, BACKUP DO VESMAR (TesDemo). "),
                             QMessageBox::Ok | QMessageBox::Cancel);
}
