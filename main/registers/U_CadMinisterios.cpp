/*
 * Sets up the congregation register. Every data-aware edit on the form and the navigator are bound
 * to the shared ADOTable_Ministerios, and the navigator gets the in-use check through
 * protegeRegistro. The dataset is opened only if it is not already active. Closing is refused
 * while postPendingRows returns false for that table, so the window then stays open.
 */
#include "U_CadMinisterios.h"
#include "ui_U_CadMinisterios.h"

#include "EnterMovesFocus.h"
#include "FrmDM.h"
#include "HandlerGuard.h"
#include "PendingRows.h"
#include "EscapeKeepsOpen.h"
#include "RegistrosEmUso.h"

#include <QCloseEvent>

TForm_CadMinisterios::TForm_CadMinisterios(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , ui(std::make_unique<Ui::TForm_CadMinisterios>())
{
    ui->setupUi(this);
    EnterMovesFocus::install(this);
    EscapeKeepsOpen::install(this);
    guarded(this, [this] { FormCreate(); });
}

TForm_CadMinisterios::~TForm_CadMinisterios() = default;

void TForm_CadMinisterios::closeEvent(QCloseEvent *event)
{
    if (!postPendingRows(this, {DM->ADOTable_Ministerios}))
        return event->ignore();
    QDialog::closeEvent(event);
}

void TForm_CadMinisterios::FormCreate()
{
    Dataset *ministerios = DM->ADOTable_Ministerios;
    for (DBEdit *edit : findChildren<DBEdit *>())
        edit->bind(ministerios);
    ui->DBNavigator1->setDataset(ministerios);
    protegeRegistro(ui->DBNavigator1, ministerios, QStringLiteral("TBL_MINISTERIOS"),
                    QStringLiteral("MINISTERIO"), QStringLiteral("Congregação"));
    if (!ministerios->isActive())
        ministerios->open();
}
