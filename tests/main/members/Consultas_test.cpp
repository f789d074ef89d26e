// The member queries and their reports over an installed church database
// with ten members: each search's names in order and count text, the two
// counts, and each report's PDF.
#include "ConsultasFixture.h"
#include "ConsultasMembros.h"
#include "InstalledChurch.h"
#include "RelConsultas.h"

#include <PageRenderer.h>
#include <ReportProgress.h>

#include <QProcess>

namespace {

using ConsultasMembros::Busca;
using ConsultasMembros::Pagina;

// Adds the ten seeded members on top of an installed church and gives each test a new Dataset on
// the data module's connection, on which every search runs.
class Consultas : public InstalledChurch
{
protected:
    void SetUp() override
    {
        InstalledChurch::SetUp();
        // Returns early if the base setup failed fatally, so no inserts are attempted.
        if (HasFatalFailure())
            return;
        k = insereMembrosDasConsultas();
        // One Dataset is reused by every search in a test, so its recordCount always reflects the
        // search that ran last.
        listaDoTeste = std::make_unique<Dataset>(&DM->ADOConexao);
    }
    void TearDown() override
    {
        // The Dataset is destroyed before the base teardown runs.
        listaDoTeste.reset();
        InstalledChurch::TearDown();
    }
    Dataset &lista() { return *listaDoTeste; }

    // Names found by `busca`, in order.
    QStringList nomes(const Busca &busca)
    {
        ConsultasMembros::executa(lista(), busca);
        QStringList encontrados;
        for (int i = 0; i < lista().recordCount(); ++i)
            encontrados.append(lista().valueAt(i, QStringLiteral("NOME")).toString());
        return encontrados;
    }

    // Exports the document to a PDF in the test home folder and returns its text as pdftotext lays
    // it out; when pageSize is given it also fills it from pdfinfo's page size line, such as "595
    // x 842 pts (A4)".
    QString pdfText(const report::ReportDocument &doc, const QString &name, QString *pageSize = nullptr)
    {
        const QString pdf = home.filePath(name);
        report::exportPdf(doc, pdf);
        // When VESMAR_KEEP_REPORTS names a folder, a copy of each PDF is kept there under the same
        // file name.
        if (const QString keep = qEnvironmentVariable("VESMAR_KEEP_REPORTS"); !keep.isEmpty())
            QFile::copy(pdf, keep + u'/' + name);
        QProcess pdftotext;
        // The trailing "-" makes pdftotext write to standard output, which is read once the
        // process has finished.
        pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        // Waits up to 30 seconds; a timeout is recorded as a failure and whatever output exists is
        // still returned.
        EXPECT_TRUE(pdftotext.waitForFinished(30000));
        if (pageSize) {
            QProcess pdfinfo;
            pdfinfo.start(QStringLiteral("pdfinfo"), {pdf});
            EXPECT_TRUE(pdfinfo.waitForFinished(30000));
            const QString info = QString::fromUtf8(pdfinfo.readAllStandardOutput());
            // Offset 10 is the length of "Page size:"; section keeps only the rest of that line,
            // and simplified squeezes its spacing.
            const auto at = info.indexOf(QLatin1String("Page size:"));
            *pageSize = info.mid(at + 10).section(u'\n', 0, 0).simplified();
        }
        return QString::fromUtf8(pdftotext.readAllStandardOutput());
    }

