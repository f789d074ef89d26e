// The limit of the totals, on the file and on a server: a cash-book entry or
// a tithe that would take a total the program sums past its range is
// refused with the limit named, also when two users save at once, and every
// total up to the limit is still shown.
#include "CaixaFixture.h"
#include "ChurchOnBothBackends.h"
#include "Impressos.h"
#include "LimiteDosTotais.h"
#include "LivroCaixa.h"
#include "RelDizimos.h"
#include "RelEntradaSaida.h"

#include "Database.h"
#include "Transaction.h"
#include "VesmarFiles.h"

#include <chrono>
#include <future>
#include <thread>

namespace {

using LivroCaixa::kCredito;
using LivroCaixa::kDebito;

// 922.337.203.685.477,58: the limit in centavos, the largest total that
// amounts typed in reais and centavos reach.
const Money kLimite = Money::fromRaw(LimiteDosTotais::limite().raw() / 100 * 100);
const Money kCentavo = Money::fromCents(1);
const RelEntradaSaida::Periodo kMarco{QDate(2026, 3, 1), QDate(2026, 3, 31)};

const QString kRecusaCreditos =
    QStringLiteral("O lançamento não foi gravado: com ele, o total dos créditos do livro caixa passaria de "
                   "922.337.203.685.477,58, o maior valor que o programa soma.");
const QString kRecusaDebitos =
    QStringLiteral("O lançamento não foi gravado: com ele, o total dos débitos do livro caixa passaria de "
                   "922.337.203.685.477,58, o maior valor que o programa soma.");

class Limite : public CaixaFixture
{
protected:
    static LivroCaixa::Lancamento lancamento(const QString &tipo, qint64 igreja, Money valor)
    {
        return {QDate(2026, 3, 20),
                QStringLiteral("NOVO"),
                tipo,
                tipo == kDebito ? kEnergia : kOfertas,
                igreja,
                valor};
    }

    // Saves a new entry as "Gravar" does: empty when saved, else the refusal.
    static QString grava(Database &database, const LivroCaixa::Lancamento &l)
    {
        try {
            LivroCaixa::Gravador(database).grava(l);
            return {};
        } catch (const LimiteDosTotais::Excedido &e) {
            return QString::fromUtf8(e.what());
        }
    }
    QString grava(const QString &tipo, qint64 igreja, Money valor)
    {
        return grava(DM->ADOConexao, lancamento(tipo, igreja, valor));
    }

    // Changes the stored entry `id` as "Editar" does.
    QString altera(qint64 id, const QString &tipo, Money valor)
    {
        Dataset lista(&DM->ADOConexao);
        lista.setSql(LivroCaixa::sqlLancamento());
        lista.setParam(QStringLiteral("WID"), id);
        lista.open();
        LivroCaixa::Lido lido = LivroCaixa::lido(lista);
        try {
            EXPECT_EQ(LivroCaixa::Gravador(DM->ADOConexao).altera(lido, lancamento(tipo, kMatriz, valor)),
                      LivroCaixa::Desfecho::Feito);
            return {};
        } catch (const LimiteDosTotais::Excedido &e) {
            return QString::fromUtf8(e.what());
        }
    }

    // Records a tithe of member 12, whom the test adds, as "Confirma" does.
    QString lancaDizimo(Money valor, bool incluiEntradaSaida)
    {
        try {
            Dizimos::grava(DM->ADOConexao,
                           {12, QStringLiteral("José"), QDate(2026, 3, 20), QStringLiteral("PIX"), valor,
                            incluiEntradaSaida});
            return {};
        } catch (const LimiteDosTotais::Excedido &e) {
            return QString::fromUtf8(e.what());
        }
    }

    int linhas(const char *tabela)
    {
        return stored(QStringLiteral("SELECT count(*) FROM %1").arg(tabela)).toInt();
    }

    // The balance the search shows for the congregation over March.
    Money saldoDaBusca(qint64 igreja)
    {
        Dataset lista(&DM->ADOConexao);
        lista.setSql(LivroCaixa::sqlBusca());
        LivroCaixa::definePeriodo(lista, kMarco.inicio, kMarco.fim);
        lista.setParam(QStringLiteral("widigreja"), igreja);
        lista.open();
        return LivroCaixa::saldo(lista);
    }
};

using LimiteAmbos = ChurchOnBothBackends<Limite>;

} // namespace

