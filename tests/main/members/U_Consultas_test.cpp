// The queries window over an installed church database with ten members:
// its pages, the refusals of each "Imprimir" without a search, read-only
// grids, searches with their counts, and each page printing its own search.
#include "U_Consultas.h"

#include "ChurchOnBothBackends.h"
#include "ConsultasFixture.h"
#include "WindowTest.h"
#include "MessageBoxAnswerer.h"

#include "DBGrid.h"
#include "DBLookupComboBox.h"
#include "UntPrincipal.h"

#include <ReportPreview.h>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QComboBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

namespace {

// Fixture for the queries window: `SetUp` installs the church, inserts the query members and opens
// the window, and the helpers switch pages and press print buttons, reporting either the preview
// or the message box.
class ConsultasWindow : public WindowTest<TForm_Consulta>
{
protected:
    // The order matters: the database is installed first, then the members are inserted, and only
    // then is the window opened, so the rows exist before the window is built.
    void SetUp() override
    {
        InstalledChurch::SetUp();
        // After a fatal failure in the base setup, the inserts and the window would run against a
        // database that was never installed, so setup stops here.
        if (HasFatalFailure())
            return;
        // `k` keeps the `ChavesDasConsultas` returned by the member inserts.
        k = insereMembrosDasConsultas();
        open();
    }

    // Looks up the page widget by object name and makes it the current tab of `PageControl1`.
    void showPage(const char *name) { pages()->setCurrentWidget(control<QWidget>(name)); }
    QTabWidget *pages() { return control<QTabWidget>("PageControl1"); }

    // Presses a print button; the title of the preview it opened, or the
    // text of the message box it showed instead.
    QString print(const char *button)
    {
        QString seen;
        // A zero-delay timer only fires once an event loop turns. When the click opens a modal
        // preview, the preview's own loop fires it, and the preview is then the active modal
        // widget.
        QTimer::singleShot(0, [&] {
            if (auto *preview = qobject_cast<report::ReportPreview *>(QApplication::activeModalWidget())) {
                // Builds the string the tests compare against, for example "preview: Relatório por
                // Grupos / 1" for a one-page group report.
                seen = QStringLiteral("preview: ") + preview->windowTitle() + QStringLiteral(" / ")
                    + QString::number(preview->document().pageCount());
                // `printed` is cleared only when a preview opens, so it holds the texts of the
                // last report previewed, not of the last click.
                printed.clear();
                for (const report::ReportPage &page : preview->document().pages)
                    for (const report::DrawItem &item : page.items)
                        printed << item.text;
                // Rejecting the preview ends its modal loop, which lets `click` return.
                preview->reject();
            }
        });
        // `ok` answers any message box shown during the click and records its text.
        MessageBoxAnswerer ok;
        click(button);
        // Message boxes take precedence over a preview: several boxes come back joined by '|'.
        // When neither a box nor a preview appeared, the result is an empty string.
        return ok.texts().isEmpty() ? seen : ok.texts().join(u'|');
    }

