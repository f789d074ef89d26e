/*
 * Sets up the one-name register for PROFISSAO of TBL_PROFISSOES over Query_Profissoes; false
 * leaves the dataset open when the window closes.
 */
#include "U_CadProfissoes.h"

#include "FrmDM.h"

TForm_CadProfissoes::TForm_CadProfissoes(QWidget *owner)
    : TForm_CadTabelaSimples(owner,
                             {QStringLiteral("Cadastro de Profissões"), QStringLiteral("Profissão:"),
                              QStringLiteral("PROFISSAO"), QStringLiteral("TBL_PROFISSOES"),
                              DM->Query_Profissoes, false})
{ }
