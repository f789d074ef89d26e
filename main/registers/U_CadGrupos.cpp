/*
 * Sets up the one-name register for NOME_GRUPO of TBL_GRUPOS over Query_Grupos; false leaves the
 * dataset open after the window closes.
 */
#include "U_CadGrupos.h"

#include "FrmDM.h"

TForm_CadGrupos::TForm_CadGrupos(QWidget *owner)
    : TForm_CadTabelaSimples(owner,
                             {QStringLiteral("Cadastro de Grupos"), QStringLiteral("Grupo:"),
                              QStringLiteral("NOME_GRUPO"), QStringLiteral("TBL_GRUPOS"), DM->Query_Grupos,
                              false})
{ }