    ChavesDasConsultas k;
    QStringList printed; // the texts of the last report previewed
};

// On the file and on a server.
using ConsultasAmbos = ChurchOnBothBackends<ConsultasWindow>;

// Runs on both backends. It checks the window title, the seven tab titles in order, that the first
// tab is current, and that every total label reads "..." before any search.
TEST_P(ConsultasAmbos, PagesInOrderCountsAtStartAndEveryGridReadOnly)
{
    EXPECT_EQ(window->windowTitle(), "Consultas e Relatórios");
    QStringList titles;
    for (int i = 0; i < pages()->count(); ++i)
        titles.append(pages()->tabText(i));
    EXPECT_EQ(titles,
              (QStringList{"Grupos", "Aniversariantes", "Parametrizado", "Por Datas",
                           "Números do Corpo da Igreja", "Relatório Geral de Membros", "Por Bairro"}));
    EXPECT_EQ(pages()->currentIndex(), 0);
    for (const char *label :
         {"lblTotalGrupos", "lblTotalAni", "lblTotalPara", "lblTotalDatas", "lblTotalBairro"})
        EXPECT_EQ(control<QLabel>(label)->text(), "...") << label;

    showPage("TS_Numeros");
    // The two grids on the numbers page hold rows without any button being pressed: three each
    // from the inserted members.
    EXPECT_EQ(control<DBGrid>("gridEstadoCivil")->model()->rowCount(), 3);
    EXPECT_EQ(control<DBGrid>("gridTratamentos")->model()->rowCount(), 3);

    // A grid edit never reaches a member: the model refuses every write.
    showPage("TS_Geral");
    click("btConsultarGeral");
    auto *grid = control<DBGrid>("gridGeral");
    ASSERT_EQ(grid->model()->rowCount(), 9);
    // Column 1 is NOME, the column the write below targets.
    EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal).toString(), "NOME");
    for (DBGrid *each : window->findChildren<DBGrid *>())
        EXPECT_TRUE(each->isReadOnly()) << each->objectName().toStdString();
    const QModelIndex first = grid->model()->index(0, 1);
    // Besides the model refusing the write, the query below reads the table directly to show no
    // member got the new name.
    EXPECT_FALSE(grid->model()->setData(first, QStringLiteral("NOME TROCADO")));
    EXPECT_EQ(stored("SELECT COUNT(*) FROM TBL_MEMBROS WHERE NOME = 'NOME TROCADO'").toInt(), 0);
}

TEST_F(ConsultasWindow, MonthListsStartOnTheirPrompts)
{
    // The birthday list shows its prompt with no month chosen, the "Por
    // Datas" one starts on its prompt item; neither prompt is a month.
    const struct
    {
        // `box` is the object name of the month combo box.
        const char *box;
        // `index` is the expected current index; -1 means no item is chosen.
        int index;
        // `text` is what `currentText` must return.
        const char *text;
    } cases[] = {
        {"cbMesAni", -1, "Escolha um Mês"},
        {"cbMesDatas", 0, "Escolha um Mes"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.box);
        auto *box = control<QComboBox>(c.box);
        EXPECT_EQ(box->currentIndex(), c.index);
        // The expected texts hold accented characters, so they are decoded from UTF-8.
        EXPECT_EQ(box->currentText(), QString::fromUtf8(c.text));
    }
    // A congregation is picked but no month is chosen. The search still runs and counts 0, because
    // the prompt matches no month.
    showPage("TS_Aniversariantes");
    pick(control<DBLookupComboBox>("DBLookupIgrejaAni"), QStringLiteral("SEDE"));
    click("btConsultarAni");
    EXPECT_EQ(control<QLabel>("lblTotalAni")->text(), "Total de membros encontrados : 0");
}

TEST_F(ConsultasWindow, PhoneColumnsShowAMobileNumberWhole)
{
    // Every grid that lists phones, after its search: each phone column is
    // wider than a mobile number with the cell's margins.
    pick(control<DBLookupComboBox>("DBLookupIgrejaGrupos"), QStringLiteral("SEDE"));
    control<QCheckBox>("cbTodosGrupos")->click();
    click("btConsultarGrupos");
    pick(control<DBLookupComboBox>("DBLookupIgrejaAni"), QStringLiteral("SEDE"));
    control<QComboBox>("cbMesAni")->setCurrentIndex(3);
    click("btConsultarAni");
    click("btConsultarGeral");
    const QStringList phones = {"TELEFONE1", "TELEFONE2", "CELULAR", "TELEFONE_PAIS_ORIGEM"};
    int checked = 0;
    // All six grids are visited, including ones not searched here. Only columns whose header is a
    // phone name are checked.
    for (const char *name : {"gridGrupos", "gridAni", "gridPara", "gridDatas", "gridGeral", "gridBairro"}) {
        auto *grid = control<DBGrid>(name);
        // `needed` is the pixel width of a sample mobile number plus, on each side, the style's
        // focus-frame margin and one pixel. For example, a 100 px text with a 2 px margin gives
        // 100 + 2*(2+1) = 106.
        const int needed = grid->fontMetrics().horizontalAdvance(QStringLiteral("(11) 99999-9999"))
            + 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1);
        for (int c = 0; c < grid->model()->columnCount(); ++c) {
            const QString header = grid->model()->headerData(c, Qt::Horizontal).toString();
            if (!phones.contains(header))
                continue;
            EXPECT_GT(grid->columnWidth(c), needed) << name << " " << header.toStdString();
            ++checked;
        }
    }
    // The minimum count keeps the test from passing when no phone header is found at all.
    EXPECT_GE(checked, 12) << "the phone columns of the grids were found";
}

