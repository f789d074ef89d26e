/*
 * Builds report elements and in-memory rows for the report tests, and searches a laid-out
 * ReportDocument for text items page by page, in the order the items are stored.
 */
#pragma once
// Small report definitions and rows shared by the report tests.
#include "ReportDefinition.h"
#include "ReportDocument.h"
#include "RowSource.h"

#include <optional>

namespace fixtures {

// A label keeps the string as its text, and every other kind takes it as the field name.
inline report::Element textElement(report::ElementKind kind, const QString &textOrField, QRectF rect)
{
    report::Element e;
    e.kind = kind;
    e.rect = rect;
    (kind == report::ElementKind::Label ? e.text : e.field) = textOrField;
    return e;
}

inline report::Element field(const QString &name, QRectF rect = {0, 0, 60, 4})
{
    return textElement(report::ElementKind::Field, name, rect);
}

inline report::Element label(const QString &text, QRectF rect = {0, 0, 60, 4})
{
    return textElement(report::ElementKind::Label, text, rect);
}

inline report::Element sum(const QString &fieldName, report::SumScope scope, QRectF rect = {100, 0, 30, 4})
{
    report::Element e = textElement(report::ElementKind::Sum, fieldName, rect);
    e.scope = scope;
    // Sums get a two-decimal format with a minus sign for negatives.
    e.format = QStringLiteral("#,0.00;-#,0.00");
    return e;
}

// Each row has NAME, the prefix plus its index, and VALUE, the index itself: a count of 3 gives
// "row 0" with 0 up to "row 2" with 2.
inline report::MemoryRowSource numberedRows(int count, const QString &prefix = QStringLiteral("row "))
{
    report::MemoryRowSource rows;
    for (int i = 0; i < count; ++i)
        rows.append({{"NAME", prefix + QString::number(i)}, {"VALUE", i}});
    return rows;
}

struct Found
{
    int page;
    report::DrawItem item;
};

// The first text item showing exactly `text`.
inline std::optional<Found> findText(const report::ReportDocument &doc, const QString &text)
{
    // Only Text items are compared, using the text that textOf gives for that page.
    for (int p = 0; p < doc.pageCount(); ++p)
        for (const report::DrawItem &item : doc.pages.at(p).items)
            if (item.kind == report::DrawItem::Kind::Text && doc.textOf(item, p) == text)
                return Found{p, item};
    return std::nullopt;
}

inline QStringList textsOnPage(const report::ReportDocument &doc, int page)
{
    QStringList texts;
    for (const report::DrawItem &item : doc.pages.at(page).items)
        if (item.kind == report::DrawItem::Kind::Text)
            texts.append(doc.textOf(item, page));
    return texts;
}

} // namespace fixtures
