#include "U_Recibo.h"
#include "ui_U_Recibo.h"

#include "AppPaths.h"
#include "CharCase.h"
#include "EnterMovesFocus.h"
#include "FrmDM.h"
#include "HandlerGuard.h"
#include "MoneyInput.h"
#include "RelRecibo.h"
#include "ValorPorExtenso.h"

#include <ReportPreview.h>

#include <QGuiApplication>
#include <QMessageBox>

TFormRecibo::TFormRecibo(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , ui(std::make_unique<Ui::TFormRecibo>())
{
    ui->setupUi(this);
    EnterMovesFocus::install(this);
    for (QLineEdit *texto : {ui->Edit_Favorecido, ui->Edit_Referente})
        texto->setValidator(new CharCaseValidator(CharCase::Upper, texto));
    connect(ui->Edit_Valor, &QLineEdit::textChanged, this, guard(this, [this] { Edit_ValorChange(); }));
    connect(ui->btn_ImprimeRecibo, &QPushButton::clicked, this,
            guard(this, [this] { btn_ImprimeReciboClick(); }));
}

TFormRecibo::~TFormRecibo() = default;

void TFormRecibo::Edit_ValorChange()
{
    const QString texto = ui->Edit_Valor->text().trimmed();
    if (texto.isEmpty()) {
        ui->Edit_Extenso->clear();
        return;
    }
    // While the amount is being typed ("1.", "12,") the words stay as they
    // were; printing says what is wrong with it.
    const auto valor = MoneyInput::parse(texto);
    if (!valor)
        return;
    // An amount the receipt will not print (a negative one) has no words:
    // the words of the amount before it must not stay beside it.
    const auto extenso = ValorPorExtenso(*valor);
    ui->Edit_Extenso->setText(extenso.value_or(QString()));
    // Long words are read from their start.
    ui->Edit_Extenso->setCursorPosition(0);
}

void TFormRecibo::btn_ImprimeReciboClick()
{
    QString erro;
    const auto recibo = RelRecibo::confere(ui->Edit_Favorecido->text(), ui->Edit_Valor->text(),
                                           ui->Edit_Referente->text(), &erro);
    if (!recibo) {
        QMessageBox::critical(this, QGuiApplication::applicationDisplayName(), erro);
        return;
    }
    report::previewReport(
        RelRecibo::imprime(*DM->ADOQueryDadosIgreja, *recibo, AppPaths::dataFile(QStringLiteral("logo.bmp"))),
        this);
}