// Just under, at and just over the limit, for credits and for debits, of
// the entry's own congregation or of all of them (the general report's
// grand totals); the other side of the book stands at the limit throughout,
// so the balance is the difference of two totals at the limit.
TEST_P(LimiteAmbos, ANewEntryIsSavedUpToTheLimitAndRefusedPastIt)
{
    const Money novo = reais("10,00");
    for (const QString &tipo : {kCredito, kDebito})
        for (const bool outraIgreja : {false, true})
            for (const int centavosAlem : {-1, 0, 1}) {
                SCOPED_TRACE(testing::Message() << tipo.toStdString() << (outraIgreja ? ", outra igreja" : "")
                                                << ", " << centavosAlem << " centavo(s) além do limite");
                exec(QStringLiteral("DELETE FROM TBL_ENTRADA_SAIDA"));
                const Money guardado = kLimite - novo + kCentavo * centavosAlem;
                const qint64 igreja = outraIgreja ? kNorte : kMatriz;
                if (tipo == kCredito) {
                    lanca("2026-03-01", "GUARDADO", kOfertas, igreja, {}, guardado);
                    lanca("2026-03-01", "OUTRO LADO", kEnergia, kNorte, kLimite, {});
                } else {
                    lanca("2026-03-01", "GUARDADO", kEnergia, igreja, guardado, {});
                    lanca("2026-03-01", "OUTRO LADO", kOfertas, kNorte, {}, kLimite);
                }
                const bool aceito = centavosAlem <= 0;
                EXPECT_EQ(grava(tipo, kMatriz, novo),
                          aceito                 ? QString()
                              : tipo == kCredito ? kRecusaCreditos
                                                 : kRecusaDebitos);
                EXPECT_EQ(linhas("TBL_ENTRADA_SAIDA"), aceito ? 3 : 2);
                if (!aceito)
                    continue;
                const QString geral = textoDe(RelEntradaSaida::geral(*DM->Query_EntradaSaidaGeral, kMarco));
                EXPECT_TRUE(geral.contains((guardado + novo).toString())) << geral.toStdString();
            }
}

// 922 entries of the largest amount still add up; the 923rd, once "gravado
// com Sucesso" and then the end of every total, is refused.
TEST_P(LimiteAmbos, The923rdEntryOfTheLargestAmountIsRefused)
{
    const Money maior = reais("999.999.999.999,99");
    exec(QStringLiteral(
             "INSERT INTO TBL_ENTRADA_SAIDA (DATA, DESCRICAO, TIPO, IDCATEGORIA, IDIGREJA, DEBITO, "
             "CREDITO) WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 921) "
             "SELECT '2026-03-01', 'MAIOR', 'CREDITO', 30, 1, 0, %1 FROM N")
             .arg(maior.raw()));
    EXPECT_EQ(grava(kCredito, kMatriz, maior), QString());
    EXPECT_EQ(grava(kCredito, kNorte, maior), kRecusaCreditos);
    EXPECT_EQ(linhas("TBL_ENTRADA_SAIDA"), 922);
    EXPECT_EQ(saldoDaBusca(kMatriz), maior * 922);
}

// Credits at the limit in one congregation and debits at the limit in the
// other: the search's balances, the general report's totals and grand
// totals and the credit and debit reports all show them.
TEST_P(LimiteAmbos, EveryTotalUpToTheLimitIsShown)
{
    const Money metade = Money::fromRaw(kLimite.raw() / 2);
    lanca("2026-03-02", "CRÉDITO 1", kOfertas, kMatriz, {}, metade);
    lanca("2026-03-03", "CRÉDITO 2", kOfertas, kMatriz, {}, kLimite - metade);
    lanca("2026-03-04", "DÉBITO 1", kEnergia, kNorte, kLimite - metade, {});
    lanca("2026-03-05", "DÉBITO 2", kAluguel, kNorte, metade, {});
    const QString limite = QStringLiteral("922.337.203.685.477,58");

    EXPECT_EQ(saldoDaBusca(kMatriz), kLimite);
    EXPECT_EQ(saldoDaBusca(kNorte), -kLimite);
    const QString geral = textoDe(RelEntradaSaida::geral(*DM->Query_EntradaSaidaGeral, kMarco));
    // Each congregation's totals and balance, then the grand totals: both
    // sums at the limit, a balance of zero.
    for (const QString &parte :
         {QStringLiteral("Total Crédito:|R$ %1").arg(limite),
          QStringLiteral("Total Débito:|R$ %1").arg(limite), QStringLiteral("Saldo:|R$ %1").arg(limite),
          QStringLiteral("Saldo:|(R$ %1)").arg(limite),
          QStringLiteral(
              "Total Geral Débito:|R$ %1|Total Geral Crédito:|R$ %1|Saldo (LIQUÍDO) Geral:|R$ 0,00")
              .arg(limite)})
        EXPECT_TRUE(geral.contains(parte)) << parte.toStdString() << "\n" << geral.toStdString();
    // The sums of the credit and the debit reports.
    EXPECT_TRUE(textoDe(RelEntradaSaida::creditos(*DM->Query_EntradaSaidaCreditos, kMarco, kMatriz))
                    .contains(limite));
    EXPECT_TRUE(textoDe(RelEntradaSaida::debitos(*DM->Query_EntradaSaidaDebitos, kMarco, kNorte,
                                                 QStringLiteral("CONGREGAÇÃO NORTE")))
                    .contains(limite));
}