TEST_F(ConsultasWindow, EveryPrintWithoutASearchSaysWhy)
{
    const struct
    {
        const char *page;
        const char *button;
        const char *message;
    } cases[] = {
        {"TS_Grupos", "btImprimirGrupos", "Por Favor, escolhas parametros Grupos e Igreja corretamente."},
        {"TS_Aniversariantes", "btImprimirAni",
         "Escolha a Igreja e o Mês dos Aniversariantes e clique em Consultar."},
        {"TS_Parametrizado", "bt_imprimirPara", "Escolha o Tratamento e a Igreja e clique em Consultar."},
        {"TS_PorDatas", "BitBtn1", "Escolha o Relatório e o Mês e clique em Consultar."},
        {"TS_Geral", "btImprimir", "Escolha o tipo de Classificação."},
        {"TS_PorBairro", "btImprimeBairro", "Não foi encontrado membros para Esse Bairro."},
    };
    // Each page is shown before its print button is pressed, as a user would reach it.
    for (const auto &c : cases) {
        showPage(c.page);
        EXPECT_EQ(print(c.button), QString::fromUtf8(c.message)) << c.button;
    }
}

TEST_F(ConsultasWindow, GroupSearchNeedsACongregationAndAllGroupsHidesTheGroupBox)
{
    // `print` works for a consult button too: here it catches the refusal message box.
    EXPECT_EQ(print("btConsultarGrupos"), "Informe a Igreja para consulta.");
    // The refused search leaves the group query closed.
    EXPECT_FALSE(DM->ADOQueryGrupo->isActive());

    // Ticking "all groups" hides both the group lookup and its label.
    control<QCheckBox>("cbTodosGrupos")->click();
    EXPECT_FALSE(control<QWidget>("DBLookupGrupo")->isVisible());
    EXPECT_FALSE(control<QWidget>("lblGrupo")->isVisible());
    pick(control<DBLookupComboBox>("DBLookupIgrejaGrupos"), QStringLiteral("SEDE"));
    click("btConsultarGrupos");
    EXPECT_EQ(control<QLabel>("lblTotalGrupos")->text(), "Total de membros encontrados : 6");
    EXPECT_EQ(print("btImprimirGrupos"), "preview: Relatório por Grupos / 1");

    // Unticking shows the group lookup again. The CORAL search then finds nobody, so the print is
    // refused just as it is with no search.
    control<QCheckBox>("cbTodosGrupos")->click();
    EXPECT_TRUE(control<QWidget>("DBLookupGrupo")->isVisible());
    pick(control<DBLookupComboBox>("DBLookupGrupo"), QStringLiteral("CORAL"));
    click("btConsultarGrupos");
    EXPECT_EQ(control<QLabel>("lblTotalGrupos")->text(), "Total de membros encontrados : 0");
    EXPECT_EQ(print("btImprimirGrupos"), "Por Favor, escolhas parametros Grupos e Igreja corretamente.");
}

