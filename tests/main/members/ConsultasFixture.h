/*
 * Seeds the church database with lookup rows and ten members for the member-query tests, and
 * returns the generated IDs so tests can build searches from them. insereConsulta runs one
 * prepared INSERT per call and reads back the new row's ID. insereMembrosDasConsultas first
 * creates the congregations, groups and forms of address, then the members that refer to their
 * IDs, so the lookups must be written before the members. A failed INSERT is recorded as a
 * non-fatal gtest failure and yields ID 0, so the test goes on running.
 */
#pragma once

// Ten members for the queries window and its reports, written straight
// into the church database the data module is connected to: accented and
// lower-case names, two inactive-or-missing cases, members without birth
// date, group, congregation or form of address, two congregations, three
// groups, a repeated name and two forms of address with the same name.

#include "FrmDM.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <gtest/gtest.h>

// IDs of the seeded lookup rows, 0 until insereMembrosDasConsultas fills them in; irma and irma2
// are two separate rows that carry the same text.
struct ChavesDasConsultas
{
    qint64 sede = 0, filial = 0;
    qint64 jovens = 0, senhoras = 0, coral = 0;
    qint64 irmao = 0, irma = 0, pastor = 0, irma2 = 0;
};

// Runs an INSERT and gives the ID the database gave the row (RETURNING:
// a server has no last insert id to ask for).
inline qint64 insereConsulta(const QString &sql, const QVariantList &valores)
{
    QSqlQuery query(DM->ADOConexao.connection());
    // The appended RETURNING clause means sql must be a single INSERT without a RETURNING of its
    // own; the ID is the first column of the first row it returns.
    query.prepare(sql + QStringLiteral(" RETURNING ID"));
    // Values bind by position, so their order must match the ? placeholders in sql.
    for (const QVariant &v : valores)
        query.addBindValue(v);
    EXPECT_TRUE(query.exec()) << sql.toStdString() << query.lastError().text().toStdString();
    // A failed exec or an empty result gives 0, and that 0 is kept as the key.
    return query.next() ? query.value(0).toLongLong() : 0;
}

inline ChavesDasConsultas insereMembrosDasConsultas()
{
    ChavesDasConsultas k;
    // Table and column names are pasted into the SQL text and only the value is bound, so callers
    // pass literal identifiers.
    const auto um = [](const char *tabela, const char *coluna, const char *valor) {
        return insereConsulta(QStringLiteral("INSERT INTO %1 (%2) VALUES (?)")
                                  .arg(QLatin1String(tabela), QLatin1String(coluna)),
                              {QString::fromUtf8(valor)});
    };
    k.sede = um("TBL_MINISTERIOS", "MINISTERIO", "SEDE");
    k.filial = um("TBL_MINISTERIOS", "MINISTERIO", "FILIAL");
    k.jovens = um("TBL_GRUPOS", "NOME_GRUPO", "JOVENS");
    k.senhoras = um("TBL_GRUPOS", "NOME_GRUPO", "SENHORAS");
    k.coral = um("TBL_GRUPOS", "NOME_GRUPO", "CORAL");
    k.irmao = um("TBL_TRATAMENTOS", "TRATAMENTO", "IRMÃO");
    k.irma = um("TBL_TRATAMENTOS", "TRATAMENTO", "IRMÃ");
    k.pastor = um("TBL_TRATAMENTOS", "TRATAMENTO", "PASTOR");
    // Same text as irma but a different ID, so a search by ID finds only its own member while a
    // count by text joins both rows.
    k.irma2 = um("TBL_TRATAMENTOS", "TRATAMENTO", "IRMÃ");
    // A null QVariant, bound as SQL NULL for a member without a group, congregation or form of
    // address.
    const QVariant nada;
    const struct
    {
        const char *nome;
        int ativo;
        QVariant grupo, igreja, tratamento;
        // Dates are ISO text and a null pointer stands for NULL; the texto lambda below does the
        // conversion.
        const char *nascimento, *batismo, *admissao, *casamento, *desativado, *bairro, *estadoCivil;
    } membros[] = {
        {"Álvaro Souza", 1, k.jovens, k.sede, k.irmao, "1980-03-15", "2000-05-10", "2001-03-01", "2005-07-20",
         nullptr, "São José", "CASADO"},
        {"alberto lima", 1, k.senhoras, k.sede, k.irmao, "1975-03-02", "1999-05-01", "2010-03-05", nullptr,
         nullptr, "SÃO JOSÉ", "SOLTEIRO"},
        {"Élcio Prado", 1, k.jovens, k.sede, k.pastor, "1990-03-15", nullptr, "1995-03-20", nullptr, nullptr,
         "Centro", "CASADO"},
        {"Eduardo Reis", 0, k.jovens, k.sede, k.irmao, "1970-03-10", "1990-05-03", "1991-01-01", nullptr,
         "2020-01-10", "sao jose", "VIÚVO"},
        {"Bruna Inês", 1, k.coral, k.filial, k.irma, "1985-12-24", nullptr, nullptr, nullptr, nullptr,
         nullptr, nullptr},
        {"Carla Sem Grupo", 1, nada, k.sede, k.irma, nullptr, nullptr, nullptr, nullptr, nullptr, "Vila Nova",
         "CASADO"},
        {"Dora Sem Igreja", 1, k.senhoras, nada, nada, "1960-03-01", nullptr, nullptr, nullptr, nullptr,
         nullptr, "SOLTEIRO"},
        {"Zé Conceição", 1, k.senhoras, k.sede, k.irmao, "2000-03-15", nullptr, nullptr, "2003-07-01",
         nullptr, "Jardim São Paulo", nullptr},
        {"Ana Nova", 1, k.jovens, k.filial, k.irma, "1995-01-05", nullptr, nullptr, nullptr, nullptr, nullptr,
         nullptr},
        {"Ana Nova", 1, k.jovens, k.sede, k.irma2, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
         nullptr},
    };
    // A null pointer becomes a null QVariant, so the column is stored as NULL and not as an empty
    // string.
    const auto texto = [](const char *t) { return t ? QVariant(QString::fromUtf8(t)) : QVariant(); };
    // Every member gets the same mobile number, which the general report test looks for in the
    // PDF.
    for (const auto &m : membros)
        insereConsulta(
            QStringLiteral("INSERT INTO TBL_MEMBROS (NOME, ATIVO, GRUPO, MINISTERIO, TRATAMENTO, "
                           "DATA_NASC, DATA_BATISMO, DATA_ADMISSAO, DATA_CASAMENTO, DATA_DESATIVADO, "
                           "BAIRRO, ESTADO_CIVIL, CELULAR) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {QString::fromUtf8(m.nome), m.ativo, m.grupo, m.igreja, m.tratamento, texto(m.nascimento),
             texto(m.batismo), texto(m.admissao), texto(m.casamento), texto(m.desativado), texto(m.bairro),
             texto(m.estadoCivil), QStringLiteral("99999-0000")});
    return k;
}
