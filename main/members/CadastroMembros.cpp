#include "CadastroMembros.h"

#include "Database.h"
#include "FrmDM.h"
#include "NomeDeBusca.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

#include <stdexcept>

namespace CadastroMembros {

namespace {

// The register's search statement up to its WHERE: the columns of the
// search grid (with the form of address by name) and the search form of the
// name that orders them, not every column of the member.
const QString kBuscaMembros = QStringLiteral(
    "SELECT TBL_MEMBROS.ID, TBL_MEMBROS.NOME, TBL_MEMBROS.TELEFONE1, TBL_MEMBROS.TELEFONE2, "
    "TBL_MEMBROS.CELULAR, TBL_MEMBROS.ENDERECO, TBL_MEMBROS.NUMERO, TBL_MEMBROS.BAIRRO, "
    "TBL_MEMBROS.DATA_NASC, TBL_MEMBROS.PAIS_ORIGEM, TBL_TRATAMENTOS.TRATAMENTO, TBL_MEMBROS.NOME_BUSCA "
    "FROM TBL_MEMBROS LEFT JOIN TBL_TRATAMENTOS ON TBL_MEMBROS.TRATAMENTO = TBL_TRATAMENTOS.ID ");

// Runs a one-value statement; the value of its first column, or NULL.
QVariant umValor(Database &database, const QString &sql, const QVariantList &valores = {})
{
    QSqlQuery query(database.connection());
    if (!query.prepare(sql))
        throw DatabaseError(query.lastError().text());
    for (const QVariant &valor : valores)
        query.addBindValue(valor);
    if (!query.exec())
        throw DatabaseError(query.lastError().text());
    return query.next() ? query.value(0) : QVariant();
}

// "%" and "_" typed in a name are letters, not wildcards.
QString semCuringas(const QString &texto)
{
    QString escapado;
    for (const QChar c : texto) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            escapado += QLatin1Char('\\');
        escapado += c;
    }
    return escapado;
}

// The members whose name, folded, holds the text the parameter
// `parametro` binds (a phrase of the folded text: see frase()), from the
// file's index of three letters.
QString comOTexto(const QString &parametro)
{
    return QStringLiteral("SELECT rowid FROM TBL_MEMBROS_TRECHOS WHERE TBL_MEMBROS_TRECHOS MATCH %1")
        .arg(parametro);
}

// The folded text as an FTS5 phrase: its threes of letters one after
// another, as the names that hold the text have them (the index keeps
// where each stands). Quoted, so no character of it is an operator; a
// quote inside is doubled.
QString frase(const QString &dobrado)
{
    return QLatin1Char('"') + QString(dobrado).replace(QLatin1Char('"'), QStringLiteral("\"\""))
        + QLatin1Char('"');
}

// Letters as the index counts them: a character beyond the 16 bits of a
// QChar is one letter.
qsizetype letras(const QString &dobrado)
{
    return dobrado.toUcs4().size();
}

// Whether some member's name, folded, holds `dobrado`, a text of one or two
// letters, which the index of three letters cannot say by itself. Where
// the text is not among a name's last two letters it begins one of that
// index's entries: the index's own list of entries (FTS5's vocabulary
// table, made for this connection only) is asked for the first entry from
// the text on ("instance" rows are read one at a time, so the answer costs
// one entry, not a count of every name that has it). Where it is, it is
// the name's last letter, or begins the name's last two letters (which are
// the whole of a name of one or two letters): the indexes of those
// (TBL_MEMBROS_ULTIMA_LETRA, TBL_MEMBROS_FIM_DO_NOME) are asked.
bool algumNomeTem(Database &database, const QString &dobrado)
{
    QSqlQuery vocabulario(database.connection());
    if (!vocabulario.exec(
            QStringLiteral("CREATE VIRTUAL TABLE IF NOT EXISTS temp.TBL_MEMBROS_TRECHOS_ENTRADAS "
                           "USING fts5vocab(main, TBL_MEMBROS_TRECHOS, instance)")))
        throw DatabaseError(vocabulario.lastError().text());
    // Every text that begins with `dobrado` sorts from it up to it followed
    // by the last code point.
    const QString depois = dobrado + QString::fromUcs4(U"\U0010FFFF", 1);
    return umValor(database,
                   QStringLiteral("SELECT EXISTS (SELECT 1 FROM temp.TBL_MEMBROS_TRECHOS_ENTRADAS "
                                  "WHERE term >= ? AND term < ?) "
                                  "OR EXISTS (SELECT 1 FROM TBL_MEMBROS "
                                  "WHERE substr(NOME_BUSCA, -2) >= ? AND substr(NOME_BUSCA, -2) < ?) "
                                  "OR EXISTS (SELECT 1 FROM TBL_MEMBROS WHERE substr(NOME_BUSCA, -1) = ?)"),
                   {dobrado, depois, dobrado, depois, dobrado})
        .toBool();
}

} // namespace