TEST_P(ConsultasAmbos, EachPagePrintsItsOwnLastSearch)
{
    showPage("TS_Parametrizado");
    control<QWidget>("rbInativos")->setFocus();
    control<QAbstractButton>("rbInativos")->click();
    // The treatment name holds "Ã", hence `fromUtf8`.
    pick(control<DBLookupComboBox>("DBLookupTratamento"), QString::fromUtf8("IRMÃO"));
    pick(control<DBLookupComboBox>("DBLookupIgrejaPara"), QStringLiteral("SEDE"));
    click("btConsultarPara");
    // With the inactive option, the IRMÃO treatment and the SEDE congregation, exactly one member
    // is found.
    EXPECT_EQ(control<QLabel>("lblTotalPara")->text(), "Total de membros encontrados : 1");

    // "Por Datas" empties the shared list; its own search, on a typed month
    // that is not in the list, finds nothing.
    showPage("TS_PorDatas");
    EXPECT_FALSE(DM->ADOQueryParametrizado->isActive());
    EXPECT_EQ(control<DBGrid>("gridDatas")->model()->rowCount(), 0);
    auto *mes = control<QComboBox>("cbMesDatas");
    mes->setCurrentIndex(5);
    click("btConsultarDatas");
    // This page's total label has no space before the colon, unlike the other pages.
    EXPECT_EQ(control<QLabel>("lblTotalDatas")->text(), "Total de membros encontrados: 3");
    mes->setEditText(QStringLiteral("MAIOO"));
    click("btConsultarDatas");
    EXPECT_EQ(control<QLabel>("lblTotalDatas")->text(), "Total de membros encontrados: 0");

    // "Parametrizado" still prints its own search, with its own title.
    showPage("TS_Parametrizado");
    EXPECT_EQ(print("bt_imprimirPara"), "preview: Relatório Parametrizado / 1");
    showPage("TS_PorBairro");
    // The neighbourhood text "SÃO" finds 4 members below.
    control<QLineEdit>("edBairro")->setText(QStringLiteral("SÃO"));
    click("btConsultarBairro");
    EXPECT_EQ(control<QLabel>("lblTotalBairro")->text(), "Total de membros encontrados : 4");
    EXPECT_EQ(print("btImprimeBairro"), "preview: Relatório por Bairro / 1");

    showPage("TS_Aniversariantes");
    pick(control<DBLookupComboBox>("DBLookupIgrejaAni"), QStringLiteral("SEDE"));
    control<QComboBox>("cbMesAni")->setCurrentIndex(3);
    click("btConsultarAni");
    EXPECT_EQ(control<QLabel>("lblTotalAni")->text(), "Total de membros encontrados : 4");
    EXPECT_EQ(print("btImprimirAni"), "preview: Aniversariantes / 1");

    // The paged grids' pages print their whole search.
    showPage("TS_Grupos");
    pick(control<DBLookupComboBox>("DBLookupIgrejaGrupos"), QStringLiteral("SEDE"));
    control<QCheckBox>("cbTodosGrupos")->click();
    click("btConsultarGrupos");
    EXPECT_EQ(print("btImprimirGrupos"), "preview: Relatório por Grupos / 1");
    // Six occurrences of "SEDE", one per found member, show that the report prints the whole
    // search and not just the rows loaded into the grid.
    EXPECT_EQ(printed.count(QStringLiteral("SEDE")), 6) << "each member's congregation";
    showPage("TS_Geral");
    click("btConsultarGeral");
    EXPECT_EQ(print("btImprimir"), "preview: Relatório Geral / 1");
    // An accented member name reaches the report text intact.
    EXPECT_TRUE(printed.contains(QString::fromUtf8("Zé Conceição")));
}

