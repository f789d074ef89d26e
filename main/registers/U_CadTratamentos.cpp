/*
 * Sets up the one-name register for TRATAMENTO of TBL_TRATAMENTOS over Query_Tratamentos; true
 * closes that dataset when the window finishes.
 */
#include "U_CadTratamentos.h"

#include "FrmDM.h"

TForm_CadTratamento::TForm_CadTratamento(QWidget *owner)
    : TForm_CadTabelaSimples(owner,
                             {QStringLiteral("Cadastro de Tratamentos"), QStringLiteral("Tratamento:"),
                              QStringLiteral("TRATAMENTO"), QStringLiteral("TBL_TRATAMENTOS"),
                              DM->Query_Tratamentos, true})
{ }
