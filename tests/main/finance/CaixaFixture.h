#pragma once
// An installed church with a small cash book: two congregations (MATRIZ,
// code 1, and CONGREGAÇÃO NORTE, code 2) and three categories besides the
// tithes one: OFERTAS (credit), ENERGIA and ALUGUEL (debits).

#include "InstalledChurch.h"

#include "Dataset.h"
#include "Dizimos.h"
#include "Money.h"

#include <QDate>
#include <QString>

class CaixaFixture : public InstalledChurch
{
protected:
    void SetUp() override
    {
        InstalledChurch::SetUp();
        if (HasFatalFailure())
            return;
        exec(QStringLiteral("INSERT INTO TBL_MINISTERIOS (ID, MINISTERIO) VALUES "
                            "(2, 'CONGREGAÇÃO NORTE')"));
        exec(QStringLiteral("INSERT INTO TBL_CATEGORIAS (ID, CATEGORIA, TIPO) VALUES "
                            "(30, 'OFERTAS', 'CREDITO'), (31, 'ENERGIA', 'DEBITO'), (32, "
                            "'ALUGUEL', 'DEBITO')"));
    }

public:
    static constexpr qint64 kMatriz = 1;
    static constexpr qint64 kNorte = 2;
    static constexpr qint64 kDizimos = 29;
    static constexpr qint64 kOfertas = 30;
    static constexpr qint64 kEnergia = 31;
    static constexpr qint64 kAluguel = 32;

protected:
    // Adds an entry straight into the table; `data` is ISO text, so a time of
    // day can be given too. Returns its code.
    qint64 lanca(const QString &data, const QString &descricao, qint64 categoria, qint64 igreja, Money debito,
                 Money credito)
    {
        Dataset insere(&DM->ADOConexao);
        insere.setSql(QStringLiteral("INSERT INTO TBL_ENTRADA_SAIDA (DATA, DESCRICAO, TIPO, IDCATEGORIA, "
                                     "IDIGREJA, "
                                     "DEBITO, CREDITO) VALUES (:D, :DESCR, :T, :C, :I, :DEB, :CRED)"));
        insere.setParam(QStringLiteral("D"), data);
        insere.setParam(QStringLiteral("DESCR"), descricao);
        insere.setParam(QStringLiteral("T"),
                        debito.isZero() && !credito.isZero() ? QStringLiteral("CREDITO")
                                                             : QStringLiteral("DEBITO"));
        insere.setParam(QStringLiteral("C"), categoria);
        insere.setParam(QStringLiteral("I"), igreja);
        insere.setParam(QStringLiteral("DEB"), debito);
        insere.setParam(QStringLiteral("CRED"), credito);
        insere.execSQL();
        return stored(QStringLiteral("SELECT max(ID) FROM TBL_ENTRADA_SAIDA")).toLongLong();
    }

    // Records a tithe as the tithe window confirms it (date and amount as
    // typed), without its credit in the cash book.
    void dizimo(qint64 membro, const char *data, const char *forma, const char *valor)
    {
        Dizimos::grava(DM->ADOConexao,
                       *Dizimos::confere({membro, QStringLiteral("M"), QString::fromLatin1(data),
                                          QString::fromUtf8(forma), QString::fromLatin1(valor), false},
                                         nullptr));
    }

    static Money reais(const char *texto) { return *Money::parse(QString::fromUtf8(texto)); }
};