// The general list of a big church takes seconds to build: its progress
// shows, and "Cancelar" stops it without a preview, the window as it was.
TEST_F(ConsultasWindow, GeneralListOfABigChurchShowsItsProgressAndCanBeCancelled)
{
    QStringList columns;
    QSqlQuery info(DM->ADOConexao.connection());
    ASSERT_TRUE(info.exec(QStringLiteral("PRAGMA table_info(TBL_MEMBROS)")));
    while (info.next())
        if (const QString name = info.value(1).toString();
            name != "ID" && name != "NOME" && name != "NOME_BUSCA")
            columns << name;
    const QString copied = columns.join(u',');
    // The recursive CTE counts 1 to 100000. Cross-joined with the single row named by the bound
    // value, it inserts 100000 rows named "MEMBRO 1" to "MEMBRO 100000", each copying that
    // member's other columns.
    insereConsulta(QStringLiteral("INSERT INTO TBL_MEMBROS (NOME, %1) WITH RECURSIVE n(i) AS "
                                  "(SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
                                  "SELECT 'MEMBRO ' || i, %1 FROM n, TBL_MEMBROS m WHERE m.NOME = ?")
                       .arg(copied),
                   {QString::fromUtf8("Álvaro Souza")});
    // The grid shows the first page; the report prints every member.
    showPage("TS_Geral");
    click("btConsultarGeral");
    QAbstractItemModel *grade = control<DBGrid>("gridGeral")->model();
    // The grid holds only its first 100 rows, and `canFetchMore` reports that more remain.
    EXPECT_EQ(grade->rowCount(), 100);
    EXPECT_TRUE(grade->canFetchMore({}));

    bool previewed = false;
    QString progress;
    // Polling every 10 ms catches the progress dialog while it is shown inside the click, which a
    // single timer shot could miss.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *preview = qobject_cast<report::ReportPreview *>(modal)) {
            previewed = true;
            preview->reject();
        } else if (auto *window = qobject_cast<QProgressDialog *>(modal); window && window->isVisible()) {
            progress = window->labelText();
            // The first push button found in the progress dialog is its cancel button.
            window->findChild<QPushButton *>()->click();
        }
    });
    poll.start(10);
    MessageBoxAnswerer ok;
    click("btImprimir");
    // After cancelling: no preview opened, the progress label was seen, no message box appeared,
    // and the queries window is still open.
    EXPECT_FALSE(previewed);
    EXPECT_FALSE(progress.isEmpty()) << "the progress window showed";
    EXPECT_TRUE(ok.texts().isEmpty()) << ok.texts().join(u'|').toStdString();
    EXPECT_TRUE(window->isVisible());
}

// Closing the window closes the Parametrizado query it had opened.
TEST_F(ConsultasWindow, ClosingClosesTheMemberListOnly)
{
    showPage("TS_Parametrizado");
    click("btConsultarPara");
    EXPECT_TRUE(DM->ADOQueryParametrizado->isActive());
    window->close();
    EXPECT_FALSE(DM->ADOQueryParametrizado->isActive());
}

TEST_F(ConsultasWindow, MainWindowButtonsOpenIt)
{
    // The fixture's own window is destroyed first, so the active modal widget can only be the one
    // the action opens.
    window.reset();
    UserRights user;
    user.usuario = QStringLiteral("FULANO");
    TFrmPrincipal main(nullptr, user);
    for (const char *command : {"bt_consultas", "bt_relatorios"}) {
        auto *action = main.findChild<QAction *>(QLatin1String(command));
        ASSERT_TRUE(action) << command;
        ASSERT_TRUE(action->isEnabled()) << command;
        QString title;
        // The zero-delay timer runs inside the modal loop started by `trigger`; it records the
        // title and closes the form so `trigger` returns.
        QTimer::singleShot(0, [&] {
            if (auto *opened = qobject_cast<TForm_Consulta *>(QApplication::activeModalWidget())) {
                title = opened->windowTitle();
                opened->close();
            }
        });
        action->trigger();
        EXPECT_EQ(title, "Consultas e Relatórios") << command;
    }
}

} // namespace

// Instantiates `ConsultasAmbos` once per value in `BothBackends::all`, naming each instance with
// `BothBackends::name`.
INSTANTIATE_TEST_SUITE_P(Ambos, ConsultasAmbos, BothBackends::all, BothBackends::name);
