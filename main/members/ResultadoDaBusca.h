#pragma once

#include "CadastroMembros.h"
#include "LinhasPorPagina.h"

class Database;

// The rows of the register's search grid ("Localizar"), read a page at a
// time (LinhasPorPagina): a search reads the first page only, and scrolling
// to the end of the grid reads the next one, so a keystroke costs the same
// whether it matches ten members or a hundred thousand. Each page continues
// after the last row read (not by an offset), so scrolling far costs no
// more per page. Read-only.
class ResultadoDaBusca : public LinhasPorPagina
{
    Q_OBJECT
public:
    static constexpr int TamanhoDaPagina = 100;

    ResultadoDaBusca(Database &database, QObject *parent = nullptr);

    // A new search: the rows shown so far are replaced by its first page.
    // Throws DatabaseError when the statement fails; the grid is then empty.
    void busca(CadastroMembros::ModoBusca modo, const QString &texto);
    // The member code of a row; 0 outside the rows read.
    qint64 codigo(int linha) const;

private:
    Database &m_database;
};