Caminho caminhoDaBusca(Database &database, const QString &texto)
{
    // A server's index of three letters is an index of NOME_BUSCA itself
    // (pg_trgm), which its planner takes for the LIKE of the name order's
    // statement when few names have the text: there is no other way to ask.
    if (database.isServer())
        return Caminho::PelaOrdemDosNomes;
    const QString dobrado = nomeDeBusca(texto);
    if (!dobrado.isEmpty() && letras(dobrado) < 3 && !algumNomeTem(database, dobrado))
        return Caminho::Nenhum;
    if (letras(dobrado) < 3)
        return Caminho::PelaOrdemDosNomes;
    const qint64 membros =
        umValor(database,
                QStringLiteral("SELECT count(*) FROM (%1 LIMIT ?)").arg(comOTexto(QStringLiteral("?"))),
                {frase(dobrado), PoucosMembros})
            .toLongLong();
    // The index has just said that no name holds the text: its rows would
    // only say it again.
    if (membros == 0)
        return Caminho::Nenhum;
    return membros < PoucosMembros ? Caminho::PelosTrechos : Caminho::PelaOrdemDosNomes;
}

int larguraDe(const QString &coluna)
{
    static const QHash<QString, int> larguras = {
        {QStringLiteral("ID"), 8},
        {QStringLiteral("NOME"), 70},
        {QStringLiteral("ENDERECO"), 50},
        {QStringLiteral("NUMERO"), 10},
        {QStringLiteral("BAIRRO"), 50},
        {QStringLiteral("CIDADE"), 50},
        {QStringLiteral("ESTADO"), 2},
        {QStringLiteral("CEP"), 12},
        {QStringLiteral("COMPLEMENTO"), 50},
        {QStringLiteral("TELEFONE1"), 30},
        {QStringLiteral("TELEFONE2"), 30},
        {QStringLiteral("CELULAR"), 30},
        {QStringLiteral("EMAIL"), 50},
        {QStringLiteral("FOTO"), 254},
        {QStringLiteral("OBS"), 1000},
        {QStringLiteral("SEXO"), 1},
        {QStringLiteral("ESTADO_CIVIL"), 20},
        {QStringLiteral("BATIZADO"), 3},
        {QStringLiteral("RG"), 16},
        {QStringLiteral("CPF"), 16},
        {QStringLiteral("NOME_PAI"), 70},
        {QStringLiteral("NOME_MAE"), 70},
        {QStringLiteral("PAIS_ORIGEM"), 30},
        {QStringLiteral("CAMPO1"), 50},
        {QStringLiteral("CAMPO2"), 50},
        {QStringLiteral("CAMPO4"), 50},
        {QStringLiteral("CAMPO5"), 50},
        {QStringLiteral("CAMPO6"), 9},
        {QStringLiteral("CAMPO8"), 50},
        {QStringLiteral("CAMPO9"), 50},
        {QStringLiteral("CAMPO14"), 70},
    };
    return larguras.value(coluna.toUpper(), 0);
}

std::optional<QString> recusaGravacao(Database &database, const QString &nome, const QString &codigo,
                                      const QVariant &codigoAtual)
{
    if (nome.trimmed().isEmpty())
        return QStringLiteral("Entre com a NOME do Membro");
    if (codigo.isEmpty())
        return std::nullopt;
    bool numero = false;
    const qint64 id = codigo.toLongLong(&numero);
    if (!numero || id <= 0)
        return QStringLiteral("O Código deve ser um número inteiro maior que zero.");
    if (codigoAtual.isValid() && codigoAtual.toLongLong() == id)
        return std::nullopt;
    const QVariant dono =
        umValor(database, QStringLiteral("SELECT NOME FROM TBL_MEMBROS WHERE ID = ?"), {id});
    if (dono.isValid())
        return QStringLiteral("O Código %1 já pertence ao membro %2. Use outro código ou deixe-o em branco.")
            .arg(id)
            .arg(dono.toString());
    return std::nullopt;
}

qint64 proximoCodigo(Database &database)
{
    return umValor(database, QStringLiteral("SELECT MAX(ID) FROM TBL_MEMBROS")).toLongLong() + 1;
}

