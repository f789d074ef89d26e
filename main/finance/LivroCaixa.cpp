#include "LivroCaixa.h"

#include "Database.h"
#include "Dataset.h"
#include "DateText.h"
#include "MoneyInput.h"
#include "Transaction.h"

namespace LivroCaixa {
namespace {

const QString kColunasEJuncoes = QStringLiteral(
    "SELECT TBL_ENTRADA_SAIDA.ID, TBL_ENTRADA_SAIDA.DATA, TBL_ENTRADA_SAIDA.DESCRICAO, TBL_ENTRADA_SAIDA.TIPO, "
    "TBL_ENTRADA_SAIDA.IDCATEGORIA, TBL_CATEGORIAS.CATEGORIA, TBL_ENTRADA_SAIDA.IDIGREJA, "
    "TBL_MINISTERIOS.MINISTERIO, TBL_ENTRADA_SAIDA.DEBITO, TBL_ENTRADA_SAIDA.CREDITO "
    "FROM TBL_MINISTERIOS INNER JOIN (TBL_CATEGORIAS INNER JOIN TBL_ENTRADA_SAIDA "
    "ON TBL_CATEGORIAS.ID = TBL_ENTRADA_SAIDA.IDCATEGORIA) ON TBL_MINISTERIOS.ID = TBL_ENTRADA_SAIDA.IDIGREJA ");

const QString kDoPeriodo =
    QStringLiteral("WHERE TBL_ENTRADA_SAIDA.DATA >= :wdataini AND TBL_ENTRADA_SAIDA.DATA <= :wdatafim "
                   "AND TBL_ENTRADA_SAIDA.IDIGREJA = :widigreja ");

const QString kPorData = QStringLiteral("ORDER BY TBL_ENTRADA_SAIDA.DATA, TBL_ENTRADA_SAIDA.ID");

void defineValores(Dataset &comando, const Lancamento &l)
{
    comando.setParam(QStringLiteral("WDATA"), DateText::toIso(l.data));
    comando.setParam(QStringLiteral("WDESCRICAO"), l.descricao);
    comando.setParam(QStringLiteral("WTIPO"), l.tipo);
    comando.setParam(QStringLiteral("WIDCATEGORIA"), l.idCategoria);
    comando.setParam(QStringLiteral("WIDIGREJA"), l.idIgreja);
    comando.setParam(QStringLiteral("WDEBITO"), l.debito());
    comando.setParam(QStringLiteral("WCREDITO"), l.credito());
}

std::optional<qint64> chave(const QVariant &valor)
{
    bool ok = false;
    const qint64 id = valor.toLongLong(&ok);
    return valor.isValid() && !valor.isNull() && ok ? std::optional(id) : std::nullopt;
}

} // namespace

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

qint64 Gravador::grava(const Lancamento &lancamento)
{
    Dataset insere(&m_database);
    insere.setSql(QStringLiteral("INSERT INTO TBL_ENTRADA_SAIDA (DATA, DESCRICAO, TIPO, IDCATEGORIA, IDIGREJA, "
                                 "DEBITO, CREDITO, ID_DIZIMO) VALUES (:WDATA, :WDESCRICAO, :WTIPO, :WIDCATEGORIA, "
                                 ":WIDIGREJA, :WDEBITO, :WCREDITO, :WIDDIZIMO)"));
    defineValores(insere, lancamento);
    insere.setParam(QStringLiteral("WIDDIZIMO"), lancamento.idDizimo ? QVariant(lancamento.idDizimo) : QVariant());
    Dataset codigo(&m_database);
    codigo.setSql(QStringLiteral("SELECT last_insert_rowid() AS ID"));
    // The code is read on the same connection before anything else can
    // insert; a failure of either leaves no entry behind.
    Transaction tx(m_database);
    insere.execSQL();
    codigo.open();
    const qint64 id = codigo.asInteger(QStringLiteral("ID"));
    tx.commit();
    return id;
}

bool Gravador::altera(qint64 id, const Lancamento &lancamento)
{
    Dataset altera(&m_database);
    altera.setSql(QStringLiteral("UPDATE TBL_ENTRADA_SAIDA SET DATA = :WDATA, DESCRICAO = :WDESCRICAO, "
                                 "TIPO = :WTIPO, IDCATEGORIA = :WIDCATEGORIA, IDIGREJA = :WIDIGREJA, "
                                 "DEBITO = :WDEBITO, CREDITO = :WCREDITO WHERE TBL_ENTRADA_SAIDA.ID = "
                                 ":wID"));
    defineValores(altera, lancamento);
    altera.setParam(QStringLiteral("wID"), id);
    return altera.execSQL() > 0;
}

bool Gravador::exclui(qint64 id)
{
    Dataset exclui(&m_database);
    exclui.setSql(QStringLiteral("DELETE FROM TBL_ENTRADA_SAIDA WHERE ID = :WID"));
    exclui.setParam(QStringLiteral("WID"), id);
    return exclui.execSQL() > 0;
}

QString sqlBusca()
{
    return kColunasEJuncoes + kDoPeriodo + kPorData;
}

QString sqlLancamento()
{
    return kColunasEJuncoes + QStringLiteral("WHERE TBL_ENTRADA_SAIDA.ID = :WID");
}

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
