/*
 * Turns a ReportDefinition and its rows into a ReportDocument made of pages of draw items.
 * layoutReport builds a one-shot LayoutRun, whose run() first reads every needed field of the
 * report's rows into a RowTable. It then walks the rows, closing and opening groups where group
 * values change and placing the detail band for each row; at the end it places the last group
 * footers, the summary, the page summary and the last page footer. Placement shares one cursor
 * (m_y, m_column, m_bottom) across columns and pages, and a flowing band that does not fit moves
 * to the next column or to a new page. Sum totals grow as detail rows are placed and are reset by
 * scope when groups or pages start, while page numbers are left as variables for
 * ReportDocument::textOf.
 */
#include "ReportLayout.h"
#include "DisplayFormat.h"
#include "ReportProgress.h"

#include <QSet>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

namespace report {

// Page numbers are counted from 1 on paper, while pageIndex counts from 0. PageOfPages uses the
// finished page count, so it is right only after layout ends. Example: pageIndex 2 in a 5-page
// document gives page 3 of 5.
QString ReportDocument::textOf(const DrawItem &item, int pageIndex) const
{
    switch (item.pageVariable) {
    case DrawItem::PageVariable::None:
        return item.text;
    case DrawItem::PageVariable::PageNumber:
        return QString::number(pageIndex + 1);
    case DrawItem::PageVariable::PageOfPages:
        return QStringLiteral("Página %1 de %2").arg(pageIndex + 1).arg(pageCount());
    }
    return item.text;
}

namespace {

// Tolerance for comparisons in millimetres. A band that ends within a millionth of a millimetre
// past the bottom still fits, so rounding in sums of heights does not push it to the next column.
constexpr double kEpsilon = 1e-6;

// Every band, for walking all elements.
void forEachBand(const ReportDefinition &def, const std::function<void(const Band &)> &visit)
{
    for (const Band *band : {&def.title, &def.pageHeader, &def.columnHeader, &def.detail, &def.summary,
                             &def.pageSummary, &def.pageFooter})
        visit(*band);
    for (const Group &g : def.groups) {
        visit(g.header);
        visit(g.footer);
    }
}

// The report's own rows, read once into memory: group breaks need to look
// ahead (keep-together) and back (footers show the last row of the group).
class RowTable
{
public:
    // Stores the field list and a name-to-column index first, so value() can look columns up. It
    // then copies each row's values in field order and reports progress every 1000 rows with the
    // count so far. An empty source leaves the table empty, and run then places no detail band.
    void read(RowSource &source, const QStringList &fields)
    {
        m_fields = fields;
        for (int i = 0; i < fields.size(); ++i)
            m_index.insert(fields.at(i), i);
        // Said before the source opens: a dataset runs its statement there,
        // and sorting a big list is part of the time the user waits.
        reportProgress(ProgressObserver::Stage::Reading, 0);
        source.open();
        for (bool more = source.first(); more; more = source.next()) {
            QList<QVariant> row;
            row.reserve(fields.size());
            for (const QString &f : fields)
                row.append(source.value(f));
            m_rows.append(std::move(row));
            if (m_rows.size() % 1000 == 0)
                reportProgress(ProgressObserver::Stage::Reading, int(m_rows.size()));
        }
    }
    // Adds one row of null values, one per field, so every field reads as an invalid QVariant.
    void addEmptyRow() { m_rows.append(QList<QVariant>(m_fields.size())); }
    int size() const { return int(m_rows.size()); }
    // An unknown field, or a row before the first or after the last, gives an invalid QVariant
    // instead of failing.
    QVariant value(int row, const QString &field) const
    {
        const int column = m_index.value(field, -1);
        return row >= 0 && row < m_rows.size() && column >= 0 ? m_rows.at(row).at(column) : QVariant();
    }

private:
    QStringList m_fields;
    QHash<QString, int> m_index;
    QList<QList<QVariant>> m_rows;
};

// Lays out one report and is used for a single run(). It holds references to the definition and
// the data, so both must outlive it. It also keys sums by the addresses of the definition's
// elements, so the definition must not change during the run.
class LayoutRun
{
public:
    LayoutRun(const ReportDefinition &def, const ReportData &data, const QDateTime &printedAt)
        : m_def(def)
        , m_data(data)
    {
        m_doc.name = def.name;
        m_doc.page = def.page;
        m_doc.allowFileExport = def.allowFileExport;
        m_doc.exportName = def.exportName;
        m_doc.printedAt = printedAt;
    }