    // IDs of the seeded lookup rows, used to build every search.
    ChavesDasConsultas k;
    std::unique_ptr<Dataset> listaDoTeste;
};

TEST_F(Consultas, EachSearchFindsItsMembersInOrderWithItsCount)
{
    // Each case pairs a search with its page, because the count text depends on the page, and
    // gives the names in the exact expected order. In the March birthdays case, the member born on
    // the 2nd comes first, followed by the three born on the 15th in name order. The inactive
    // member born on the 10th and the member without a congregation are left out.
    const struct
    {
        const char *caso;
        Pagina pagina;
        Busca busca;
        // Name order ignores case and accents, so lower-case "alberto" comes before accented
        // "Álvaro". The neighbourhood search matches "São José", "SÃO JOSÉ", "sao jose" and
        // "Jardim São Paulo" alike, the inactive member included. The admission case orders by
        // full date (1995, 2001, 2010), not by day. The general list by birth date puts the two
        // members without one first and leaves out the inactive member.
        QStringList esperados;
    } casos[] = {
        {"all groups of SEDE",
         Pagina::Grupos,
         ConsultasMembros::grupos(true, {}, k.sede),
         {"Carla Sem Grupo", "Álvaro Souza", "Ana Nova", "Élcio Prado", "alberto lima", "Zé Conceição"}},
        {"JOVENS of SEDE",
         Pagina::Grupos,
         ConsultasMembros::grupos(false, k.jovens, k.sede),
         {"Álvaro Souza", "Ana Nova", "Élcio Prado"}},
        {"no group chosen", Pagina::Grupos, ConsultasMembros::grupos(false, {}, k.sede), {}},
        {"March birthdays of SEDE by day",
         Pagina::Aniversariantes,
         ConsultasMembros::aniversariantes(3, k.sede),
         {"alberto lima", "Álvaro Souza", "Élcio Prado", "Zé Conceição"}},
        {"birthday prompt", Pagina::Aniversariantes, ConsultasMembros::aniversariantes(0, k.sede), {}},
        {"birthday typed month", Pagina::Aniversariantes, ConsultasMembros::aniversariantes(-1, k.sede), {}},
        {"active IRMÃO of SEDE",
         Pagina::Parametrizado,
         ConsultasMembros::parametrizado(true, k.irmao, k.sede),
         {"alberto lima", "Álvaro Souza", "Zé Conceição"}},
        {"inactive IRMÃO of SEDE",
         Pagina::Parametrizado,
         ConsultasMembros::parametrizado(false, k.irmao, k.sede),
         {"Eduardo Reis"}},
        {"no form of address", Pagina::Parametrizado, ConsultasMembros::parametrizado(true, {}, k.sede), {}},
        {"baptism in May by name",
         Pagina::PorDatas,
         *ConsultasMembros::porDatas(0, 5),
         {"alberto lima", "Álvaro Souza", "Eduardo Reis"}},
        {"admission in March by date",
         Pagina::PorDatas,
         *ConsultasMembros::porDatas(1, 3),
         {"Élcio Prado", "Álvaro Souza", "alberto lima"}},
        {"wedding in July by date",
         Pagina::PorDatas,
         *ConsultasMembros::porDatas(2, 7),
         {"Zé Conceição", "Álvaro Souza"}},
        {"neighbourhood without case or accents",
         Pagina::PorBairro,
         ConsultasMembros::porBairro("SÃO"),
         {"alberto lima", "Álvaro Souza", "Eduardo Reis", "Zé Conceição"}},
        {"empty neighbourhood: every one that has one",
         Pagina::PorBairro,
         ConsultasMembros::porBairro({}),
         {"alberto lima", "Álvaro Souza", "Carla Sem Grupo", "Eduardo Reis", "Élcio Prado", "Zé Conceição"}},
        {"general by name",
         Pagina::Geral,
         *ConsultasMembros::geral(0),
         {"alberto lima", "Álvaro Souza", "Ana Nova", "Ana Nova", "Bruna Inês", "Carla Sem Grupo",
          "Dora Sem Igreja", "Élcio Prado", "Zé Conceição"}},
        {"general by birth date, those without one first, equal dates by name",
         Pagina::Geral,
         *ConsultasMembros::geral(1),
         {"Ana Nova", "Carla Sem Grupo", "Dora Sem Igreja", "alberto lima", "Álvaro Souza", "Bruna Inês",
          "Élcio Prado", "Ana Nova", "Zé Conceição"}},
    };
    // Every case reads its result from the same Dataset, so the count check after each search uses
    // that search's rows.
    for (const auto &c : casos) {
        EXPECT_EQ(nomes(c.busca), c.esperados) << c.caso;
        // The count text has a space before the colon on every page except PorDatas; with three
        // names found, the non-PorDatas text is "Total de membros encontrados : 3".
        EXPECT_EQ(ConsultasMembros::textoContagem(c.pagina, lista().recordCount()),
                  (c.pagina == Pagina::PorDatas ? QStringLiteral("Total de membros encontrados: ")
                                                : QStringLiteral("Total de membros encontrados : "))
                      + QString::number(c.esperados.size()))
            << c.caso;
    }
    // A date kind is valid from 0 to 2 and a general order from 0 to 4; anything outside, such as
    // 3, 5 or -1, gives an empty optional.
    EXPECT_FALSE(ConsultasMembros::porDatas(3, 5));
    EXPECT_FALSE(ConsultasMembros::porDatas(-1, 5));
    EXPECT_FALSE(ConsultasMembros::geral(5));
    EXPECT_FALSE(ConsultasMembros::geral(-1));
}

// The grids of "Grupos", "Relatório Geral de Membros" and "Por Bairro" read
// a page at a time: every page together gives the rows of the whole search
// in its order, and the count statement their number, pages of two rows
// cutting between equal names, equal groups and equal values of the
// general list's order (most members have no address or phone). A member
// written between two pages is not read twice.
TEST_F(Consultas, PagedGridsGiveTheRowsAndCountOfTheWholeSearch)
{
    // Names that tie in Portuguese order (case and accents), so a page can
    // end between them.
    for (const char *nome : {"ANA NOVA", "ána nova", "Ana Nova"})
        insereConsulta(QStringLiteral("INSERT INTO TBL_MEMBROS (NOME, BAIRRO, ATIVO, MINISTERIO, GRUPO) "
                                      "VALUES (?, 'São João', 1, ?, ?)"),
                       {QString::fromUtf8(nome), k.sede, k.jovens});
    // The grid of every group shows no group: its members come in name
    // order (the printed list goes group by group).
    const ListaOrdenada todosOsGrupos = ConsultasMembros::gradeDosGrupos(true, {}, k.sede);
    // completa gives the grid's whole statement with its named parameters. It is copied into a
    // Busca so that nomes can run it unpaged and give the reference order for the all-groups grid.
    const ComandoSql inteiraDeTodos = todosOsGrupos.completa();
    Busca todosEmOrdemDeNome{inteiraDeTodos.sql, {}};
    // The parameters are copied into the Busca one name and value pair at a time.
    for (auto it = inteiraDeTodos.parametros.cbegin(); it != inteiraDeTodos.parametros.cend(); ++it)
        todosEmOrdemDeNome.parametros.append({it.key(), it.value()});
    // Name order ignores case and accents, so the four spellings of the repeated name sit together
    // between the lower-case name and the group-less member. The paged reading must reproduce the
    // order among those ties exactly.
    EXPECT_EQ(nomes(todosEmOrdemDeNome),
              QStringList({"alberto lima", "Álvaro Souza", "Ana Nova", "ANA NOVA", "Ana Nova", "ána nova",
                           "Carla Sem Grupo", "Élcio Prado", "Zé Conceição"}));
    // colunaDoNome is the grid column that holds the name: 0 in the groups grids and 1 in the
    // neighbourhood and general grids.
    struct Caso
    {
        std::string caso;
        ListaOrdenada grade;
        Busca busca;
        int colunaDoNome;
    };
    std::vector<Caso> casos = {
        {"all groups of SEDE", todosOsGrupos, todosEmOrdemDeNome, 0},
        {"JOVENS of SEDE", ConsultasMembros::gradeDosGrupos(false, k.jovens, k.sede),
         ConsultasMembros::grupos(false, k.jovens, k.sede), 0},
        {"no group chosen", ConsultasMembros::gradeDosGrupos(false, {}, k.sede),
         ConsultasMembros::grupos(false, {}, k.sede), 0},
        {"neighbourhood \"são\"", ConsultasMembros::gradeDoBairro(QStringLiteral("são")),
         ConsultasMembros::porBairro(QStringLiteral("são")), 1},
        {"every neighbourhood", ConsultasMembros::gradeDoBairro({}), ConsultasMembros::porBairro({}), 1},
    };
    // All five general orders, 0 to 4, are checked, each against the unpaged search of the same
    // order.
    for (int ordem = 0; ordem < 5; ++ordem)
        casos.push_back({"general list in order " + std::to_string(ordem),
                         *ConsultasMembros::gradeGeral(ordem), *ConsultasMembros::geral(ordem), 1});
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        // Two rows per page puts page ends between tied names and groups; fetchMore is called
        // until canFetchMore reports nothing left.
        LinhasPorPagina grade(DM->ADOConexao, 2);
        grade.le(c.grade);
        while (grade.canFetchMore({}))
            grade.fetchMore({});
        QStringList lidos;
        for (int linha = 0; linha < grade.rowCount(); ++linha)
            lidos << grade.valor(linha, c.colunaDoNome).toString();
        const QStringList inteira = nomes(c.busca);
        EXPECT_EQ(lidos, inteira);
        // contaAsLinhas counts the grid's whole result, which must equal the number of rows the
        // unpaged search returned.
        EXPECT_EQ(contaAsLinhas(DM->ADOConexao, c.grade), inteira.size());
    }

