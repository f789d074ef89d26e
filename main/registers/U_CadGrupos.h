#pragma once

#include "U_CadTabelaSimples.h"

// Register of the groups of members.
class TForm_CadGrupos : public TForm_CadTabelaSimples
{
    Q_OBJECT
public:
    explicit TForm_CadGrupos(QWidget *owner = nullptr);
};
