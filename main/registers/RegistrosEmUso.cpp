/*
 * Stops lookup rows still in use from being deleted and keeps named rows from being stored blank.
 * referenciasDe maps each lookup table to its display noun, its gender and the table and column
 * pairs pointing at it. recusaExclusaoSeEmUso counts the rows of each pair and throws one combined
 * message. protegeExclusao hooks that check to a navigator's delete button, and protegeRegistro
 * also adds a post check that requires a name.
 */
#include "RegistrosEmUso.h"

#include "DBNavigator.h"
#include "Dataset.h"
#include "FrmDM.h"
#include "PostChecks.h"

#include <QHash>
#include <QStringList>

#include <stdexcept>

const RegistroReferenciado &referenciasDe(const QString &tabela)
{
    // Built once on first call. A table missing from it gets the empty entry nenhum, so nothing is
    // counted and the delete goes ahead.
    static const QHash<QString, RegistroReferenciado> referencias = {
        {QStringLiteral("TBL_GRUPOS"),
         {QStringLiteral("O grupo"), false, {{"TBL_MEMBROS", "GRUPO", "membro(s)"}}}},
        {QStringLiteral("TBL_TRATAMENTOS"),
         {QStringLiteral("O tratamento"), false, {{"TBL_MEMBROS", "TRATAMENTO", "membro(s)"}}}},
        {QStringLiteral("TBL_PROFISSOES"),
         {QStringLiteral("A profissão"), true, {{"TBL_MEMBROS", "PROFISSAO", "membro(s)"}}}},
        {QStringLiteral("TBL_MINISTERIOS"),
         {QStringLiteral("A congregação"),
          true,
          {{"TBL_MEMBROS", "MINISTERIO", "membro(s)"},
           {"TBL_ENTRADA_SAIDA", "IDIGREJA", "lançamento(s) de entrada e saída"},
           {"TBL_BENS_PATRIMONIAIS", "ID_MINISTERIO", "bem(ns) patrimonial(is)"}}}},
        {QStringLiteral("TBL_CATEGORIAS"),
         {QStringLiteral("A categoria"),
          true,
          {{"TBL_ENTRADA_SAIDA", "IDCATEGORIA", "lançamento(s) de entrada e saída"}}}},
        {QStringLiteral("TBL_DEPARTAMENTOS"),
         {QStringLiteral("O departamento"),
          false,
          {{"TBL_BENS_PATRIMONIAIS", "ID_DEPARTAMENTO", "bem(ns) patrimonial(is)"}}}},
        {QStringLiteral("TBL_TIPOS"),
         {QStringLiteral("O tipo"),
          false,
          {{"TBL_BENS_PATRIMONIAIS", "ID_TIPO", "bem(ns) patrimonial(is)"}}}},
    };
    static const RegistroReferenciado nenhum;
    const auto found = referencias.constFind(tabela);
    return found == referencias.cend() ? nenhum : *found;
}

void recusaExclusaoSeEmUso(Database &database, const QString &tabela, const QVariant &id)
{
    const RegistroReferenciado &registro = referenciasDe(tabela);
    // An invalid ID is let through without any query.
    if (!id.isValid())
        return;
    QStringList usos;
    for (const Referencia &ref : registro.usadoPor) {
        // Table and column names come from the fixed list above; the ID is bound.
        Dataset contagem(&database);
        contagem.setSql(QStringLiteral("SELECT COUNT(*) AS N FROM %1 WHERE %2 = :ID")
                            .arg(QLatin1String(ref.tabela), QLatin1String(ref.coluna)));
        contagem.setParam(QStringLiteral("ID"), id);
        contagem.open();
        // Only references with at least one row are named in the message.
        if (const qint64 n = contagem.asInteger(QStringLiteral("N")); n > 0)
            usos << QStringLiteral("%1 %2").arg(n).arg(QString::fromUtf8(ref.objetos));
    }
    if (usos.isEmpty())
        return;
    // Joins the counts Portuguese style: ["3 membro(s)", "2 bem(ns) patrimonial(is)"] gives "3
    // membro(s) e 2 bem(ns) patrimonial(is)", and three items give "a, b e c".
    QString lista = usos.takeLast();
    if (!usos.isEmpty())
        lista = usos.join(QStringLiteral(", ")) + QStringLiteral(" e ") + lista;
    const QString mensagem =
        QStringLiteral("%1 não pode ser %2: está em uso por %3.")
            .arg(registro.nome, registro.feminino ? QStringLiteral("excluída") : QStringLiteral("excluído"),
                 lista);
    throw std::runtime_error(mensagem.toStdString());
}

void protegeExclusao(DBNavigator *navegador, Dataset *dados, const QString &tabela)
{
    // Only the Delete button is checked. The lambda captures the dataset pointer and a copy of the
    // table name.
    navegador->setBeforeAction([dados, tabela](DBNavigator::Button botao) {
        // A row being inserted is not in the database yet: deleting it only
        // drops the insert.
        if (botao == DBNavigator::Delete && dados->state() != Dataset::State::Insert)
            recusaExclusaoSeEmUso(DM->ADOConexao, tabela, dados->value(QStringLiteral("ID")));
    });
}

void exigeNome(const Dataset &dados, const QString &campo, const QString &rotulo)
{
    // A whitespace-only value counts as empty, so "  " is refused just like "".
    if (dados.value(campo).toString().trimmed().isEmpty())
        throw std::runtime_error(QStringLiteral("Preencha o campo %1.").arg(rotulo).toStdString());
}

void protegeRegistro(DBNavigator *navegador, Dataset *dados, const QString &tabela, const QString &campo,
                     const QString &rotulo)
{
    // The delete check is installed first; the name check then goes through PostChecks, tied to
    // both the dataset and the navigator.
    protegeExclusao(navegador, dados, tabela);
    // However the row is stored: the navigator, a move in the grid, the
    // window closing.
    PostChecks::add(dados, navegador, [campo, rotulo](Dataset &linha) { exigeNome(linha, campo, rotulo); });
}