    // A row added after the first page shows once, in its place.
    LinhasPorPagina grade(DM->ADOConexao, 2);
    // The first page is read before the new member is inserted, so the remaining pages see a row
    // that did not exist when reading began. The comparison below with a fresh search that
    // includes that row shows it appears once, in its sorted place.
    grade.le(ConsultasMembros::gradeDoBairro(QStringLiteral("são")));
    insereConsulta(
        QStringLiteral("INSERT INTO TBL_MEMBROS (NOME, BAIRRO, ATIVO) VALUES ('ZULMIRA', 'SÃO', 1)"), {});
    while (grade.canFetchMore({}))
        grade.fetchMore({});
    QStringList lidos;
    for (int linha = 0; linha < grade.rowCount(); ++linha)
        lidos << grade.valor(linha, 1).toString();
    EXPECT_EQ(lidos, nomes(ConsultasMembros::porBairro(QStringLiteral("são"))));
}

TEST(ConsultasEscolhas, TypedChoicesAndTheMessages)
{
    // Index 0 is the prompt, so months 1 to 12 line up with their list positions.
    QStringList meses{QStringLiteral("Escolha um Mês")};
    meses += ConsultasMembros::meses();
    // Matching ignores case but not accents: "março" gives 3, while "MARCO" and empty text give
    // -1, and the prompt itself gives 0.
    EXPECT_EQ(ConsultasMembros::itemEscolhido(meses, QStringLiteral("JANEIRO")), 1);
    EXPECT_EQ(ConsultasMembros::itemEscolhido(meses, QStringLiteral("março")), 3);
    EXPECT_EQ(ConsultasMembros::itemEscolhido(meses, QStringLiteral("DEZEMBRO")), 12);
    EXPECT_EQ(ConsultasMembros::itemEscolhido(meses, QStringLiteral("Escolha um Mês")), 0);
    EXPECT_EQ(ConsultasMembros::itemEscolhido(meses, QStringLiteral("MARCO")), -1);
    EXPECT_EQ(ConsultasMembros::itemEscolhido(meses, {}), -1);
    // A blank congregation, including a single space, gets the refusal message, while a named one
    // gets a value that tests false.
    EXPECT_EQ(ConsultasMembros::recusaGrupos(QStringLiteral(" ")),
              QStringLiteral("Informe a Igreja para consulta."));
    EXPECT_FALSE(ConsultasMembros::recusaGrupos(QStringLiteral("SEDE")));
    EXPECT_EQ(ConsultasMembros::kSemContagem, "...");
    // Each page has its own warning for when there is no search to run.
    EXPECT_EQ(ConsultasMembros::avisoSemConsulta(Pagina::Grupos),
              "Por Favor, escolhas parametros Grupos e Igreja corretamente.");
    EXPECT_EQ(ConsultasMembros::avisoSemConsulta(Pagina::Geral), "Escolha o tipo de Classificação.");
    EXPECT_EQ(ConsultasMembros::avisoSemConsulta(Pagina::PorBairro),
              "Não foi encontrado membros para Esse Bairro.");
}