// A change that raises an amount is checked like a new entry, on the total
// it raises; one that lowers it always goes through. Each case starts from
// an entry of 10,00 of debit, with the debits 0,01 and the credits 5,00
// under the limit.
TEST_P(LimiteAmbos, AChangeThatRaisesATotalPastTheLimitIsRefused)
{
    const qint64 luz = lanca("2026-03-05", "LUZ", kEnergia, kMatriz, reais("10,00"), {});
    lanca("2026-03-06", "DÉBITOS", kAluguel, kNorte, kLimite - reais("10,01"), {});
    lanca("2026-03-07", "CRÉDITOS", kOfertas, kNorte, {}, kLimite - reais("5,00"));
    const QString comoGuardado =
        QStringLiteral("SELECT TIPO || '|' || DEBITO || '|' || CREDITO FROM TBL_ENTRADA_SAIDA WHERE ID = %1")
            .arg(luz);
    const struct
    {
        QString tipo;
        const char *valor;
        QString recusa; // empty: changed
    } casos[] = {
        {kDebito, "10,01", {}}, {kDebito, "10,02", kRecusaDebitos},  {kDebito, "9,99", {}},
        {kCredito, "5,00", {}}, {kCredito, "5,01", kRecusaCreditos},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.tipo.toStdString() + " " + c.valor);
        exec(QStringLiteral("UPDATE TBL_ENTRADA_SAIDA SET TIPO = 'DEBITO', DEBITO = 100000, CREDITO = 0 "
                            "WHERE ID = %1")
                 .arg(luz));
        EXPECT_EQ(altera(luz, c.tipo, reais(c.valor)), c.recusa);
        const Money valor = reais(c.valor);
        EXPECT_EQ(stored(comoGuardado).toString(),
                  c.recusa.isEmpty() ? QStringLiteral("%1|%2|%3")
                                           .arg(c.tipo)
                                           .arg(c.tipo == kDebito ? valor.raw() : 0)
                                           .arg(c.tipo == kDebito ? 0 : valor.raw())
                                     : QStringLiteral("DEBITO|100000|0"));
    }
}

// Entries stored before there was a limit may already add up past it (here
// twice Money's range, which the database could not even sum): nothing more
// goes on that side, a change that lowers it still does, and the other
// side is not held back.
TEST_P(LimiteAmbos, ATotalAlreadyPastTheLimitOnlyComesDown)
{
    const Money maximo = LimiteDosTotais::limite();
    lanca("2026-03-01", "ANTIGO 1", kEnergia, kNorte, maximo, {});
    lanca("2026-03-02", "ANTIGO 2", kEnergia, kNorte, maximo, {});
    const qint64 luz = lanca("2026-03-03", "LUZ", kEnergia, kMatriz, reais("10,00"), {});
    EXPECT_EQ(grava(kDebito, kMatriz, kCentavo), kRecusaDebitos);
    EXPECT_EQ(altera(luz, kDebito, reais("10,01")), kRecusaDebitos);
    EXPECT_EQ(altera(luz, kDebito, reais("9,00")), QString());
    EXPECT_EQ(grava(kCredito, kMatriz, kCentavo), QString());
    EXPECT_EQ(linhas("TBL_ENTRADA_SAIDA"), 4);
    // The general report over them cannot add up: it says so in Portuguese.
    try {
        (void)RelEntradaSaida::geral(*DM->Query_EntradaSaidaGeral, kMarco);
        ADD_FAILURE() << "the general report added up past 64 bits";
    } catch (const DatabaseError &e) {
        EXPECT_EQ(e.userMessage(), Money::outOfRangeText()) << e.what();
    }
}