    // Row 0 always opens every group (break level 0); each later row breaks at the outermost group
    // whose value changed. Example with groups A and B and rows (1,x), (1,y), (2,y): row 1 breaks
    // at 1, placing B's footer and then B's header; row 2 breaks at 0, placing the footers of B
    // and then A, then the headers of A and then B. accumulate runs inside placeFlowing after any
    // page change, so a page sum reset by newPage already includes the row that starts the page.
    ReportDocument run()
    {
        readData();
        newPage();
        const int groupCount = int(m_def.groups.size());
        for (m_row = 0; m_row < m_rows.size(); ++m_row) {
            const int breakLevel = m_row == 0 ? 0 : firstBreak(m_row);
            if (breakLevel < groupCount) {
                if (m_row > 0)
                    closeGroups(breakLevel, m_row - 1);
                openGroups(breakLevel);
            }
            placeFlowing(m_def.detail, [this] { accumulate(); });
            ++m_detailIndex;
        }
        // The final footers and the summary read the last row. With no rows, m_row becomes -1 and
        // closeGroups is skipped.
        m_row = m_rows.size() - 1;
        if (m_rows.size() > 0)
            closeGroups(0, m_row);
        placeSummary();
        placePageSummary();
        finishPage();
        // Without groups, the outline gets one entry per page, so it still lists every page.
        if (m_def.groups.isEmpty())
            for (int p = 0; p < m_doc.pageCount(); ++p)
                m_doc.outline.append({QStringLiteral("Página %1").arg(p + 1), p, 0});
        return std::move(m_doc);
    }

private:
    // ---- data ------------------------------------------------------------
    void readData()
    {
        // Collects, without duplicates, the fields the report's own rows must provide: group
        // fields, the field of Field, Sum, Chart and field-sourced Image elements, and the chart's
        // value field. Elements with a named source are skipped here because they read their own
        // source. Each Sum element with no named source gets a zero total, keyed by its address.
        QStringList fields;
        const auto want = [&fields](const QString &f) {
            if (!f.isEmpty() && !fields.contains(f))
                fields.append(f);
        };
        for (const Group &g : m_def.groups)
            want(g.field);
        QSet<QString> namedSources;
        forEachBand(m_def, [&](const Band &band) {
            for (const Element &e : band.elements) {
                if (!e.source.isEmpty()) {
                    namedSources.insert(e.source);
                    continue;
                }
                if (e.kind == ElementKind::Field || e.kind == ElementKind::Sum || e.kind == ElementKind::Chart
                    || (e.kind == ElementKind::Image && e.imageSource == ImageSource::Field))
                    want(e.field);
                if (e.kind == ElementKind::Chart)
                    want(e.valueField);
                if (e.kind == ElementKind::Sum)
                    m_sums.insert(&e, Decimal{});
            }
        });
        if (m_data.rows)
            m_rows.read(*m_data.rows, fields);
        else
            m_rows.addEmptyRow(); // a report without rows of its own prints its detail once
        // Each named source contributes only its first row. For every element that uses the
        // source, its field and valueField are read once into a map. A name missing from
        // m_data.named, or a source with no rows, gives an empty map, so those fields read as
        // invalid QVariants.
        for (const QString &name : namedSources) {
            QVariantMap firstRow;
            if (RowSource *source = m_data.named.value(name)) {
                source->open();
                if (source->first())
                    forEachBand(m_def, [&](const Band &band) {
                        for (const Element &e : band.elements)
                            if (e.source == name)
                                for (const QString &f : {e.field, e.valueField})
                                    if (!f.isEmpty())
                                        firstRow.insert(f, source->value(f));
                    });
            }
            m_named.insert(name, firstRow);
        }
    }

    // Named-source elements always read their stored first row. All other elements read the row
    // m_row, which closeGroups moves back while footers are placed.
    QVariant valueOf(const Element &e, const QString &field) const
    {
        if (!e.source.isEmpty())
            return m_named.value(e.source).value(field);
        return m_rows.value(m_row, field);
    }

    // The outermost group whose value changes at this row; the group count
    // when none does.
    int firstBreak(int row) const
    {
        for (int g = 0; g < m_def.groups.size(); ++g) {
            const QString &f = m_def.groups.at(g).field;
            if (m_rows.value(row, f) != m_rows.value(row - 1, f))
                return g;
        }
        return int(m_def.groups.size());
    }

