#pragma once

#include "U_CadTabelaSimples.h"

// Register of the forms of address and church offices.
class TForm_CadTratamento : public TForm_CadTabelaSimples
{
    Q_OBJECT
public:
    explicit TForm_CadTratamento(QWidget *owner = nullptr);
};