// The tithes' total (the tithe report's sum over a congregation) has the
// same limit; a tithe credited to the cash book is also held to the cash
// book's, and then neither row is written.
TEST_P(LimiteAmbos, ATitheIsHeldToTheTithesTotalAndToTheCashBooks)
{
    const QString recusaDizimos =
        QStringLiteral("O dízimo não foi gravado: com ele, o total dos dízimos passaria de "
                       "922.337.203.685.477,58, o maior valor que o programa soma.");
    exec(QStringLiteral("INSERT INTO TBL_MEMBROS (ID, NOME, MINISTERIO, ATIVO) VALUES (12, 'JOSÉ', 1, 1)"));
    const Money novo = reais("10,00");
    // The last case leaves the tithes at the limit for the report.
    for (const int centavosAlem : {1, -1, 0}) {
        SCOPED_TRACE(testing::Message() << centavosAlem << " centavo(s) além do limite");
        exec(QStringLiteral("DELETE FROM TBL_DIZIMOS"));
        exec(QStringLiteral("INSERT INTO TBL_DIZIMOS (ID_MEMBRO, DATA, FORMA, VALOR) VALUES "
                            "(12, '2026-03-01', 'PIX', %1)")
                 .arg((kLimite - novo + kCentavo * centavosAlem).raw()));
        EXPECT_EQ(lancaDizimo(novo, false), centavosAlem <= 0 ? QString() : recusaDizimos);
        EXPECT_EQ(linhas("TBL_DIZIMOS"), centavosAlem <= 0 ? 2 : 1);
    }
    const QString relatorio =
        textoDe(RelDizimos::porIgreja(*DM->ADOQueryListaDizimistasGeral, kMatriz, kMarco.inicio, kMarco.fim));
    EXPECT_TRUE(relatorio.contains(QStringLiteral("Total Geral do Período:|922.337.203.685.477,58")))
        << relatorio.toStdString();

    exec(QStringLiteral("DELETE FROM TBL_DIZIMOS"));
    lanca("2026-03-01", "CRÉDITOS", kOfertas, kNorte, {}, kLimite - reais("5,00"));
    EXPECT_EQ(lancaDizimo(novo, true), kRecusaCreditos);
    EXPECT_EQ(linhas("TBL_DIZIMOS"), 0);
    EXPECT_EQ(linhas("TBL_ENTRADA_SAIDA"), 1);
    EXPECT_EQ(lancaDizimo(reais("5,00"), true), QString());
    EXPECT_EQ(linhas("TBL_ENTRADA_SAIDA"), 2);
}

// Two computers save the last centavo at the same moment: the second waits
// for the first to finish and then sees its entry, so only one is saved.
TEST_P(LimiteAmbos, TwoUsersSavingAtOnceCannotBothPass)
{
    lanca("2026-03-01", "CRÉDITOS", kOfertas, kNorte, {}, kLimite - kCentavo);
    const auto local = VesmarFiles::ChurchDatabaseLocation::fromSettings();
    std::promise<void> aberto, vai;
    QString doOutro;
    std::thread outroComputador([&] {
        Database segundo(QStringLiteral("outro-computador"), churchDatabaseFormat());
        const bool abriu = local.open(segundo, Database::Access::ReadWrite);
        aberto.set_value();
        vai.get_future().wait();
        if (!abriu) {
            doOutro = segundo.lastError();
            return;
        }
        try {
            doOutro = grava(segundo, lancamento(kCredito, kMatriz, kCentavo));
        } catch (const DatabaseError &e) {
            doOutro = e.userMessage();
        }
    });
    aberto.get_future().wait();
    {
        // This computer's save, still to be committed when the other starts.
        Transaction emCurso(DM->ADOConexao);
        QString deste;
        try {
            deste = grava(kCredito, kMatriz, kCentavo);
        } catch (const std::exception &e) {
            deste = QString::fromUtf8(e.what());
        }
        vai.set_value();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        EXPECT_EQ(deste, QString());
        emCurso.commit();
    }
    outroComputador.join();
    EXPECT_EQ(doOutro, kRecusaCreditos);
    EXPECT_EQ(linhas("TBL_ENTRADA_SAIDA"), 2);
}

INSTANTIATE_TEST_SUITE_P(Ambos, LimiteAmbos, BothBackends::all, BothBackends::name);
