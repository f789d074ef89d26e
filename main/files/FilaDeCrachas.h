#pragma once

#include <QString>

// The badge queue TBL_CRACHAS is the hand-over between Vesmar's badge window,
// which fills it, and the card printer, which prints a card per row. Both
// read it through this one statement, so the window lists the queue in the
// order the cards come out. Header only, so the card printer includes it
// without linking Vesmar's library.
namespace FilaDeCrachas {

// The queue in the order members were queued (ORDEM, not the member's
// number), each row joined with the member's current data: what the window's
// list shows and every field the card layout and its validity box read
// (CAMPO15 is the register's validity date). The forms of address and
// congregations are outer joins: a queued member without either is listed,
// counted and printed like every other.
inline QString statementQ()
{
    return QStringLiteral(
        "SELECT TBL_CRACHAS.*, TBL_TRATAMENTOS.TRATAMENTO, TBL_MEMBROS.FOTO, TBL_MEMBROS.DATA_NASC, "
        "TBL_MEMBROS.SEXO, TBL_MEMBROS.ESTADO_CIVIL, TBL_MINISTERIOS.MINISTERIO, TBL_MEMBROS.RG, "
        "TBL_MEMBROS.CPF, TBL_MEMBROS.NOME_PAI, TBL_MEMBROS.NOME_MAE, TBL_MEMBROS.DATA_BATISMO, "
        "TBL_MEMBROS.DATA_ADMISSAO, TBL_MEMBROS.CAMPO8, TBL_MEMBROS.CAMPO9, TBL_MEMBROS.CAMPO4, "
        "TBL_MEMBROS.CAMPO15, TBL_MEMBROS.PAIS_ORIGEM, TBL_MEMBROS.VALIDADE_CARTEIRA "
        "FROM ((TBL_CRACHAS INNER JOIN TBL_MEMBROS ON TBL_CRACHAS.ID = TBL_MEMBROS.ID) "
        "LEFT JOIN TBL_TRATAMENTOS ON TBL_TRATAMENTOS.ID = TBL_MEMBROS.TRATAMENTO) "
        "LEFT JOIN TBL_MINISTERIOS ON TBL_MEMBROS.MINISTERIO = TBL_MINISTERIOS.ID "
        "ORDER BY TBL_CRACHAS.ORDEM");
}

} // namespace FilaDeCrachas
