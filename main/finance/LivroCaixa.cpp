/*
 * Holds the cash book's rules. confere checks a typed entry, first on its own and then against its
 * category's type. Gravador inserts, alters and deletes entries: alterations and deletions match
 * the row against the values last read (a Lido), so that a row another user changed or deleted
 * meanwhile is reported instead of overwritten. Each insert or alteration reserves the cash book
 * and checks LimiteDosTotais inside its transaction. The SQL texts share one column list with its
 * joins, a period filter and an order by date; saldo sums a loaded list's credits minus its
 * debits.
 */
#include "LivroCaixa.h"

#include "Database.h"
#include "Dataset.h"
#include "DateText.h"
#include "LimiteDosTotais.h"
#include "MoneyInput.h"
#include "Transaction.h"

namespace LivroCaixa {
namespace {

// Both joins are inner, so an entry whose category or congregation is missing from its table is
// not listed.
const QString kColunasEJuncoes =
    QStringLiteral("SELECT TBL_ENTRADA_SAIDA.ID, TBL_ENTRADA_SAIDA.DATA, TBL_ENTRADA_SAIDA.DESCRICAO, "
                   "TBL_ENTRADA_SAIDA.TIPO, "
                   "TBL_ENTRADA_SAIDA.IDCATEGORIA, TBL_CATEGORIAS.CATEGORIA, TBL_ENTRADA_SAIDA.IDIGREJA, "
                   "TBL_MINISTERIOS.MINISTERIO, TBL_ENTRADA_SAIDA.DEBITO, TBL_ENTRADA_SAIDA.CREDITO, "
                   "TBL_ENTRADA_SAIDA.ID_DIZIMO "
                   "FROM TBL_MINISTERIOS INNER JOIN (TBL_CATEGORIAS INNER JOIN TBL_ENTRADA_SAIDA "
                   "ON TBL_CATEGORIAS.ID = TBL_ENTRADA_SAIDA.IDCATEGORIA) ON TBL_MINISTERIOS.ID = "
                   "TBL_ENTRADA_SAIDA.IDIGREJA ");

// The end date must be bound through definePeriodo, which widens it so that the whole last day is
// included.
const QString kDoPeriodo =
    QStringLiteral("WHERE TBL_ENTRADA_SAIDA.DATA >= :wdataini AND TBL_ENTRADA_SAIDA.DATA <= :wdatafim "
                   "AND TBL_ENTRADA_SAIDA.IDIGREJA = :widigreja ");

// ID breaks ties between entries of the same date, so the order stays the same from one query to
// the next.
const QString kPorData = QStringLiteral("ORDER BY TBL_ENTRADA_SAIDA.DATA, TBL_ENTRADA_SAIDA.ID");

// The columns an entry is written to, as they are stored.
QVariantMap colunasDe(const Lancamento &l)
{
    // The amounts are stored as Money's raw integer, and the date as ISO text.
    return {{QStringLiteral("DATA"), DateText::toIso(l.data)},
            {QStringLiteral("DESCRICAO"), l.descricao},
            {QStringLiteral("TIPO"), l.tipo},
            {QStringLiteral("IDCATEGORIA"), l.idCategoria},
            {QStringLiteral("IDIGREJA"), l.idIgreja},
            {QStringLiteral("DEBITO"), qlonglong(l.debito().raw())},
            {QStringLiteral("CREDITO"), qlonglong(l.credito().raw())}};
}

// Binds `colunas` to the parameters named by `prefixo` and the column.
void defineValores(Dataset &comando, const QString &prefixo, const QVariantMap &colunas)
{
    // With prefixo "W", the key DATA is bound to :WDATA, so every statement must name its
    // parameters as the prefix followed by the column.
    for (auto coluna = colunas.cbegin(); coluna != colunas.cend(); ++coluna)
        comando.setParam(prefixo + coluna.key(), coluna.value());
}

// The entry `:WID` still holding the values bound to :O<column> (NULL
// equal to NULL: IS NOT DISTINCT FROM, which the file and the server both
// know).
const QString kComoLido = QStringLiteral(
    "WHERE TBL_ENTRADA_SAIDA.ID = :WID AND DATA IS NOT DISTINCT FROM :ODATA "
    "AND DESCRICAO IS NOT DISTINCT FROM :ODESCRICAO AND TIPO IS NOT DISTINCT FROM :OTIPO "
    "AND IDCATEGORIA IS NOT DISTINCT FROM :OIDCATEGORIA AND IDIGREJA IS NOT DISTINCT FROM :OIDIGREJA "
    "AND DEBITO IS NOT DISTINCT FROM :ODEBITO AND CREDITO IS NOT DISTINCT FROM :OCREDITO");

// Binds the row's code and every value read, as :O<column>, for kComoLido to compare.
void defineLido(Dataset &comando, const Lido &lido)
{
    comando.setParam(QStringLiteral("WID"), lido.id);
    defineValores(comando, QStringLiteral("O"), lido.colunas);
}

LimiteDosTotais::Movimento movimentoDe(const Lancamento &l)
{
    return {l.debito(), l.credito()};
}

// These are the raw amounts the row held when it was read. A missing or null column converts to 0.
LimiteDosTotais::Movimento movimentoDe(const Lido &lido)
{
    const auto valor = [&lido](const char *coluna) {
        return Money::fromRaw(lido.colunas.value(QString::fromLatin1(coluna)).toLongLong());
    };
    return {valor("DEBITO"), valor("CREDITO")};
}

// A key is a valid, non-null value that converts to an integer: QVariant(12) gives 12, while
// QVariant("abc") or a null gives nothing.
std::optional<qint64> chave(const QVariant &valor)
{
    bool ok = false;
    const qint64 id = valor.toLongLong(&ok);
    return valor.isValid() && !valor.isNull() && ok ? std::optional(id) : std::nullopt;
}

} // namespace

// Checks in this order: amount, type, date, category, congregation. A negative amount is refused
// because the type carries the sign; zero passes.
std::optional<Lancamento> confere(const Digitado &d, QString *erro)
{
    const auto recusa = [erro](const QString &texto) {
        if (erro)
            *erro = texto;
        return std::nullopt;
    };
    QString motivo;
    const std::optional<Money> valor = MoneyInput::parse(d.valor.trimmed(), &motivo);
    if (!valor)
        return recusa(motivo);
    if (*valor < Money())
        return recusa(QStringLiteral("O valor do lançamento não pode ser negativo: escolha o tipo "
                                     "DEBITO ou CREDITO e informe o valor sem o sinal de menos."));
    if (d.tipo.isEmpty())
        return recusa(QStringLiteral("Tipo não poder ser vazio !!!"));
    if (d.tipo != kDebito && d.tipo != kCredito)
        return recusa(QStringLiteral("O tipo deve ser DEBITO ou CREDITO."));
    const QDate data = DateText::fromBr(d.data);
    if (!data.isValid())
        return recusa(QStringLiteral("Informe uma data válida (dia/mês/ano)."));
    const auto categoria = chave(d.idCategoria);
    if (!categoria)
        return recusa(QStringLiteral("Escolha uma Categoria para o lançamento !!!"));
    const auto igreja = chave(d.idIgreja);
    if (!igreja)
        return recusa(QStringLiteral("Escolha uma Igreja para o lançamento !!!"));
    return Lancamento{data, d.descricao, d.tipo, *categoria, *igreja, *valor};
}

// Adds the one check that needs the database. A category of the other type is refused: a DEBITO
// entry in a CREDITO category, for example.
std::optional<Lancamento> confere(Database &database, const Digitado &d, QString *erro)
{
    auto lancamento = confere(d, erro);
    if (!lancamento)
        return lancamento;
    Dataset categoria(&database);
    categoria.setSql(QStringLiteral("SELECT CATEGORIA, TIPO FROM TBL_CATEGORIAS WHERE ID = :WID"));
    categoria.setParam(QStringLiteral("WID"), lancamento->idCategoria);
    categoria.open();
    // A category that is gone is left to the database's refusal of the write.
    if (categoria.isEmpty() || categoria.asString(QStringLiteral("TIPO")) == lancamento->tipo)
        return lancamento;
    if (erro)
        *erro = QStringLiteral("A categoria %1 é de %2: escolha uma categoria de %3 para este lançamento.")
                    .arg(categoria.asString(QStringLiteral("CATEGORIA")),
                         categoria.asString(QStringLiteral("TIPO")), lancamento->tipo);
    return std::nullopt;
}

// Inserts in its own transaction. The cash book is reserved before anything else, and the totals
// are checked afterwards with an empty antes because the row is new. An idDizimo of 0 is stored as
// NULL: only a tithe's credit carries one.
qint64 Gravador::grava(const Lancamento &lancamento)
{
    Transaction tx(m_database);
    LimiteDosTotais::reserva(m_database, LimiteDosTotais::Livro::Caixa);
    Dataset insere(&m_database);
    insere.setSql(
        QStringLiteral("INSERT INTO TBL_ENTRADA_SAIDA (DATA, DESCRICAO, TIPO, IDCATEGORIA, IDIGREJA, "
                       "DEBITO, CREDITO, ID_DIZIMO) VALUES (:WDATA, :WDESCRICAO, :WTIPO, :WIDCATEGORIA, "
                       ":WIDIGREJA, :WDEBITO, :WCREDITO, :WIDDIZIMO) RETURNING ID"));
    defineValores(insere, QStringLiteral("W"), colunasDe(lancamento));
    insere.setParam(QStringLiteral("WIDDIZIMO"),
                    lancamento.idDizimo ? QVariant(lancamento.idDizimo) : QVariant());
    // The code comes back with the write itself.
    const qint64 id = insere.execReturning().toLongLong();
    LimiteDosTotais::confereCaixa(m_database, {}, movimentoDe(lancamento));
    tx.commit();
    return id;
}

// Keeps the row's columns exactly as the list holds them. These are the values kComoLido later
// compares, together with ID_DIZIMO, which marks a tithe's credit.
Lido lido(const Dataset &lista)
{
    Lido lido{lista.asInteger(QStringLiteral("ID")), {}, lista.asInteger(QStringLiteral("ID_DIZIMO"))};
    for (const char *coluna : {"DATA", "DESCRICAO", "TIPO", "IDCATEGORIA", "IDIGREJA", "DEBITO", "CREDITO"})
        lido.colunas.insert(QString::fromLatin1(coluna), lista.value(QString::fromLatin1(coluna)));
    return lido;
}

QString textoDoDizimo()
{
    return QStringLiteral("Este lançamento é o crédito de um dízimo e só muda junto com ele: para "
                          "corrigi-lo, exclua o dízimo na janela Dízimos Individuais e lance-o de novo.");
}

QString textoCopiaDoDizimo()
{
    return QStringLiteral("Este lançamento é o crédito de um dízimo e não é gravado de novo como um "
                          "lançamento novo: os dízimos e os seus créditos se lançam na janela Dízimos "
                          "Individuais. Para um lançamento novo do livro caixa, clique em Novo.");
}

// A tithe's credit is refused before any transaction opens. The UPDATE matches only while the row
// still holds every value in lido. On success lido takes the new columns, so a further change from
// the same window matches the row as it now stands.
Desfecho Gravador::altera(Lido &lido, const Lancamento &lancamento)
{
    if (lido.idDizimo)
        return Desfecho::DoDizimo;
    Transaction tx(m_database);
    LimiteDosTotais::reserva(m_database, LimiteDosTotais::Livro::Caixa);
    Dataset altera(&m_database);
    altera.setSql(QStringLiteral("UPDATE TBL_ENTRADA_SAIDA SET DATA = :WDATA, DESCRICAO = :WDESCRICAO, "
                                 "TIPO = :WTIPO, IDCATEGORIA = :WIDCATEGORIA, IDIGREJA = :WIDIGREJA, "
                                 "DEBITO = :WDEBITO, CREDITO = :WCREDITO ")
                  + kComoLido);
    const QVariantMap novas = colunasDe(lancamento);
    defineValores(altera, QStringLiteral("W"), novas);
    defineLido(altera, lido);
    // No row matched: the row is gone, or another user changed one of its values since it was
    // read. naoFeito tells which.
    if (altera.execSQL() == 0)
        return naoFeito(lido);
    // The entry was still as read: it held what `lido` holds.
    LimiteDosTotais::confereCaixa(m_database, movimentoDe(lido), movimentoDe(lancamento));
    tx.commit();
    lido.colunas = novas;
    return Desfecho::Feito;
}

// No reservation or limit check is needed here: removing a row removes its amounts from both
// guarded sums, so neither can grow.
Desfecho Gravador::exclui(const Lido &lido)
{
    if (lido.idDizimo)
        return Desfecho::DoDizimo;
    Dataset exclui(&m_database);
    exclui.setSql(QStringLiteral("DELETE FROM TBL_ENTRADA_SAIDA ") + kComoLido);
    defineLido(exclui, lido);
    return exclui.execSQL() > 0 ? Desfecho::Feito : naoFeito(lido);
}

// Runs only after a write matched no row. If the code still exists, its values changed since lido
// was read; otherwise the row was deleted.
Desfecho Gravador::naoFeito(const Lido &lido)
{
    Dataset existe(&m_database);
    existe.setSql(QStringLiteral("SELECT count(*) AS N FROM TBL_ENTRADA_SAIDA WHERE ID = :WID"));
    existe.setParam(QStringLiteral("WID"), lido.id);
    existe.open();
    return existe.asInteger(QStringLiteral("N")) > 0 ? Desfecho::AlteradoPorOutro
                                                     : Desfecho::ExcluidoPorOutro;
}

// Takes :wdataini, :wdatafim and :widigreja; the dates are bound by definePeriodo.
QString sqlBusca()
{
    return kColunasEJuncoes + kDoPeriodo + kPorData;
}

QString sqlLancamento()
{
    return kColunasEJuncoes + QStringLiteral("WHERE TBL_ENTRADA_SAIDA.ID = :WID");
}

// Like sqlBusca, with :wtipo added to choose DEBITO or CREDITO entries only.
QString sqlPorTipo()
{
    return kColunasEJuncoes + kDoPeriodo + QStringLiteral("AND TBL_ENTRADA_SAIDA.TIPO = :wtipo ") + kPorData;
}

QString sqlCategorias()
{
    return QStringLiteral("SELECT * FROM TBL_CATEGORIAS WHERE TBL_CATEGORIAS.TIPO = :wtipo "
                          "ORDER BY TBL_CATEGORIAS.CATEGORIA COLLATE PTBR");
}

void definePeriodo(Dataset &query, const QDate &inicio, const QDate &fim)
{
    query.setParam(QStringLiteral("wdataini"), DateText::toIso(inicio));
    // Dates are ISO text; "~" sorts after every character that can follow
    // the day ("2024-03-31 18:00:00" < "2024-03-31~"), so the last day
    // counts whole even for an entry written with a time of day.
    query.setParam(QStringLiteral("wdatafim"), DateText::toIso(fim) + QLatin1Char('~'));
}

// Credits minus debits over every row of the loaded list: credits of 150,00 and debits of 40,00
// give 110,00.
Money saldo(const Dataset &lista)
{
    Money total;
    for (int row = 0; row < lista.recordCount(); ++row) {
        total += Money::fromRaw(lista.valueAt(row, QStringLiteral("CREDITO")).toLongLong());
        total -= Money::fromRaw(lista.valueAt(row, QStringLiteral("DEBITO")).toLongLong());
    }
    return total;
}

QString textoSaldo(Money saldo)
{
    return QStringLiteral("Saldo R$ ") + saldo.toString(2);
}

} // namespace LivroCaixa