    // ---- sums --------------------------------------------------------------
    void accumulate()
    {
        // Adds the current row's value of each Sum element's field to its total. A value for which
        // Decimal::fromVariant returns nothing is skipped.
        for (auto it = m_sums.begin(); it != m_sums.end(); ++it)
            if (const auto v = Decimal::fromVariant(m_rows.value(m_row, it.key()->field)))
                it.value() = it.value() + *v;
    }

    // Zeroes the totals of one scope. For group scope, only the sums of group fromGroup and deeper
    // are reset, since the outer groups go on. Example: a break at level 1 resets the sums of
    // groups 1 and 2 but keeps group 0's. Report-scope sums are never reset here.
    void resetSums(SumScope scope, int fromGroup = 0)
    {
        for (auto it = m_sums.begin(); it != m_sums.end(); ++it)
            if (it.key()->scope == scope && (scope != SumScope::Group || it.key()->group >= fromGroup))
                it.value() = Decimal{};
    }

    // ---- groups ------------------------------------------------------------
    // Footers show the last row of the group that ends.
    void closeGroups(int level, int lastRow)
    {
        // Footers are placed innermost first while m_row is set to the group's last row, so their
        // fields and images show that row; m_row is then restored.
        const int current = std::exchange(m_row, lastRow);
        for (int g = int(m_def.groups.size()) - 1; g >= level; --g)
            placeFlowing(m_def.groups.at(g).footer);
        m_row = current;
    }

    // Group sums are reset before any header is placed, so a sum in a header starts from zero. The
    // keep-together check comes before the headers so that they move with their group. Each opened
    // group adds an outline entry with its value in the default format, pointing at the page where
    // its header landed.
    void openGroups(int level)
    {
        resetSums(SumScope::Group, level);
        if (keptGroupMovesOn(level))
            nextColumn();
        for (int g = level; g < m_def.groups.size(); ++g) {
            const Group &group = m_def.groups.at(g);
            placeFlowing(group.header);
            m_doc.outline.append(
                {formatValue(m_rows.value(m_row, group.field), {}), m_doc.pageCount() - 1, g});
        }
    }

    // Whether a kept-together group among those opening from `level` must
    // start in the next column. The decision is taken before any of their
    // headers is placed, so that the headers of the outer groups move along
    // with an inner one instead of staying alone at the foot. A group taller
    // than the column it would move to is split where it is: moving it would
    // gain nothing.
    bool keptGroupMovesOn(int level) const
    {
        double headersAbove = 0;
        for (int g = level; g < m_def.groups.size(); ++g) {
            if (m_def.groups.at(g).keepTogether) {
                // needed counts the headers of the outer groups opening together with this one,
                // plus the whole group. The group moves only if it fits in the next column but not
                // in the room left here. Example: m_y 250, bottom 280, needed 40, next column
                // capacity 260: 40 ≤ 260 and 290 > 280, so it moves.
                const double needed = headersAbove + groupHeight(g, m_row);
                if (needed <= nextColumnCapacity() + kEpsilon && m_y + needed > m_bottom + kEpsilon)
                    return true;
            }
            headersAbove += m_def.groups.at(g).header.height;
        }
        return false;
    }

    // Height of group g starting at row `from`, with its inner groups.
    double groupHeight(int g, int from) const
    {
        // Adds the headers of g and its inner groups, one detail band per row until a break at
        // level g or further out, a footer and header for each inner group that restarts on the
        // way, and then the closing footers. Example: groups A and B, g = 0, and A's rows split
        // into B runs of 2 and 1: headers A and B, three details, B's footer and header once, then
        // footers B and A.
        const auto &groups = m_def.groups;
        double h = 0;
        for (int k = g; k < groups.size(); ++k)
            h += groups.at(k).header.height;
        int row = from;
        for (; row < m_rows.size(); ++row) {
            if (row > from) {
                const int level = firstBreak(row);
                if (level <= g)
                    break;
                for (int k = level; k < groups.size(); ++k)
                    h += groups.at(k).footer.height + groups.at(k).header.height;
            }
            h += m_def.detail.height;
        }
        for (int k = g; k < groups.size(); ++k)
            h += groups.at(k).footer.height;
        return h;
    }