Busca busca(ModoBusca modo, const QString &digitado, int limite, const std::optional<FimDaPagina> &depois,
            Caminho caminho)
{
    // A null text would bind as NULL and find no one; an empty one finds
    // every name.
    const QString texto = digitado.isNull() ? QStringLiteral("") : digitado;
    Busca busca{kBuscaMembros, {{QStringLiteral("wLimite"), limite}}};
    QStringList condicoes;
    switch (modo) {
    case ModoBusca::Codigo: {
        bool numero = false;
        const qint64 id = texto.trimmed().toLongLong(&numero);
        condicoes << QStringLiteral("TBL_MEMBROS.ID = :wID");
        busca.parametros.insert(QStringLiteral("wID"), numero ? QVariant(id) : QVariant());
        break;
    }
    case ModoBusca::NomeNoInicio:
        // A range of the index: every text that starts with the folded
        // search text sorts from it up to it followed by the last code
        // point (a noncharacter, never part of a name). A later page starts
        // at the last row read instead (below).
        if (!depois) {
            condicoes << QStringLiteral("TBL_MEMBROS.NOME_BUSCA >= :wNome");
            busca.parametros.insert(QStringLiteral("wNome"), nomeDeBusca(texto));
        }
        condicoes << QStringLiteral("TBL_MEMBROS.NOME_BUSCA < :wFimDoNome");
        busca.parametros.insert(QStringLiteral("wFimDoNome"),
                                nomeDeBusca(texto) + QString::fromUcs4(U"\U0010FFFF", 1));
        break;
    case ModoBusca::NomeEmQualquerParte:
        // The index gives the members that have the text; the name itself
        // decides too, as along the name order. A text of fewer than three
        // letters is no phrase of the index (it would find no one): it is
        // searched along the name order whatever the way.
        if (caminho == Caminho::Nenhum)
            condicoes << QStringLiteral("1 = 0"); // no name holds the text
        if (caminho == Caminho::PelosTrechos && letras(nomeDeBusca(texto)) >= 3) {
            condicoes << QStringLiteral("TBL_MEMBROS.ID IN (%1)").arg(comOTexto(QStringLiteral(":wTexto")));
            busca.parametros.insert(QStringLiteral("wTexto"), frase(nomeDeBusca(texto)));
        }
        condicoes << QStringLiteral("TBL_MEMBROS.NOME_BUSCA LIKE :wNome ESCAPE '\\'");
        busca.parametros.insert(QStringLiteral("wNome"),
                                QStringLiteral("%") + semCuringas(nomeDeBusca(texto)) + QStringLiteral("%"));
        break;
    }
    if (depois) {
        // After the last row shown, in the order below.
        condicoes << QStringLiteral("TBL_MEMBROS.NOME_BUSCA >= :wDepoisBusca")
                  << QStringLiteral("(TBL_MEMBROS.NOME_BUSCA > :wDepoisBusca "
                                    "OR TBL_MEMBROS.NOME > :wDepoisNome COLLATE PTBR "
                                    "OR (TBL_MEMBROS.NOME = :wDepoisNome COLLATE PTBR "
                                    "AND TBL_MEMBROS.ID > :wDepoisID))");
        busca.parametros.insert(QStringLiteral("wDepoisBusca"), depois->nomeBusca);
        busca.parametros.insert(QStringLiteral("wDepoisNome"), depois->nome);
        busca.parametros.insert(QStringLiteral("wDepoisID"), depois->id);
    }
    busca.sql += QStringLiteral("WHERE ") + condicoes.join(QStringLiteral(" AND "));
    busca.sql +=
        QStringLiteral(" ORDER BY TBL_MEMBROS.NOME_BUSCA, TBL_MEMBROS.NOME COLLATE PTBR, TBL_MEMBROS.ID "
                       "LIMIT :wLimite");
    return busca;
}

QString idade(const QDate &nascimento, const QDate &hoje)
{
    if (!nascimento.isValid() || nascimento > hoje)
        return {};
    return QStringLiteral("%1 anos").arg(TDM::CalcAnos(nascimento, hoje));
}

void recusaExclusaoComDizimos(Database &database, qint64 id)
{
    const qint64 dizimos =
        umValor(database, QStringLiteral("SELECT COUNT(*) FROM TBL_DIZIMOS WHERE ID_MEMBRO = ?"), {id})
            .toLongLong();
    if (dizimos > 0)
        throw std::runtime_error(
            QStringLiteral("O membro não pode ser excluído: tem %1 dízimo(s) lançado(s). "
                           "Desative-o (ATIVO NA IGREJA) para manter o histórico.")
                .arg(dizimos)
                .toStdString());
}

} // namespace CadastroMembros
