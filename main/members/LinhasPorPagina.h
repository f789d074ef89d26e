#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>

class Database;
class QTableView;

// A statement and the values of its named parameters.
struct ComandoSql
{
    QString sql;
    QHash<QString, QVariant> parametros;
};

// A list whose rows come in the order of `chaves`, read a page at a time:
// each page continues after the last row read (its keys), not by an offset,
// so a far page costs what the first does. The keys are expressions with
// their collation ("TBL_MEMBROS.NOME COLLATE PTBR"), never NULL (give one
// with COALESCE()), and together tell every row apart (end with a code).
struct ListaOrdenada
{
    QString colunas; // "TBL_MEMBROS.ID, TBL_MEMBROS.NOME, ..."
    QString origem; // "FROM ... WHERE ...": a WHERE clause is required
    QStringList chaves;
    QHash<QString, QVariant> parametros;
    // What the count reads, when less than `origem` gives the same number
    // of rows (joins on a key that add no row): empty, `origem`.
    QString origemDaContagem;

    // Every row at once, in order: what a report prints.
    ComandoSql completa() const;
    // At most `limite` rows after the row whose keys were `depois` (the
    // first page without), with the keys after the columns.
    ComandoSql pagina(int limite, const QVariantList &depois = {}) const;
    // The number of rows of the whole list.
    ComandoSql contagem() const;
};

// The number of rows of the whole list (its own count statement).
// Throws DatabaseError when the statement fails.
qint64 contaAsLinhas(Database &database, const ListaOrdenada &lista);

// The rows of a grid read a page at a time: a new reading reads the first
// page only, and scrolling to the end of the grid reads the next one (Qt's
// canFetchMore/fetchMore). What each page reads is the caller's: `pagina`
// gives the statement of the first page (no last row) or of the page after
// the last row read, whose values (every column of the statement, those
// beyond the grid's too) it is given. Read-only.
class LinhasPorPagina : public QAbstractTableModel
{
    Q_OBJECT
public:
    using Linha = QVector<QVariant>;
    using LeitorDePagina = std::function<ComandoSql(const Linha *ultima)>;

    struct Coluna
    {
        QString titulo; // the grid's header: the field's name unless given
        int largura = 0; // 0: the grid's default
        bool data = false; // ISO text shown as dd/mm/yyyy
    };

    LinhasPorPagina(Database &database, int tamanhoDaPagina, QObject *parent = nullptr);

    // The grid's columns: the statement's first columns, in order.
    void defineColunas(QVector<Coluna> colunas);
    // A new reading: the rows shown so far are replaced by its first page.
    // Throws DatabaseError when the statement fails; the grid is then empty.
    void le(LeitorDePagina pagina);
    // The same for an ordered list, a page after the last row's keys. With
    // no columns defined, the grid shows every column of the list but its
    // keys, titled with the statement's names in capitals.
    void le(const ListaOrdenada &lista);
    // No rows, and no further page.
    void limpa();
    // A value of a row read, any column of the statement; invalid outside.
    QVariant valor(int linha, int coluna) const;
    // Gives the grid's columns the widths they ask for.
    void ajustaLarguras(QTableView &grade) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

signals:
    // A further page could not be read (the view asked for it, so nobody
    // else would hear of it): the rows read so far stay, and the grid ends
    // there until the next reading.
    void leituraFalhou(const QString &motivo);

private:
    QVector<Linha> lePagina(const Linha *ultima);
    void acrescenta(QVector<Linha> pagina);

    Database &m_database;
    const int m_tamanho;
    QVector<Coluna> m_colunas;
    bool m_colunasDoComando = false; // titled by the statement's names
    int m_colunasOcultas = 0; // the keys after them
    LeitorDePagina m_pagina;
    QVector<Linha> m_linhas;
    bool m_haMais = false;
};