    // ---- pages and columns -------------------------------------------------
    double columnLeft() const
    {
        // Example: margin 6.35, column width 62.43 and spacing 5 put column 1 at 6.35 + 67.43 =
        // 73.78.
        const PageSetup &p = m_def.page;
        return p.marginLeft + m_column * (p.effectiveColumnWidth() + p.columnSpacing);
    }

    // Room for bands in the column nextColumn() goes to. Columns on one page
    // share their top; a new page has no title, so it may hold more than
    // the first.
    double nextColumnCapacity() const
    {
        const PageSetup &p = m_def.page;
        // From the last column, the next one is on a new page, so its top is the top margin plus
        // the page header rather than m_columnTop.
        const double top = m_column + 1 < p.columns ? m_columnTop : p.marginTop + m_def.pageHeader.height;
        return m_bottom - top - m_def.columnHeader.height;
    }

    void newPage()
    {
        // Order matters: the previous page gets its footer and progress is reported before the new
        // page is appended, because place writes to the last page. Page sums are reset before
        // accumulate runs for the row that caused the break. m_columnTop is taken after the title,
        // so every column on the first page starts below it.
        if (!m_doc.pages.isEmpty()) {
            finishPage();
            reportProgress(ProgressObserver::Stage::Layout, m_doc.pageCount());
        }
        resetSums(SumScope::Page);
        m_doc.pages.append(ReportPage{});
        const PageSetup &p = m_def.page;
        m_y = p.marginTop;
        m_bottom = p.pageHeight() - p.marginBottom - m_def.pageFooter.height;
        place(m_def.pageHeader, p.marginLeft);
        if (m_doc.pageCount() == 1)
            place(m_def.title, p.marginLeft);
        m_columnTop = m_y;
        m_pageBottomUsed = m_y;
        m_column = 0;
        place(m_def.columnHeader, columnLeft());
    }

    void nextColumn()
    {
        // From the last column a new page starts. Otherwise the cursor goes back to the shared
        // column top and the column header repeats.
        if (m_column + 1 >= m_def.page.columns) {
            newPage();
            return;
        }
        ++m_column;
        m_y = m_columnTop;
        place(m_def.columnHeader, columnLeft());
    }

    void finishPage()
    {
        const PageSetup &p = m_def.page;
        // The footer sits at a fixed height above the bottom margin, however far the page filled.
        // m_y is moved there, so it no longer marks the bands' end.
        m_y = p.pageHeight() - p.marginBottom - m_def.pageFooter.height;
        place(m_def.pageFooter, p.marginLeft);
    }

    // A band that flows down the columns; moves to the next column or page
    // when it does not fit. `beforePlacing` runs once the position is final.
    void placeFlowing(const Band &band, const std::function<void()> &beforePlacing = {})
    {
        // A band moves on only when it overflows and the column already holds more than its
        // header. A band taller than an empty column is placed anyway and runs past the bottom,
        // instead of moving on column after column.
        if (m_y + band.height > m_bottom + kEpsilon
            && m_y > m_columnTop + m_def.columnHeader.height + kEpsilon)
            nextColumn();
        if (beforePlacing)
            beforePlacing();
        place(band, columnLeft());
        // Keeps the lowest point any column on this page has reached, which placeSummary starts
        // from.
        m_pageBottomUsed = std::max(m_pageBottomUsed, m_y);
    }

    void placeSummary()
    {
        if (m_def.summary.isEmpty())
            return;
        // The summary spans the page from the left margin, so it starts below the deepest column,
        // not the current one. If it does not fit, it goes to a new page.
        m_y = std::max(m_y, m_pageBottomUsed);
        if (m_y + m_def.summary.height > m_bottom + kEpsilon)
            newPage();
        place(m_def.summary, m_def.page.marginLeft);
        m_pageBottomUsed = m_y;
    }

    void placePageSummary()
    {
        if (m_def.pageSummary.isEmpty())
            return;
        // Placed just above the page-footer area of the last page. A new page is added only when
        // it would overlap bands already placed.
        if (std::max(m_y, m_pageBottomUsed) + m_def.pageSummary.height > m_bottom + kEpsilon)
            newPage();
        m_y = m_bottom - m_def.pageSummary.height;
        place(m_def.pageSummary, m_def.page.marginLeft);
    }

