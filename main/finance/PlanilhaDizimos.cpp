/*
 * Fills an XLSX sheet from the tithes query, reopened over all dates for one congregation, and
 * picks a file name in the documents folder that no file holds yet. exporta reads the rows by
 * index after reopening; arquivoProposto only tests which names exist.
 */
#include "PlanilhaDizimos.h"

#include "Dataset.h"
#include "LivroCaixa.h"

#include <SpreadsheetWriter.h>

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace PlanilhaDizimos {

int exporta(Dataset &query, const QVariant &igreja, const QString &arquivo, const QDateTime &agora)
{
    // The query is closed before its parameters change, so that open() runs the statement again
    // with them.
    query.close();
    // Every date a tithe can hold.
    LivroCaixa::definePeriodo(query, QDate(1, 1, 1), QDate(9999, 12, 31));
    query.setParam(QStringLiteral("wigreja"), igreja);
    query.open();

    office::SpreadsheetWriter planilha;
    planilha.setText(1, 2, QStringLiteral("Dízimos Individuais"));
    planilha.setDateTime(2, 7, agora);
    const char *titulos[] = {"Código:", "Nome do Membro:", "Tratamento:", "Forma:", "Valor R$:"};
    for (int coluna = 2; coluna <= 6; ++coluna)
        planilha.setText(2, coluna, QString::fromUtf8(titulos[coluna - 2]));
    // Query row 0 goes to sheet row 5, row 1 to row 6, and so on; rows 3 and 4 stay blank under
    // the headings.
    for (int linha = 0; linha < query.recordCount(); ++linha) {
        const auto campo = [&](const char *nome) { return query.valueAt(linha, QString::fromLatin1(nome)); };
        planilha.setInteger(5 + linha, 2, campo("ID_MEMBRO").toLongLong());
        planilha.setText(5 + linha, 3, campo("NOME").toString());
        planilha.setText(5 + linha, 5, campo("FORMA").toString());
        // VALOR is read as an integer and handed unchanged to Money::fromRaw.
        planilha.setAmount(5 + linha, 6, Money::fromRaw(campo("VALOR").toLongLong()));
    }
    // A new user's documents folder may not exist yet.
    QDir().mkpath(QFileInfo(arquivo).absolutePath());
    planilha.save(arquivo);
    return query.recordCount();
}

QString arquivoProposto(const QDateTime &agora)
{
    const QDir documentos(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    const QString nome =
        QStringLiteral("Dizimos %1").arg(agora.toString(QStringLiteral("yyyy-MM-dd HH'h'mm")));
    QString arquivo = documentos.filePath(nome + QStringLiteral(".xlsx"));
    // The counter starts at 2 and grows until a name is free: with the plain name and "(2)" both
    // taken, "(3)" is returned.
    for (int copia = 2; QFileInfo::exists(arquivo); ++copia)
        arquivo = documentos.filePath(QStringLiteral("%1 (%2).xlsx").arg(nome).arg(copia));
    return arquivo;
}

} // namespace PlanilhaDizimos
