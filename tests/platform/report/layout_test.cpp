// The layout pass: where bands land on pages and columns, groups, sums,
// page numbers.
#include "ReportFixtures.h"
#include "ReportLayout.h"

#include <gtest/gtest.h>

using namespace report;
using namespace fixtures;

namespace {

constexpr double kTolerance = 1e-6;

// Two columns on A4 with 6.35 mm margins: 10 mm header, 4 mm column header,
// 5 mm rows, no footer. Rows start at 6.35 + 10 + 4 = 20.35 mm and
// (297 - 6.35 - 20.35) / 5 = 54.06, so a column holds 54 rows.
ReportDefinition twoColumns()
{
    ReportDefinition def;
    def.page.columns = 2;
    def.pageHeader.height = 10;
    def.pageHeader.elements = {label("Header")};
    def.columnHeader.height = 4;
    def.columnHeader.elements = {label("Caption")};
    def.detail.height = 5;
    def.detail.elements = {field("NAME", {1.5, 0.5, 40, 4})};
    return def;
}

TEST(Layout, RowsFillDownThenAcrossThenOnNextPage)
{
    auto rows = numberedRows(120);
    const ReportDocument doc = layoutReport(twoColumns(), {&rows, {}});
    const double columnWidth = (210 - 2 * 6.35) / 2;
    struct Expect
    {
        const char *text;
        int page;
        double left;
        double top;
    };
    const Expect expectations[] = {
        {"row 0", 0, 6.35 + 1.5, 20.35 + 0.5},
        {"row 53", 0, 6.35 + 1.5, 20.35 + 53 * 5 + 0.5},
        {"row 54", 0, 6.35 + columnWidth + 1.5, 20.35 + 0.5}, // column break
        {"row 107", 0, 6.35 + columnWidth + 1.5, 20.35 + 53 * 5 + 0.5},
        {"row 108", 1, 6.35 + 1.5, 20.35 + 0.5}, // page break
        {"row 119", 1, 6.35 + 1.5, 20.35 + 11 * 5 + 0.5},
    };
    for (const Expect &e : expectations) {
        const auto found = findText(doc, e.text);
        ASSERT_TRUE(found) << e.text;
        EXPECT_EQ(found->page, e.page) << e.text;
        EXPECT_NEAR(found->item.rect.left(), e.left, kTolerance) << e.text;
        EXPECT_NEAR(found->item.rect.top(), e.top, kTolerance) << e.text;
    }
    ASSERT_EQ(doc.pageCount(), 2);
    // The header once per page, the column captions once per column.
    EXPECT_EQ(textsOnPage(doc, 0).count("Header"), 1);
    EXPECT_EQ(textsOnPage(doc, 0).count("Caption"), 2);
    EXPECT_EQ(textsOnPage(doc, 1).count("Caption"), 1); // second column of page 2 is never started
}

TEST(Layout, EmptyDataGivesOnePageWithHeaderAndSummary)
{
    ReportDefinition def = twoColumns();
    def.summary.height = 5;
    def.summary.elements = {label("End")};
    MemoryRowSource none;
    const ReportDocument doc = layoutReport(def, {&none, {}});
    ASSERT_EQ(doc.pageCount(), 1);
    EXPECT_TRUE(textsOnPage(doc, 0).contains("Header"));
    EXPECT_TRUE(textsOnPage(doc, 0).contains("End"));
}

ReportDefinition grouped(bool keepTogether)
{
    ReportDefinition def;
    Group g;
    g.field = "GRP";
    g.keepTogether = keepTogether;
    g.header.height = 10;
    g.header.elements = {field("GRP")};
    g.footer.height = 5;
    g.footer.elements = {sum("VALUE", SumScope::Group)};
    g.footer.elements[0].group = 0;
    def.groups = {g};
    def.detail.height = 5;
    def.detail.elements = {field("NAME")};
    def.summary.height = 5;
    def.summary.elements = {sum("VALUE", SumScope::Report)};
    return def;
}

TEST(Layout, GroupHeaderAtEveryChangeAndFooterSums)
{
    // Rows taken as they come: A again after B is a new group.
    MemoryRowSource rows({{{"GRP", "A"}, {"NAME", "a1"}, {"VALUE", 1}},
                          {{"GRP", "A"}, {"NAME", "a2"}, {"VALUE", 2}},
                          {{"GRP", "B"}, {"NAME", "b1"}, {"VALUE", 4}},
                          {{"GRP", "A"}, {"NAME", "a3"}, {"VALUE", 8}},
                          {{"GRP", QVariant()}, {"NAME", "none"}, {"VALUE", 16}}});
    const ReportDocument doc = layoutReport(grouped(false), {&rows, {}});
    ASSERT_EQ(doc.pageCount(), 1);
    const QStringList texts = textsOnPage(doc, 0);
    const QStringList expected{"A", "a1", "a2",   "3,00", "B",     "b1",   "4,00",
                               "A", "a3", "8,00", "none", "16,00", "31,00"};
    EXPECT_EQ(texts, expected);
    ASSERT_EQ(doc.outline.size(), 4);
    EXPECT_EQ(doc.outline.at(2).text, "A");
    EXPECT_EQ(doc.outline.at(3).text, "");
}

TEST(Layout, BlankWhenZeroLeavesOutOnlyTheZeroSums)
{
    // B's rows cancel out and C's row is zero: their footers print nothing;
    // the report total, without the flag, prints as usual.
    ReportDefinition def = grouped(false);
    def.groups[0].footer.elements[0].blankWhenZero = true;
    MemoryRowSource rows({{{"GRP", "A"}, {"NAME", "a1"}, {"VALUE", 2}},
                          {{"GRP", "B"}, {"NAME", "b1"}, {"VALUE", 3}},
                          {{"GRP", "B"}, {"NAME", "b2"}, {"VALUE", -3}},
                          {{"GRP", "C"}, {"NAME", "c1"}, {"VALUE", 0}}});
    const ReportDocument doc = layoutReport(def, {&rows, {}});
    EXPECT_EQ(textsOnPage(doc, 0), (QStringList{"A", "a1", "2,00", "B", "b1", "b2", "C", "c1", "2,00"}));
}

TEST(Layout, KeepTogetherMovesAWholeGroupToTheNextPage)
{
    // A group of n rows takes 10 + 5 n + 5 mm. Six groups of five rows fill
    // 240 of the 284.3 mm; the seventh, of eight rows (55 mm), does not fit
    // in what is left, though its header would.
    MemoryRowSource rows;
    for (int g = 0; g < 7; ++g)
        for (int r = 0; r < (g < 6 ? 5 : 8); ++r)
            rows.append(
                {{"GRP", QString("G%1").arg(g)}, {"NAME", QString("g%1r%2").arg(g).arg(r)}, {"VALUE", 1}});
    for (bool keep : {false, true}) {
        auto copy = rows;
        const ReportDocument doc = layoutReport(grouped(keep), {&copy, {}});
        const auto header = findText(doc, "G6");
        const auto lastRow = findText(doc, "g6r7");
        ASSERT_TRUE(header && lastRow);
        if (keep) {
            EXPECT_EQ(header->page, 1);
            EXPECT_NEAR(header->item.rect.top(), 6.35, kTolerance);
        } else {
            EXPECT_EQ(header->page, 0) << "without keep-together the group starts where it is";
            EXPECT_EQ(lastRow->page, 1);
        }
    }
}

// A 10 mm page header, then groups on PLACE (10 mm header) and, inside,
// kept-together groups on TEAM (6 mm header) of 5 mm rows; no footers. The
// body of a page runs from 16.35 to 290.65 mm.
ReportDefinition nestedKeepTogether()
{
    ReportDefinition def;
    def.pageHeader.height = 10;
    def.pageHeader.elements = {label("Header")};
    Group outer;
    outer.field = "PLACE";
    outer.header.height = 10;
    outer.header.elements = {field("PLACE")};
    Group inner;
    inner.field = "TEAM";
    inner.keepTogether = true;
    inner.header.height = 6;
    inner.header.elements = {field("TEAM")};
    def.groups = {outer, inner};
    def.detail.height = 5;
    def.detail.elements = {field("NAME")};
    return def;
}

struct Placed
{
    const char *text;
    int page;
    double top; // mm from the top of the paper
};

void expectPlaced(const ReportDocument &doc, std::initializer_list<Placed> expected)
{
    for (const Placed &e : expected) {
        const auto found = findText(doc, e.text);
        ASSERT_TRUE(found) << e.text;
        EXPECT_EQ(found->page, e.page) << e.text;
        EXPECT_NEAR(found->item.rect.top(), e.top, kTolerance) << e.text;
    }
}

void appendRows(MemoryRowSource &rows, const QString &place, const QString &team, int count)
{
    for (int r = 0; r < count; ++r)
        rows.append({{"PLACE", place}, {"TEAM", team}, {"NAME", QString("%1r%2").arg(team).arg(r)}});
}

TEST(Layout, KeepTogetherTakesTheOuterHeaderJustPlacedAlong)
{
    // P0 and its 49 rows end at 16.35 + 10 + 6 + 245 = 277.35 mm. P1's header
    // would still fit there, but T1 (6 + 20 mm) would not: the header goes
    // to the next page with it instead of staying alone at the foot.
    MemoryRowSource rows;
    appendRows(rows, "P0", "T0", 49);
    appendRows(rows, "P1", "T1", 4);
    const ReportDocument doc = layoutReport(nestedKeepTogether(), {&rows, {}});
    ASSERT_EQ(doc.pageCount(), 2);
    expectPlaced(
        doc,
        {{"T0r48", 0, 272.35}, {"P1", 1, 16.35}, {"T1", 1, 26.35}, {"T1r0", 1, 32.35}, {"T1r3", 1, 47.35}});
    EXPECT_FALSE(textsOnPage(doc, 0).contains("P1"));
    EXPECT_EQ(doc.outline.at(2).text, "P1");
    EXPECT_EQ(doc.outline.at(2).page, 1);
}

TEST(Layout, KeepTogetherMeasuresTheRoomOfThePageItMovesTo)
{
    // A 40 mm title leaves the first page 234.3 mm of body (56.35 to 290.65),
    // the others 274.3. G1 (10 + 250 mm) is too tall for the first page but
    // fits the second, so it moves whole; G2 (10 + 300 mm) fits no page and
    // is split where it starts, right under G1.
    ReportDefinition def = grouped(true);
    def.pageHeader.height = 10;
    def.title.height = 40;
    def.title.elements = {label("Title")};
    def.groups[0].footer = {};
    def.summary = {};
    MemoryRowSource rows;
    const QList<std::pair<QString, int>> groupSizes{{"G0", 2}, {"G1", 50}, {"G2", 60}};
    for (const auto &[name, count] : groupSizes)
        for (int r = 0; r < count; ++r)
            rows.append({{"GRP", name}, {"NAME", QString("%1r%2").arg(name).arg(r)}, {"VALUE", 1}});
    const ReportDocument doc = layoutReport(def, {&rows, {}});
    ASSERT_EQ(doc.pageCount(), 4);
    expectPlaced(doc,
                 {{"G0", 0, 56.35},
                  {"G0r1", 0, 71.35},
                  {"G1", 1, 16.35},
                  {"G1r49", 1, 271.35},
                  {"G2", 1, 276.35},
                  {"G2r0", 2, 16.35},
                  {"G2r53", 2, 281.35},
                  {"G2r54", 3, 16.35},
                  {"G2r59", 3, 41.35}});
}

TEST(Layout, PageOfPagesIsRightOnEveryPage)
{
    ReportDefinition def;
    def.detail.height = 100;
    def.detail.elements = {field("NAME")};
    def.pageFooter.height = 6;
    Element pages;
    pages.kind = ElementKind::SystemVariable;
    pages.variable = SystemVariable::PageOfPages;
    pages.rect = {150, 1, 40, 4};
    def.pageFooter.elements = {pages};
    auto rows = numberedRows(7); // two 100 mm rows per page: four pages
    const ReportDocument doc = layoutReport(def, {&rows, {}});
    ASSERT_EQ(doc.pageCount(), 4);
    for (int p = 0; p < doc.pageCount(); ++p) {
        const QStringList texts = textsOnPage(doc, p);
        EXPECT_TRUE(texts.contains(QString("Página %1 de 4").arg(p + 1))) << texts.join('|').toStdString();
    }
    // The footer sits at the foot of the paper.
    const auto found = findText(doc, "Página 1 de 4");
    EXPECT_NEAR(found->item.rect.top(), 297 - 6.35 - 6 + 1, kTolerance);
}

TEST(Layout, SummaryFollowsLastRowAndPageSummaryGoesToTheFootOfTheLastPage)
{
    ReportDefinition def;
    def.detail.height = 5;
    def.detail.elements = {field("NAME")};
    def.summary.height = 5;
    def.summary.elements = {label("after rows")};
    def.pageSummary.height = 7;
    def.pageSummary.elements = {sum("VALUE", SumScope::Report)};
    def.pageFooter.height = 6;
    def.pageFooter.elements = {sum("VALUE", SumScope::Page, {0, 0, 30, 4})};
    auto rows = numberedRows(60); // 0 + 1 + ... + 59 = 1770; 55 rows fit a page
    const ReportDocument doc = layoutReport(def, {&rows, {}});
    ASSERT_EQ(doc.pageCount(), 2);
    const auto summary = findText(doc, "after rows");
    EXPECT_EQ(summary->page, 1);
    EXPECT_NEAR(summary->item.rect.top(), 6.35 + 5 * 5, kTolerance);
    const auto total = findText(doc, "1.770,00");
    ASSERT_TRUE(total);
    EXPECT_EQ(total->page, 1);
    EXPECT_NEAR(total->item.rect.top(), 297 - 6.35 - 6 - 7, kTolerance);
    EXPECT_EQ(textsOnPage(doc, 0).filter("1.770,00").size(), 0);
    // Page totals: rows 0..54 on the first page, 55..59 on the second.
    EXPECT_TRUE(textsOnPage(doc, 0).contains("1.485,00"));
    EXPECT_TRUE(textsOnPage(doc, 1).contains("285,00"));
}

TEST(Layout, PageSummaryThatDoesNotFitStartsANewPage)
{
    ReportDefinition def;
    def.detail.height = 5;
    def.detail.elements = {field("NAME")};
    def.pageSummary.height = 20;
    def.pageSummary.elements = {label("total")};
    auto rows = numberedRows(55); // leaves 9.3 mm on the page
    const ReportDocument doc = layoutReport(def, {&rows, {}});
    ASSERT_EQ(doc.pageCount(), 2);
    EXPECT_EQ(findText(doc, "total")->page, 1);
}

TEST(Layout, ZebraFillFollowsRowIndexAndRestartsOnEveryRun)
{
    ReportDefinition def;
    def.detail.height = 5;
    Element stripe;
    stripe.kind = ElementKind::Shape;
    stripe.rect = {0, 0, 90, 4};
    stripe.alternateFills = {Qt::white, QColor(Qt::lightGray)};
    def.detail.elements = {stripe};
    auto rows = numberedRows(5);
    for (int run = 0; run < 2; ++run) {
        const ReportDocument doc = layoutReport(def, {&rows, {}});
        QList<QColor> fills;
        for (const DrawItem &item : doc.pages.at(0).items)
            fills.append(item.fillColor);
        EXPECT_EQ(fills, (QList<QColor>{Qt::white, Qt::lightGray, Qt::white, Qt::lightGray, Qt::white}));
    }
}

TEST(Layout, NamedSourceFillsFromItsFirstRowAndDetailPrintsOnceWithoutRows)
{
    ReportDefinition def;
    def.detail.height = 20;
    Element church = field("NOME_IGREJA");
    church.source = "church";
    def.detail.elements = {church, label("Recibo")};
    MemoryRowSource churchRows({{{"NOME_IGREJA", "Igreja da Paz"}}, {{"NOME_IGREJA", "second"}}});
    const ReportDocument doc = layoutReport(def, {nullptr, {{"church", &churchRows}}});
    ASSERT_EQ(doc.pageCount(), 1);
    EXPECT_EQ(textsOnPage(doc, 0), (QStringList{"Igreja da Paz", "Recibo"}));
}

} // namespace