    // ---- elements ----------------------------------------------------------
    void place(const Band &band, double left)
    {
        // Element rects are relative to the band's top-left corner and are moved to the cursor.
        // The cursor then advances by the band height, whatever the elements' extent.
        if (band.height <= 0 && band.elements.isEmpty())
            return;
        QList<DrawItem> &items = m_doc.pages.last().items;
        for (const Element &e : band.elements) {
            const QRectF rect = e.rect.translated(left, m_y);
            emitElement(e, rect, items);
        }
        m_y += band.height;
    }

    static DrawItem itemOf(DrawItem::Kind kind, const Element &e, const QRectF &rect,
                           const QString &text = {})
    {
        DrawItem item;
        // Copies the whole Appearance part of the element, so font, colours, alignment and pen
        // pass to the item unchanged.
        static_cast<Appearance &>(item) = e;
        item.kind = kind;
        item.rect = rect;
        item.text = text;
        return item;
    }

    static DrawItem textItem(const Element &e, const QRectF &rect, const QString &text)
    {
        return itemOf(DrawItem::Kind::Text, e, rect, text);
    }

    void emitElement(const Element &e, const QRectF &rect, QList<DrawItem> &items)
    {
        // A Field that formats to empty adds no item. A Sum is skipped only when blankWhenZero is
        // set and the total is zero. A rect at least as wide as it is tall gives a horizontal line
        // of height 0 along the top edge; any other rect gives a vertical line along the left
        // edge. Shape fills cycle by detail index: with two fills, rows 0, 2 and 4 get the first.
        switch (e.kind) {
        case ElementKind::Label:
            items.append(textItem(e, rect, e.text));
            break;
        case ElementKind::Field: {
            const QString text = formatValue(valueOf(e, e.field), e.format, e.blankWhenZero);
            if (!text.isEmpty())
                items.append(textItem(e, rect, text));
            break;
        }
        case ElementKind::Sum: {
            const Decimal sum = m_sums.value(&e);
            if (!(e.blankWhenZero && sum.isZero()))
                items.append(textItem(e, rect, formatNumber(sum, e.format)));
            break;
        }
        case ElementKind::SystemVariable:
            items.append(systemVariable(e, rect));
            break;
        case ElementKind::RichText:
            items.append(itemOf(DrawItem::Kind::RichText, e, rect, e.text));
            break;
        case ElementKind::Image:
            if (auto item = imageItem(e, rect))
                items.append(*item);
            break;
        case ElementKind::Line:
            items.append(itemOf(DrawItem::Kind::Line, e,
                                rect.width() >= rect.height()
                                    ? QRectF(rect.topLeft(), QSizeF(rect.width(), 0))
                                    : QRectF(rect.topLeft(), QSizeF(0, rect.height()))));
            break;
        case ElementKind::Shape: {
            DrawItem item = itemOf(DrawItem::Kind::Rect, e, rect);
            item.fillColor = e.alternateFills.isEmpty()
                ? e.fillColor
                : e.alternateFills.at(m_detailIndex % e.alternateFills.size());
            items.append(item);
            break;
        }
        case ElementKind::Chart:
            emitChart(e, rect, items);
            break;
        }
    }

    DrawItem systemVariable(const Element &e, const QRectF &rect) const
    {
        // Date texts are fixed now from the print time, and an element's format replaces the
        // default one. Page-number items keep an empty text and carry pageVariable for textOf.
        DrawItem item = textItem(e, rect, {});
        const QDateTime &at = m_doc.printedAt;
        switch (e.variable) {
        case SystemVariable::PrintDateTime:
            item.text = formatDateTime(at, e.format.isEmpty() ? kDateTimeFormat : e.format);
            break;
        case SystemVariable::PrintDate:
            item.text = formatDateTime(at, e.format.isEmpty() ? kShortDateFormat : e.format);
            break;
        case SystemVariable::PageNumber:
            item.pageVariable = DrawItem::PageVariable::PageNumber;
            break;
        case SystemVariable::PageOfPages:
            item.pageVariable = DrawItem::PageVariable::PageOfPages;
            break;
        }
        return item;
    }

