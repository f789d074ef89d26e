#pragma once

#include <QList>

class Database;

// The codes of every member in name order (the order of the search grid:
// the name without accents or case, then Portuguese order), and the
// register's place among them. The register keeps only this list in memory
// and reads the shown member's row when it gets there, so opening it costs
// the same with ten members or a hundred thousand.
class MembrosPorNome
{
public:
    void carrega(Database &database);

    bool vazio() const { return m_codigos.isEmpty(); }
    int quantidade() const { return int(m_codigos.size()); }
    int posicao() const { return m_posicao; }
    // Code at the current place; 0 when the register is empty.
    qint64 atual() const { return vazio() ? 0 : m_codigos.at(m_posicao); }

    // Moves to `posicao`, kept within the list.
    void vaiPara(int posicao);
    // Moves to the member with `codigo`; false (staying put) when absent.
    bool localiza(qint64 codigo);

private:
    QList<qint64> m_codigos;
    int m_posicao = 0;
};
