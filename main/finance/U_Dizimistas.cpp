/*
 * Dialog that previews the tithes report for one congregation over a chosen period. The
 * constructor opens the shared ministries table to fill the congregation box and sets the period
 * to the current month. `closeEvent` closes that table again. The report is built from the general
 * tithes query with the box's key and the two dates.
 */
#include "U_Dizimistas.h"
#include "ui_U_Dizimistas.h"

#include "FrmDM.h"
#include "HandlerGuard.h"
#include "RelDizimos.h"

#include <ReportPreview.h>

#include <QCloseEvent>

TForm_Dizimistas::TForm_Dizimistas(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , ui(std::make_unique<Ui::TForm_Dizimistas>())
{
    ui->setupUi(this);
    connect(ui->btnDizimistaPorIgrejaPeriodo, &QPushButton::clicked, this,
            guard(this, [this] { btnDizimistaPorIgrejaPeriodoClick(); }));
    guarded(this, [this] {
        // The table belongs to the shared data module, so it must be open before the box can list
        // it, and `closeEvent` is what closes it.
        DM->ADOTable_Ministerios->open();
        ui->DBLookupComboBoxMinisterio->setListSource(DM->DS_Ministerio, QStringLiteral("ID"),
                                                      QStringLiteral("MINISTERIO"));
    });
    const QDate hoje = QDate::currentDate();
    // The period runs from the first to the last day of the current month, for example 1 to 30 in
    // a 30-day month.
    ui->dtDataInicial->setDate(QDate(hoje.year(), hoje.month(), 1));
    ui->dtDataFinal->setDate(QDate(hoje.year(), hoje.month(), hoje.daysInMonth()));
}

TForm_Dizimistas::~TForm_Dizimistas() = default;

void TForm_Dizimistas::closeEvent(QCloseEvent *event)
{
    DM->ADOTable_Ministerios->close();
    QDialog::closeEvent(event);
}

void TForm_Dizimistas::btnDizimistaPorIgrejaPeriodoClick()
{
    // The report is built inside the lambda when the preview runs, so it reads the congregation
    // and dates current at the click.
    report::previewReport(
        [this] {
            return RelDizimos::porIgreja(*DM->ADOQueryListaDizimistasGeral,
                                         ui->DBLookupComboBoxMinisterio->keyValue(),
                                         ui->dtDataInicial->date(), ui->dtDataFinal->date());
        },
        windowTitle(), this);
}
