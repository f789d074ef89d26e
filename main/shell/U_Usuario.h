#pragma once

#include "LoginCheck.h"

#include <QWidget>

#include <functional>
#include <memory>

namespace Ui {
class TForm_Usuario;
}

// The login window, the program's first window. A name and password that
// match a user of the church database open the main window with that user's
// rights; closing this window ends the program.
class TForm_Usuario : public QWidget
{
    Q_OBJECT

public:
    // check decides a login; the program passes the data module's check,
    // tests may pass their own.
    using Check = std::function<LoginResult(const QString &user, const QString &password)>;

    explicit TForm_Usuario(Check check, QWidget *parent = nullptr);
    ~TForm_Usuario() override;

    // The main window opened by the last successful login, if any.
    QWidget *mainWindow() const { return m_mainWindow; }

public slots:
    void Image1Click();
    void SpeedButton1Click();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate();
    void FormShow();
    void Edit1KeyPress();
    void Edit2KeyPress();

    std::unique_ptr<Ui::TForm_Usuario> ui;
    Check m_check;
    QWidget *m_mainWindow = nullptr;
};