TEST_F(Consultas, CountsLeaveOutMissingValuesAndJoinRepeatedNames)
{
    // The data module's count query is closed and reopened so it reads the seeded rows, and each
    // row is rendered as value=count.
    const auto linhas = [](Dataset *contagem, const char *coluna) {
        contagem->close();
        contagem->open();
        QStringList vistas;
        for (int i = 0; i < contagem->recordCount(); ++i)
            vistas.append(contagem->valueAt(i, QLatin1String(coluna)).toString() + u'='
                          + contagem->valueAt(i, QStringLiteral("QUANTIDADE")).toString());
        return vistas;
    };
    // The two forms of address with the same text are counted together: three members with one and
    // one with the other give IRMÃ=4. The four IRMÃO include the inactive member, and the member
    // without a form of address is left out.
    EXPECT_EQ(linhas(DM->Query_Conta_Tratamentos, "TRATAMENTO"),
              (QStringList{"IRMÃ=4", "IRMÃO=4", "PASTOR=1"}));
    // The four members without a civil state are not counted. That leaves three married, two
    // single and one widowed, and the widowed one is the inactive member.
    EXPECT_EQ(linhas(DM->Query_ContaEstadoCivil, "ESTADO_CIVIL"),
              (QStringList{"CASADO=3", "SOLTEIRO=2", "VIÚVO=1"}));
}

