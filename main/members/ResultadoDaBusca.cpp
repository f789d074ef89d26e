#include "ResultadoDaBusca.h"

#include "Database.h"
#include "DateText.h"
#include "SqlParameters.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>

namespace {

// The grid's columns, in the order of the search statement's first columns;
// NOME_BUSCA comes after them, read only to continue after a page.
struct Coluna
{
    const char *campo;
    int largura;
    bool data;
};
const Coluna kColunas[] = {
    {"ID", 60, false},           {"NOME", 260, false},       {"TELEFONE1", 110, false},
    {"TELEFONE2", 110, false},   {"CELULAR", 110, false},    {"ENDERECO", 200, false},
    {"NUMERO", 60, false},       {"BAIRRO", 140, false},     {"DATA_NASC", 90, true},
    {"PAIS_ORIGEM", 110, false}, {"TRATAMENTO", 110, false},
};
constexpr int kColunaNome = 1;
constexpr int kColunaNomeBusca = int(std::size(kColunas));

} // namespace

ResultadoDaBusca::ResultadoDaBusca(Database &database, QObject *parent)
    : QAbstractTableModel(parent)
    , m_database(database)
{ }

void ResultadoDaBusca::busca(CadastroMembros::ModoBusca modo, const QString &texto)
{
    // Emptied first, so a search the database refuses leaves no rows of
    // the one before.
    if (!m_linhas.isEmpty()) {
        beginRemoveRows({}, 0, int(m_linhas.size()) - 1);
        m_linhas.clear();
        endRemoveRows();
    }
    m_haMais = false;
    m_modo = modo;
    m_texto = texto;
    // Chosen once: every page of the search goes the same way.
    m_caminho = modo == CadastroMembros::ModoBusca::NomeEmQualquerParte
        ? CadastroMembros::caminhoDaBusca(m_database, texto, &m_finais)
        : CadastroMembros::Caminho::PelaOrdemDosNomes;
    acrescenta(lePagina(std::nullopt));
}

QVector<ResultadoDaBusca::Linha>
ResultadoDaBusca::lePagina(const std::optional<CadastroMembros::FimDaPagina> &depois) const
{
    const CadastroMembros::Busca busca =
        CadastroMembros::busca(m_modo, m_texto, TamanhoDaPagina, depois, m_caminho);
    const NamedStatement comando = NamedStatement::parse(busca.sql);
    QSqlQuery query(m_database.connection());
    query.setForwardOnly(true);
    if (!query.prepare(comando.positionalSql))
        throw DatabaseError(query.lastError());
    comando.bind(query, busca.parametros);
    if (!query.exec())
        throw DatabaseError(query.lastError());
    QVector<Linha> pagina;
    pagina.reserve(TamanhoDaPagina);
    while (query.next()) {
        Linha linha(kColunaNomeBusca + 1);
        for (int i = 0; i <= kColunaNomeBusca; ++i)
            linha[i] = query.value(i);
        pagina.append(std::move(linha));
    }
    return pagina;
}

void ResultadoDaBusca::acrescenta(QVector<Linha> pagina)
{
    m_haMais = pagina.size() == TamanhoDaPagina;
    if (pagina.isEmpty())
        return;
    const int primeira = int(m_linhas.size());
    beginInsertRows({}, primeira, primeira + int(pagina.size()) - 1);
    m_linhas.append(std::move(pagina));
    endInsertRows();
}

qint64 ResultadoDaBusca::codigo(int linha) const
{
    return linha >= 0 && linha < m_linhas.size() ? m_linhas[linha][0].toLongLong() : 0;
}

void ResultadoDaBusca::ajustaLarguras(QTableView &grade) const
{
    for (int i = 0; i < kColunaNomeBusca; ++i)
        grade.setColumnWidth(i, kColunas[i].largura);
}

int ResultadoDaBusca::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_linhas.size());
}

int ResultadoDaBusca::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : kColunaNomeBusca;
}

QVariant ResultadoDaBusca::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const QVariant valor = m_linhas.value(index.row()).value(index.column());
    if (!valor.isValid())
        return QString();
    if (kColunas[index.column()].data)
        return DateText::toBr(DateText::dateFromIso(valor.toString()));
    return valor.toString();
}

QVariant ResultadoDaBusca::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    return section >= 0 && section < kColunaNomeBusca ? QVariant(QLatin1String(kColunas[section].campo))
                                                      : QVariant();
}

bool ResultadoDaBusca::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_haMais;
}

void ResultadoDaBusca::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    const Linha &ultima = m_linhas.constLast();
    try {
        acrescenta(lePagina(CadastroMembros::FimDaPagina{ultima[kColunaNomeBusca], ultima[kColunaNome],
                                                         ultima[0].toLongLong()}));
    } catch (const DatabaseError &erro) {
        m_haMais = false;
        emit leituraFalhou(erro.userMessage());
    }
}
