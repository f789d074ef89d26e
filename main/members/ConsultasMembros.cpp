#include "ConsultasMembros.h"

#include "Dataset.h"
#include "FrmDM.h"

namespace ConsultasMembros {
namespace {

const QString kComGrupoEIgreja =
    QStringLiteral("FROM (TBL_MEMBROS LEFT JOIN TBL_GRUPOS ON TBL_MEMBROS.GRUPO = TBL_GRUPOS.ID) "
                   "LEFT JOIN TBL_MINISTERIOS ON TBL_MEMBROS.MINISTERIO = TBL_MINISTERIOS.ID ");

// The group list: the columns its grid and report show, with the group's and
// the congregation's names (MINISTERIO is TBL_MINISTERIOS.MINISTERIO, the
// name, not the member's key). Only these: a congregation's whole
// membership is a large list.
const QString kListaDeGrupos = QStringLiteral(
    "TBL_MEMBROS.ID, TBL_MEMBROS.NOME, TBL_MEMBROS.TELEFONE1, TBL_MEMBROS.TELEFONE2, "
    "TBL_MEMBROS.TELEFONE_PAIS_ORIGEM, TBL_MEMBROS.CELULAR, TBL_MEMBROS.EMAIL, TBL_MEMBROS.OBS, "
    "TBL_GRUPOS.NOME_GRUPO, TBL_MINISTERIOS.MINISTERIO");
// What the group grid shows, in its order.
const QString kGradeDosGrupos = QStringLiteral(
    "TBL_MEMBROS.NOME, TBL_MINISTERIOS.MINISTERIO, TBL_MEMBROS.TELEFONE1, TBL_MEMBROS.TELEFONE2, "
    "TBL_MEMBROS.TELEFONE_PAIS_ORIGEM, TBL_MEMBROS.CELULAR, TBL_MEMBROS.EMAIL, TBL_MEMBROS.OBS");

// The order of the lists: keys that are never NULL (a member without a
// group, or without a name, comes first, as NULL did). Members come in the
// register's name order: the stored search form of the name, which an
// index of the file can hold (the Portuguese collation is the program's),
// then the Portuguese order between names that fold alike, then the code.
const QString kNomeDoGrupo = QStringLiteral("COALESCE(TBL_GRUPOS.NOME_GRUPO, '') COLLATE PTBR");
const QString kNomeDeBusca = QStringLiteral("COALESCE(TBL_MEMBROS.NOME_BUSCA, '')");
const QString kNome = QStringLiteral("COALESCE(TBL_MEMBROS.NOME, '') COLLATE PTBR");
const QString kCodigo = QStringLiteral("TBL_MEMBROS.ID");
const QStringList kOrdemDosNomes = {kNomeDeBusca, kNome, kCodigo};

Busca comoBusca(const ComandoSql &comando)
{
    Busca busca{comando.sql, {}};
    for (auto it = comando.parametros.cbegin(); it != comando.parametros.cend(); ++it)
        busca.parametros.append({it.key(), it.value()});
    return busca;
}

// The member list of TDM::memberListSelect() split into its columns and
// what follows them, for a list of the same columns read a page at a time.
QString colunasDaListaDeMembros()
{
    const QString select = TDM::memberListSelect();
    return select.mid(7, select.indexOf(QLatin1String(" FROM ")) - 7); // after "SELECT "
}
QString origemDaListaDeMembros()
{
    const QString select = TDM::memberListSelect();
    return select.mid(select.indexOf(QLatin1String(" FROM ")) + 1);
}

// A month of a date column as 1 to 12, from characters 6 and 7 of its ISO
// text (read alike by the file and the server); the indexes of the month
// searches are on this same expression.
QString mesDe(const char *coluna)
{
    return QStringLiteral("CAST(substr(TBL_MEMBROS.%1, 6, 2) AS INTEGER)").arg(QLatin1String(coluna));
}

Busca listaDeMembros(const QString &cauda, QList<QPair<QString, QVariant>> parametros = {})
{
    return {TDM::memberListSelect() + cauda, std::move(parametros)};
}

} // namespace

void executa(Dataset &lista, const Busca &busca)
{
    lista.close();
    lista.setSql(busca.sql);
    for (const auto &[nome, valor] : busca.parametros)
        lista.setParam(nome, valor);
    lista.open();
}

QString textoContagem(Pagina pagina, int quantidade)
{
    return (pagina == Pagina::PorDatas ? QStringLiteral("Total de membros encontrados: ")
                                       : QStringLiteral("Total de membros encontrados : "))
        + QString::number(quantidade);
}

QStringList meses()
{
    return {QStringLiteral("JANEIRO"), QStringLiteral("FEVEREIRO"), QStringLiteral("MARÇO"),
            QStringLiteral("ABRIL"),   QStringLiteral("MAIO"),      QStringLiteral("JUNHO"),
            QStringLiteral("JULHO"),   QStringLiteral("AGOSTO"),    QStringLiteral("SETEMBRO"),
            QStringLiteral("OUTUBRO"), QStringLiteral("NOVEMBRO"),  QStringLiteral("DEZEMBRO")};
}

int itemEscolhido(const QStringList &itens, const QString &texto)
{
    for (int i = 0; i < itens.size(); ++i)
        if (itens.at(i).compare(texto.trimmed(), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

std::optional<QString> recusaGrupos(const QString &igreja)
{
    if (igreja.trimmed().isEmpty())
        return QStringLiteral("Informe a Igreja para consulta.");
    return std::nullopt;
}

ListaOrdenada gradeDosGrupos(bool todosOsGrupos, const QVariant &grupo, const QVariant &igreja)
{
    // The grid shows no group: its members come in name order, which the
    // index of congregation, activity and name gives a page at a time. The
    // joins name each member's group and congregation by their keys: the
    // count needs the members alone.
    const QString onde = todosOsGrupos
        ? QStringLiteral("WHERE TBL_MEMBROS.MINISTERIO = :wMinisterio AND TBL_MEMBROS.ATIVO = 1")
        : QStringLiteral("WHERE TBL_MEMBROS.GRUPO = :wGrupo AND TBL_MEMBROS.MINISTERIO = :wMinisterio "
                         "AND TBL_MEMBROS.ATIVO = 1");
    QHash<QString, QVariant> parametros{{QStringLiteral("wMinisterio"), igreja}};
    if (!todosOsGrupos)
        parametros.insert(QStringLiteral("wGrupo"), grupo);
    return {kGradeDosGrupos, kComGrupoEIgreja + onde, kOrdemDosNomes, parametros,
            QStringLiteral("FROM TBL_MEMBROS ") + onde};
}

Busca grupos(bool todosOsGrupos, const QVariant &grupo, const QVariant &igreja)
{
    ListaOrdenada lista = gradeDosGrupos(todosOsGrupos, grupo, igreja);
    lista.colunas = kListaDeGrupos;
    // The printed list of every group heads each group once: its members
    // come group by group.
    if (todosOsGrupos)
        lista.chaves.prepend(kNomeDoGrupo);
    return comoBusca(lista.completa());
}

Busca aniversariantes(int mes, const QVariant &igreja)
{
    return {QStringLiteral(
                "SELECT TBL_MEMBROS.ID, TBL_MEMBROS.NOME, TBL_MEMBROS.ENDERECO, TBL_MEMBROS.DATA_NASC, "
                "TBL_MEMBROS.TELEFONE1, TBL_MEMBROS.TELEFONE2, TBL_MEMBROS.CELULAR, "
                "TBL_GRUPOS.NOME_GRUPO AS NOMEGRUPO, TBL_MEMBROS.MINISTERIO, TBL_MINISTERIOS.MINISTERIO ")
                + kComGrupoEIgreja + QStringLiteral("WHERE ") + mesDe("DATA_NASC")
                + QStringLiteral(" = :pMes AND TBL_MEMBROS.ATIVO = 1 AND TBL_MEMBROS.MINISTERIO = :pIgreja "
                                 "ORDER BY CAST(substr(TBL_MEMBROS.DATA_NASC, 9, 2) AS INTEGER), "
                                 "TBL_MEMBROS.NOME COLLATE PTBR"),
            {{QStringLiteral("pMes"), mes}, {QStringLiteral("pIgreja"), igreja}}};
}

Busca parametrizado(bool ativos, const QVariant &tratamento, const QVariant &igreja)
{
    return listaDeMembros(
        QStringLiteral("WHERE TBL_MEMBROS.ATIVO = :wativo AND TBL_MEMBROS.TRATAMENTO = :wtratamento "
                       "AND TBL_MEMBROS.MINISTERIO = :wministerio "
                       "ORDER BY TBL_MEMBROS.NOME COLLATE PTBR"),
        {{QStringLiteral("wativo"), ativos ? 1 : 0},
         {QStringLiteral("wtratamento"), tratamento},
         {QStringLiteral("wministerio"), igreja}});
}

std::optional<Busca> porDatas(int relatorio, int mes)
{
    static const struct
    {
        const char *coluna;
        const char *ordem;
    } datas[] = {
        {"DATA_BATISMO", "TBL_MEMBROS.NOME COLLATE PTBR"},
        {"DATA_ADMISSAO", "TBL_MEMBROS.DATA_ADMISSAO"},
        {"DATA_CASAMENTO", "TBL_MEMBROS.DATA_CASAMENTO"},
    };
    if (relatorio < 0 || relatorio > 2)
        return std::nullopt;
    return listaDeMembros(QStringLiteral("WHERE ") + mesDe(datas[relatorio].coluna)
                              + QStringLiteral(" = :X ORDER BY ") + QLatin1String(datas[relatorio].ordem),
                          {{QStringLiteral("X"), mes}});
}

std::optional<ListaOrdenada> gradeGeral(int classificacao)
{
    // Members without the chosen value come first, as NULL did; members of
    // equal value in name order.
    static const char *const ordens[] = {
        nullptr, "COALESCE(TBL_MEMBROS.DATA_NASC, '')", "COALESCE(TBL_MEMBROS.ENDERECO, '') COLLATE PTBR",
        "COALESCE(TBL_MEMBROS.TELEFONE1, '')", "COALESCE(TBL_MEMBROS.DATA_ADMISSAO, '')"};
    if (classificacao < 0 || classificacao > 4)
        return std::nullopt;
    QStringList chaves = kOrdemDosNomes;
    if (ordens[classificacao])
        chaves.prepend(QLatin1String(ordens[classificacao]));
    // Nine members in ten are active: the unary plus keeps SQLite from
    // reading them a row at a time through an index that holds ATIVO
    // (which statistics of the file can make it choose) instead of reading
    // the table through.
    return ListaOrdenada{colunasDaListaDeMembros(),
                         origemDaListaDeMembros() + QStringLiteral("WHERE +TBL_MEMBROS.ATIVO = 1"),
                         chaves,
                         {},
                         {}};
}

std::optional<Busca> geral(int classificacao)
{
    if (const auto lista = gradeGeral(classificacao))
        return comoBusca(lista->completa());
    return std::nullopt;
}

ListaOrdenada gradeDoBairro(const QString &bairro)
{
    const QString onde = QStringLiteral("WHERE FOLD(TBL_MEMBROS.BAIRRO) LIKE FOLD(:wBAIRRO)");
    return {colunasDaListaDeMembros(),
            origemDaListaDeMembros() + onde,
            kOrdemDosNomes,
            {{QStringLiteral("wBAIRRO"), QStringLiteral("%") + bairro + QStringLiteral("%")}},
            QStringLiteral("FROM TBL_MEMBROS ") + onde};
}

Busca porBairro(const QString &bairro)
{
    return comoBusca(gradeDoBairro(bairro).completa());
}

QString avisoSemConsulta(Pagina pagina)
{
    switch (pagina) {
    case Pagina::Grupos:
        return QStringLiteral("Por Favor, escolhas parametros Grupos e Igreja corretamente.");
    case Pagina::Aniversariantes:
        return QStringLiteral("Escolha a Igreja e o Mês dos Aniversariantes e clique em Consultar.");
    case Pagina::Parametrizado:
        return QStringLiteral("Escolha o Tratamento e a Igreja e clique em Consultar.");
    case Pagina::PorDatas:
        return QStringLiteral("Escolha o Relatório e o Mês e clique em Consultar.");
    case Pagina::Geral:
        return QStringLiteral("Escolha o tipo de Classificação.");
    case Pagina::PorBairro:
        return QStringLiteral("Não foi encontrado membros para Esse Bairro.");
    }
    return {};
}

bool exigeLinhas(Pagina pagina)
{
    return pagina == Pagina::Grupos || pagina == Pagina::Geral || pagina == Pagina::PorBairro;
}

} // namespace ConsultasMembros