TEST_F(Consultas, GroupsReportHeadsEachGroupOnceWithItsMembers)
{
    const report::ReportDocument doc =
        RelConsultas::imprime(Pagina::Grupos, DM->ADOConexao, ConsultasMembros::grupos(true, {}, k.sede));
    // The groups report may be exported to a file.
    EXPECT_TRUE(doc.allowFileExport);
    const QString text = pdfText(doc, QStringLiteral("grupos.pdf"));
    for (const char *expected : {"Relatório por Grupos", "Nome:", "Congregação:", "JOVENS", "SENHORAS",
                                 "Álvaro Souza", "Élcio Prado", "Zé Conceição", "SEDE", "Página 1 de 1"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    // Each group name appears once, as a heading, and the group-less member is printed before the
    // first heading.
    EXPECT_EQ(text.count(QStringLiteral("JOVENS")), 1);
    EXPECT_EQ(text.count(QStringLiteral("SENHORAS")), 1);
    EXPECT_LT(text.indexOf(QStringLiteral("Carla Sem Grupo")), text.indexOf(QStringLiteral("JOVENS")));
}

TEST_F(Consultas, EachReportPrintsItsTitleColumnsAndDatesOnItsPaper)
{
    // pdfinfo gives A4 in points as width x height, so landscape swaps the two numbers.
    const QString portrait = QStringLiteral("595 x 842 pts (A4)");
    const QString landscape = QStringLiteral("842 x 595 pts (A4)");
    // arquivo is the expected allowFileExport, and ausentes lists text that must not be printed.
    // The birth year is absent because the birthday report shows only day and month, and the
    // inactive member is absent from the general report. "Centro" is absent from the "são"
    // neighbourhood report, and dates are printed as day/month/year.
    const struct
    {
        Pagina pagina;
        Busca busca;
        const char *pdf;
        QString papel;
        bool arquivo;
        QStringList esperados;
        QStringList ausentes;
    } relatorios[] = {
        {Pagina::Aniversariantes,
         ConsultasMembros::aniversariantes(3, k.sede),
         "aniversariantes.pdf",
         portrait,
         false,
         {"Aniversariantes", "Dia/Mês", "Nome", "Celular", "02/03", "15/03", "alberto lima", "Zé Conceição"},
         {"1975"}},
        {Pagina::Parametrizado,
         ConsultasMembros::parametrizado(false, k.irmao, k.sede),
         "parametrizado.pdf",
         landscape,
         false,
         {"Relatório Parametrizado", "NOME_GRUPO", "MINISTERIO", "DATA ADMISSÃO:", "DATA DESLIGAMENTO:",
          "Eduardo Reis", "JOVENS", "SEDE", "01/01/1991", "10/01/2020"},
         {}},
        {Pagina::PorDatas,
         *ConsultasMembros::porDatas(0, 5),
         "datas.pdf",
         portrait,
         false,
         {"Relatório por Datas", "Tratamento", "Data Btismo", "Data Admissão", "Data Casamento",
          "Álvaro Souza", "10/05/2000", "01/03/2001", "20/07/2005", "IRMÃO"},
         {}},
        {Pagina::Geral,
         *ConsultasMembros::geral(0),
         "geral.pdf",
         landscape,
         true,
         {"Relatório Geral", "CELULAR", "DATA DESLIGAMENTO:", "Bruna Inês", "CORAL", "FILIAL",
          "Dora Sem Igreja", "99999-0000"},
         {"Eduardo Reis"}},
        {Pagina::PorBairro,
         ConsultasMembros::porBairro(QStringLiteral("são")),
         "bairro.pdf",
         portrait,
         false,
         {"Relatório por Bairro", "ENDERECO", "BAIRRO", "CIDADE", "São José", "Jardim São Paulo"},
         {"Centro"}},
    };
    for (const auto &r : relatorios) {
        const report::ReportDocument doc = RelConsultas::imprime(r.pagina, DM->ADOConexao, r.busca);
        // Only the general report allows file export among these five.
        EXPECT_EQ(doc.allowFileExport, r.arquivo) << r.pdf;
        QString papel;
        const QString text = pdfText(doc, QString::fromLatin1(r.pdf), &papel);
        EXPECT_EQ(papel, r.papel) << r.pdf;
        for (const QString &e : r.esperados)
            EXPECT_TRUE(text.contains(e)) << r.pdf << ": " << e.toStdString() << "\n" << text.toStdString();
        for (const QString &a : r.ausentes)
            EXPECT_FALSE(text.contains(a)) << r.pdf << ": " << a.toStdString();
    }
}

// A list is printed from its statement's rows as the layout reads them:
// the report says that it is reading before the statement runs (a member
// saved at that moment is printed), then how many rows it has read, as
// they come.
TEST_F(Consultas, PrintingSaysItIsReadingBeforeItsStatementRunsAndCountsTheRowsAsTheyCome)
{
    // A recursive CTE adds 2500 members in one statement so that reading reports progress more
    // than once; insereConsulta reads only the first returned ID.
    insereConsulta(QStringLiteral("INSERT INTO TBL_MEMBROS (NOME, ATIVO) WITH RECURSIVE n(i) AS "
                                  "(SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2500) "
                                  "SELECT 'MEMBRO ' || i, 1 FROM n"),
                   {});
    using Stage = report::ProgressObserver::Stage;
    struct Observador : report::ProgressObserver
    {
        QList<QPair<Stage, int>> avisos;
        // On the very first notice a member is inserted. Finding it printed later shows that the
        // statement runs after the first Reading notice.
        bool progress(Stage stage, int done, int) override
        {
            if (avisos.isEmpty())
                insereConsulta(
                    QStringLiteral(
                        "INSERT INTO TBL_MEMBROS (NOME, ATIVO) VALUES ('Zulmira do Primeiro Aviso', 1)"),
                    {});
            avisos.append({stage, done});
            return true;
        }
    } observador;
    // imprime below runs inside this scope, so its progress notices reach the observer.
    report::ProgressObserver::Scope escopo(observador);
    const report::ReportDocument doc =
        RelConsultas::imprime(Pagina::Geral, DM->ADOConexao, *ConsultasMembros::geral(0));

    ASSERT_FALSE(observador.avisos.isEmpty());
    // The first notice is Reading with 0 rows done.
    EXPECT_EQ(observador.avisos.first(), qMakePair(Stage::Reading, 0));
    QList<int> lidas;
    for (const auto &[etapa, feitas] : observador.avisos)
        if (etapa == Stage::Reading)
            lidas << feitas;
    // Reading notices come at 0 and then every 1000 rows. With about 2510 active members, 1000 and
    // 2000 are reached but 3000 is not.
    EXPECT_EQ(lidas, (QList<int>{0, 1000, 2000}));
    int impressa = 0;
    for (const report::ReportPage &pagina : doc.pages)
        for (const report::DrawItem &item : pagina.items)
            impressa += item.text == QStringLiteral("Zulmira do Primeiro Aviso");
    EXPECT_EQ(impressa, 1);
}

TEST_F(Consultas, EmptyListPrintsOneBlankPage)
{
    const report::ReportDocument doc = RelConsultas::imprime(Pagina::Aniversariantes, DM->ADOConexao,
                                                             ConsultasMembros::aniversariantes(0, k.sede));
    // Month 0 finds nobody, yet the document still has one page.
    EXPECT_EQ(doc.pageCount(), 1);
}

} // namespace
