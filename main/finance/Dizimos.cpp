/*
 * Checks a typed tithe and writes or deletes it. confere turns the window's texts into a Dizimo,
 * or into the first Portuguese reason it fails; grava then writes the tithe and, when asked, its
 * cash-book credit inside one transaction, reserving the books before anything is read and
 * checking the tithes' limit after the insert. exclui deletes by code and leaves the credit to the
 * database's cascade.
 */
#include "Dizimos.h"

#include "Database.h"
#include "Dataset.h"
#include "DateText.h"
#include "LimiteDosTotais.h"
#include "LivroCaixa.h"
#include "MoneyInput.h"
#include "Transaction.h"

#include <stdexcept>

namespace Dizimos {

// The checks run in a fixed order (member, date, form, amount) and stop at the first failure, so
// only one reason reaches erro; erro may be null.
std::optional<Dizimo> confere(const Digitado &d, QString *erro)
{
    const auto recusa = [erro](const QString &texto) {
        if (erro)
            *erro = texto;
        return std::nullopt;
    };
    bool numero = false;
    const qint64 membro = d.idMembro.toLongLong(&numero);
    if (!d.idMembro.isValid() || d.idMembro.isNull() || !numero)
        return recusa(QStringLiteral("Escolha o Membro pelo Código do Envelope ou pelo Nome."));
    const QDate data = DateText::fromBr(d.data);
    if (!data.isValid())
        return recusa(QStringLiteral("Informe uma data válida (dia/mês/ano)."));
    const QString forma = d.forma.trimmed();
    if (forma.isEmpty() || forma.size() > 20)
        return recusa(QStringLiteral("Informe a forma de pagamento (até 20 caracteres)."));
    QString motivo;
    const std::optional<Money> valor = MoneyInput::parse(d.valor.trimmed(), &motivo);
    if (!valor)
        return recusa(motivo);
    // Zero is refused along with negatives: "0,00" parses but would book nothing.
    if (*valor <= Money())
        return recusa(QStringLiteral("O valor do dízimo deve ser maior que zero."));
    return Dizimo{membro, d.nomeMembro, data, forma, *valor, d.incluiEntradaSaida};
}

qint64 grava(Database &database, const Dizimo &dizimo)
{
    // Nothing is committed until tx.commit(), so a throw from any later step, including Excedido,
    // leaves neither the tithe nor its credit.
    Transaction tx(database);
    // The tithes are always reserved, and the cash book only when a credit will be written, before
    // the first read of the transaction, as LimiteDosTotais requires.
    LimiteDosTotais::reserva(database, LimiteDosTotais::Livro::Dizimos);
    if (dizimo.incluiEntradaSaida)
        LimiteDosTotais::reserva(database, LimiteDosTotais::Livro::Caixa);
    // The member is looked up inside the transaction so that a missing code is refused with a
    // Portuguese text.
    Dataset membro(&database);
    membro.setSql(QStringLiteral("SELECT NOME FROM TBL_MEMBROS WHERE ID = :PID"));
    membro.setParam(QStringLiteral("PID"), dizimo.idMembro);
    membro.open();
    if (membro.isEmpty())
        throw std::runtime_error(
            QStringLiteral("Não existe membro com o código %1.").arg(dizimo.idMembro).toStdString());

    Dataset insere(&database);
    insere.setSql(QStringLiteral("INSERT INTO TBL_DIZIMOS (ID_MEMBRO, DATA, FORMA, VALOR) "
                                 "VALUES (:PID, :PDATA, :PFORMA, :PVALOR) RETURNING ID"));
    insere.setParam(QStringLiteral("PID"), dizimo.idMembro);
    insere.setParam(QStringLiteral("PDATA"), DateText::toIso(dizimo.data));
    insere.setParam(QStringLiteral("PFORMA"), dizimo.forma);
    insere.setParam(QStringLiteral("PVALOR"), dizimo.valor);
    // RETURNING gives the new tithe's code, which the credit needs as idDizimo to be tied to it.
    const qint64 id = insere.execReturning().toLongLong();
    // The limit is checked after the insert because the sum it reads must already hold the new
    // row.
    LimiteDosTotais::confereDizimo(database, dizimo.valor);

    // The credit's description takes nomeMembro as carried in dizimo. Gravador::grava reserves the
    // cash book and checks that book's totals with the credit in place.
    if (dizimo.incluiEntradaSaida) {
        LivroCaixa::Lancamento credito;
        credito.data = dizimo.data;
        credito.descricao = QStringLiteral("Dízimo de: ") + dizimo.nomeMembro;
        credito.tipo = LivroCaixa::kCredito;
        credito.idCategoria = kCategoriaDizimos;
        credito.idIgreja = kIgrejaSede;
        credito.valor = dizimo.valor;
        credito.idDizimo = id;
        LivroCaixa::Gravador(database).grava(credito);
    }
    tx.commit();
    return id;
}

bool exclui(Database &database, qint64 id)
{
    // The credit goes with the tithe (ID_DIZIMO ... ON DELETE CASCADE).
    Dataset exclui(&database);
    exclui.setSql(QStringLiteral("DELETE FROM TBL_DIZIMOS WHERE ID = :XID"));
    exclui.setParam(QStringLiteral("XID"), id);
    return exclui.execSQL() > 0;
}

} // namespace Dizimos