    std::optional<DrawItem> imageItem(const Element &e, const QRectF &rect) const
    {
        // Returns nothing when there is no picture to show: a null embedded image, an empty file
        // path, or an empty field value.
        DrawItem item = itemOf(DrawItem::Kind::Image, e, rect);
        item.fit = e.fit;
        switch (e.imageSource) {
        case ImageSource::Embedded:
            if (e.image.isNull())
                return std::nullopt;
            item.image = e.image;
            break;
        case ImageSource::File:
            if (e.text.isEmpty())
                return std::nullopt;
            item.text = e.text;
            break;
        case ImageSource::Field: {
            // The stored name is appended to the prefix as it is: photo
            // folders are kept with their trailing separator.
            const QString name = valueOf(e, e.field).toString();
            if (name.isEmpty())
                return std::nullopt;
            item.text = e.text + name;
            break;
        }
        }
        return item;
    }

    // A bar per category, in the order categories first appear, over all rows.
    void emitChart(const Element &e, const QRectF &rect, QList<DrawItem> &items) const
    {
        // Reads every row in the table, whatever band the chart sits on. Rows whose value
        // Decimal::fromVariant cannot read are skipped and add no category.
        QStringList categories;
        QHash<QString, Decimal> totals;
        for (int r = 0; r < m_rows.size(); ++r) {
            const QString category = formatValue(m_rows.value(r, e.field), {});
            const auto v = Decimal::fromVariant(m_rows.value(r, e.valueField));
            if (!v)
                continue;
            if (!totals.contains(category))
                categories.append(category);
            totals[category] = totals.value(category) + *v;
        }
        if (categories.isEmpty())
            return;
        double largest = 0;
        for (const Decimal &d : totals)
            largest = std::max(largest, d.toDouble());
        // Inside rect, a strip on top holds the value labels, the plot sits in the middle and a
        // strip at the bottom holds the categories; each strip is at most 6 mm and a quarter of
        // the height. Example: an 80 x 40 rect with 4 categories gives strips of 6, a plot of 28
        // and slots 20 wide, with 14-wide bars starting 3 into each slot.
        const double labelHeight = std::min(6.0, rect.height() / 4);
        const double plotTop = rect.top() + labelHeight;
        const double plotHeight = rect.height() - 2 * labelHeight;
        const double slot = rect.width() / categories.size();
        for (int i = 0; i < categories.size(); ++i) {
            const Decimal total = totals.value(categories.at(i));
            // Bars scale to the largest total, and negative totals draw at height 0. Example:
            // largest 200, total 50, plot 28 gives h = 7.
            const double h = largest > 0 ? plotHeight * std::max(0.0, total.toDouble()) / largest : 0;
            const double x = rect.left() + i * slot;
            DrawItem bar = itemOf(DrawItem::Kind::Rect, e,
                                  QRectF(x + slot * 0.15, plotTop + plotHeight - h, slot * 0.7, h));
            // A fully transparent fill, which is the element default, falls back to dark blue so
            // the bars show.
            bar.fillColor = e.fillColor.alpha() ? e.fillColor : QColor(Qt::darkBlue);
            items.append(bar);
            DrawItem value = textItem(e, QRectF(x, plotTop + plotHeight - h - labelHeight, slot, labelHeight),
                                      formatNumber(total, e.format));
            value.hAlign = HAlign::Center;
            value.vAlign = VAlign::Bottom;
            items.append(value);
            DrawItem label =
                textItem(e, QRectF(x, plotTop + plotHeight, slot, labelHeight), categories.at(i));
            label.hAlign = HAlign::Center;
            items.append(label);
        }
    }

    const ReportDefinition &m_def;
    const ReportData &m_data;
    ReportDocument m_doc;
    RowTable m_rows;
    QHash<QString, QVariantMap> m_named;
    // Totals keyed by the address of each Sum element in m_def.
    QHash<const Element *, Decimal> m_sums;
    int m_row = 0;
    // Counts the detail bands placed so far; only Shape fills use it.
    int m_detailIndex = 0;
    int m_column = 0;
    // Cursor in millimetres from the top of the paper; m_bottom is the lowest point a flowing band
    // may reach, just above the page footer.
    double m_y = 0;
    // Top shared by every column of the current page, below the page header and, on page one, the
    // title.
    double m_columnTop = 0;
    double m_bottom = 0;
    double m_pageBottomUsed = 0;
};

} // namespace

// Each call uses a fresh LayoutRun, so no layout state carries over between reports.
ReportDocument layoutReport(const ReportDefinition &definition, const ReportData &data,
                            const QDateTime &printedAt)
{
    return LayoutRun(definition, data, printedAt).run();
}

} // namespace report
