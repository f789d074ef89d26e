/*
 * Builds keyset-paged statements and feeds a read-only grid from them. ListaOrdenada writes the
 * full, paged and counting statements. LinhasPorPagina asks its page reader for each statement:
 * le() loads the first page, and fetchMore() loads later ones, passing the last row read, whose
 * trailing values are the sort keys the next page continues after. A page shorter than the page
 * size ends the reading.
 */
#include "LinhasPorPagina.h"

#include "Database.h"
#include "DatabaseError.h"
#include "DateText.h"
#include "SqlParameters.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>

namespace {

QString depois(int chave)
{
    // Parameter name of key number chave: 2 gives ":wDepois2"; the colon is cut off with mid(1)
    // where the value is bound.
    return QStringLiteral(":wDepois%1").arg(chave);
}

// After the row whose keys were :wDepois0, :wDepois1...: a greater first
// key, or the same and greater next ones. The first key's bound comes
// alone first, so an index on it starts there.
QString depoisDasChaves(const QStringList &chaves)
{
    const int ultima = int(chaves.size()) - 1;
    QString condicao = QStringLiteral("%1 > %2").arg(chaves.at(ultima), depois(ultima));
    // Built from the last key outwards. For keys A, B this first gives "B > :wDepois1", then "(A >
    // :wDepois0 OR (A = :wDepois0 AND B > :wDepois1))". The return then puts "A >= :wDepois0 AND "
    // in front.
    for (int i = ultima - 1; i >= 0; --i)
        condicao = QStringLiteral("(%1 > %2 OR (%1 = %2 AND %3))").arg(chaves.at(i), depois(i), condicao);
    return QStringLiteral("%1 >= %2 AND %3").arg(chaves.at(0), depois(0), condicao);
}

// Runs `comando` forward only, in one exchange with a server (see
// execPositional); throws DatabaseError when it fails.
void executa(QSqlQuery &query, const ComandoSql &comando)
{
    query.setForwardOnly(true);
    NamedStatement::parse(comando.sql).exec(query, comando.parametros);
}

} // namespace

qint64 contaAsLinhas(Database &database, const ListaOrdenada &lista)
{
    QSqlQuery query(database.connection());
    executa(query, lista.contagem());
    // A statement that returns no row counts as zero.
    return query.next() ? query.value(0).toLongLong() : 0;
}

ComandoSql ListaOrdenada::completa() const
{
    return {
        QStringLiteral("SELECT %1 %2 ORDER BY %3").arg(colunas, origem, chaves.join(QStringLiteral(", "))),
        parametros};
}

ComandoSql ListaOrdenada::pagina(int limite, const QVariantList &ultimas) const
{
    // The keys follow the shown columns, so the tail of each row read holds the values the next
    // page continues after.
    ComandoSql comando{
        QStringLiteral("SELECT %1, %2 %3").arg(colunas, chaves.join(QStringLiteral(", ")), origem),
        parametros};
    if (!ultimas.isEmpty()) {
        // Appended with AND, which relies on origem already holding a WHERE clause.
        comando.sql += QStringLiteral(" AND ") + depoisDasChaves(chaves);
        for (int i = 0; i < chaves.size(); ++i)
            comando.parametros.insert(depois(i).mid(1), ultimas.value(i));
    }
    comando.sql += QStringLiteral(" ORDER BY %1 LIMIT :wLimite").arg(chaves.join(QStringLiteral(", ")));
    comando.parametros.insert(QStringLiteral("wLimite"), limite);
    return comando;
}

ComandoSql ListaOrdenada::contagem() const
{
    return {QStringLiteral("SELECT count(*) ") + (origemDaContagem.isEmpty() ? origem : origemDaContagem),
            parametros};
}

LinhasPorPagina::LinhasPorPagina(Database &database, int tamanhoDaPagina, QObject *parent)
    : QAbstractTableModel(parent)
    , m_database(database)
    , m_tamanho(tamanhoDaPagina)
{ }

void LinhasPorPagina::defineColunas(QVector<Coluna> colunas)
{
    beginResetModel();
    m_colunas = std::move(colunas);
    // Explicit columns keep the first page from retitling the grid with the statement's names.
    m_colunasDoComando = false;
    endResetModel();
}

