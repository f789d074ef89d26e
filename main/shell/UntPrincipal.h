#pragma once

#include "Comandos.h"
#include "UserRights.h"

#include <QMainWindow>
#include <QSet>

#include <memory>

class QAction;
class ElidedLabel;
class QLabel;

namespace Ui {
class TFrmPrincipal;
}

// The main window: opens every other window of the program, each modally and
// behind the logged-in user's rights, and ends the program when it closes.
class TFrmPrincipal : public QMainWindow
{
    Q_OBJECT

public:
    // owner: the login window, hidden when this window shows.
    TFrmPrincipal(QWidget *owner, UserRights user, const Comandos &table = comandos());
    ~TFrmPrincipal() override;

    const UserRights &user() const { return m_user; }

public slots:
    void bt_saidaClick();
    void Calculadora1Click();
    void Backup1Click();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void FormCreate();
    void FormShow();
    void bindCommands();
    void run(const Comando &command);
    QAction *action(const QString &name) const;

    std::unique_ptr<Ui::TFrmPrincipal> ui;
    UserRights m_user;
    const Comandos &m_commands;
    QLabel *m_panelUser = nullptr;
    ElidedLabel *m_panelVerse = nullptr;
    QSet<const Comando *> m_open; // commands whose window is up right now
    bool m_shown = false;
};
