/*
 * The login window: frameless, rounded, centred on the screen, with its two labels filled from the
 * settings. Enter in the password or a left click on Image1 hands the name and password to the
 * injected check. A refusal shows the check's message and returns focus to the password. An
 * acceptance opens the main window as a self-deleting child, and closing this window quits the
 * application.
 */
#include "U_Usuario.h"
#include "ui_U_Usuario.h"

#include "AppStyle.h"
#include "StartupSettings.h"
#include "UntPrincipal.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainterPath>
#include <QRegion>
#include <QScreen>
#include <QValidator>

namespace {
constexpr qreal cornerRadius = 10; // corners rounded by a 20 x 20 ellipse

// Turns the user name to upper case as it is typed, whatever the keyboard
// state, so names are always entered the same way.
class UpperCaseValidator : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override
    {
        // Rewriting the input and still returning Acceptable keeps every keystroke, only
        // upper-cased, so typing "joão" gives "JOÃO".
        input = input.toUpper();
        return Acceptable;
    }
};
} // namespace

TForm_Usuario::TForm_Usuario(Check check, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
    , ui(std::make_unique<Ui::TForm_Usuario>())
    , m_check(std::move(check))
{
    AppStyle::loadResources();
    ui->setupUi(this);
    ui->Edit1->setValidator(new UpperCaseValidator(ui->Edit1));
    ui->Image1->installEventFilter(this);
    connect(ui->Edit1, &QLineEdit::returnPressed, this, &TForm_Usuario::Edit1KeyPress);
    connect(ui->Edit2, &QLineEdit::returnPressed, this, &TForm_Usuario::Edit2KeyPress);
    connect(ui->SpeedButton1, &QToolButton::clicked, this, &TForm_Usuario::SpeedButton1Click);
    // Centres by the size the window has at this point, and a null screen leaves the window where
    // Qt places it.
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    FormCreate();
}

TForm_Usuario::~TForm_Usuario() = default;

void TForm_Usuario::FormCreate()
{
    const LoginTexts texts = readLoginTexts();
    ui->Label1->setText(texts.m1);
    ui->Label2->setText(texts.m2);
}

void TForm_Usuario::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    // The mask clips the frameless window to the rounded rectangle, and it is rebuilt at each
    // resize because it is computed from the current size.
    setMask(QRegion(shape.toFillPolygon().toPolygon()));
}

void TForm_Usuario::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    FormShow();
}

void TForm_Usuario::FormShow()
{
    ui->Edit1->setFocus();
}

bool TForm_Usuario::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->Image1 && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        Image1Click();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TForm_Usuario::Edit1KeyPress()
{
    // Enter in the name only moves on; it never logs in.
    ui->Edit2->setFocus();
}

void TForm_Usuario::Edit2KeyPress()
{
    Image1Click();
}

void TForm_Usuario::Image1Click()
{
    const LoginResult result = m_check(ui->Edit1->text(), ui->Edit2->text());
    if (result.status != LoginResult::Status::Accepted) {
        QMessageBox::information(this, QString(), result.message);
        ui->Edit2->setFocus();
        return;
    }

    // Parented to the login window so the main window's first show can hide it. WA_DeleteOnClose
    // together with the destroyed connection keeps m_mainWindow from dangling.
    auto *principal = new TFrmPrincipal(this, result.rights);
    principal->setAttribute(Qt::WA_DeleteOnClose);
    m_mainWindow = principal;
    connect(principal, &QObject::destroyed, this, [this] { m_mainWindow = nullptr; });
    principal->showMaximized();
}

void TForm_Usuario::SpeedButton1Click()
{
    close();
}

void TForm_Usuario::closeEvent(QCloseEvent *event)
{
    event->accept();
    // Quits the event loop, so app.exec() in main returns even if a main window is still open.
    QCoreApplication::quit();
}