void LinhasPorPagina::limpa()
{
    // Emptied first, so a reading the database refuses leaves no rows of
    // the one before.
    m_haMais = false;
    m_pagina = {};
    // With no rows there is no range to announce, and 0..-1 would not be one.
    if (m_linhas.isEmpty())
        return;
    beginRemoveRows({}, 0, int(m_linhas.size()) - 1);
    m_linhas.clear();
    endRemoveRows();
}

void LinhasPorPagina::le(LeitorDePagina pagina)
{
    // Emptied before the statement runs, so when lePagina throws, the grid stays empty and
    // canFetchMore stays false.
    limpa();
    m_pagina = std::move(pagina);
    acrescenta(lePagina(nullptr));
}

void LinhasPorPagina::le(const ListaOrdenada &lista)
{
    // The flag is left set until defineColunas clears it, so each later reading retitles the grid
    // from its own first page.
    if (m_colunas.isEmpty())
        m_colunasDoComando = true;
    m_colunasOcultas = int(lista.chaves.size());
    // The list is captured by value, so the reader does not depend on the caller's object;
    // m_tamanho and m_colunasOcultas are read through this at each call.
    le([lista, this](const Linha *ultima) {
        QVariantList chaves;
        if (ultima)
            chaves = QVariantList(ultima->cend() - m_colunasOcultas, ultima->cend());
        return lista.pagina(m_tamanho, chaves);
    });
}

QVector<LinhasPorPagina::Linha> LinhasPorPagina::lePagina(const Linha *ultima)
{
    QSqlQuery query(m_database.connection());
    executa(query, m_pagina(ultima));
    const QSqlRecord registro = query.record();
    if (m_colunasDoComando && !ultima) {
        // The statement's own names become the grid's headers, as the
        // schema writes them (a server folds them to lower case).
        QVector<Coluna> colunas;
        // The hidden key columns at the end get no header.
        for (int i = 0; i < registro.count() - m_colunasOcultas; ++i)
            colunas.append({registro.fieldName(i).toUpper()});
        beginResetModel();
        m_colunas = std::move(colunas);
        endResetModel();
    }
    QVector<Linha> pagina;
    pagina.reserve(m_tamanho);
    while (query.next()) {
        Linha linha(registro.count());
        for (int i = 0; i < registro.count(); ++i)
            linha[i] = query.value(i);
        pagina.append(std::move(linha));
    }
    return pagina;
}

void LinhasPorPagina::acrescenta(QVector<Linha> pagina)
{
    // A full page means more may follow. With pages of 50, a page of 50 allows fetchMore and a
    // page of 37 ends the reading, so a list of exactly 100 costs one more, empty read.
    m_haMais = pagina.size() == m_tamanho;
    if (pagina.isEmpty())
        return;
    const int primeira = int(m_linhas.size());
    beginInsertRows({}, primeira, primeira + int(pagina.size()) - 1);
    m_linhas.append(std::move(pagina));
    endInsertRows();
}

QVariant LinhasPorPagina::valor(int linha, int coluna) const
{
    // Out of range, the row is an empty Linha and the value is an invalid QVariant.
    return m_linhas.value(linha).value(coluna);
}

void LinhasPorPagina::ajustaLarguras(QTableView &grade) const
{
    for (int i = 0; i < m_colunas.size(); ++i)
        if (m_colunas[i].largura > 0)
            grade.setColumnWidth(i, m_colunas[i].largura);
}

int LinhasPorPagina::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_linhas.size());
}

int LinhasPorPagina::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_colunas.size());
}

QVariant LinhasPorPagina::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const QVariant valor = m_linhas.value(index.row()).value(index.column());
    // Both missing and SQL NULL values show as empty text.
    if (!valor.isValid() || valor.isNull())
        return QString();
    if (m_colunas.value(index.column()).data)
        return DateText::toBr(DateText::dateFromIso(valor.toString()));
    return valor.toString();
}

QVariant LinhasPorPagina::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    return section >= 0 && section < m_colunas.size() ? QVariant(m_colunas[section].titulo) : QVariant();
}

bool LinhasPorPagina::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_haMais;
}

void LinhasPorPagina::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    try {
        // The last row read gives the page reader the keys to continue after.
        acrescenta(lePagina(&m_linhas.constLast()));
    } catch (const DatabaseError &erro) {
        // The reading stops here, and the view hears of the failure only through the signal.
        m_haMais = false;
        emit leituraFalhou(erro.userMessage());
    }
}
