#pragma once

#include "U_CadTabelaSimples.h"

// Register of the members' professions.
class TForm_CadProfissoes : public TForm_CadTabelaSimples
{
    Q_OBJECT
public:
    explicit TForm_CadProfissoes(QWidget *owner = nullptr);
};
