#pragma once
// The laid-out report: pages of draw items in millimetres from the top-left
// corner of the paper. Painting and searching read it; nothing here knows
// about rows any more.
#include "ReportDefinition.h"

#include <QDateTime>
#include <QList>

namespace report {

struct DrawItem : Appearance
{
    enum class Kind { Text, RichText, Line, Rect, Image };
    // Page numbers are only known when the layout is finished; such items
    // carry the variable and get their text when drawn or searched.
    enum class PageVariable { None, PageNumber, PageOfPages };

    Kind kind = Kind::Text;
    QRectF rect;
    QString text; // text, HTML for rich text, file path for a picture read when drawn
    PageVariable pageVariable = PageVariable::None;
    QImage image; // embedded picture (shared, not copied)
    ImageFit fit = ImageFit::Stretch;
};

struct ReportPage
{
    QList<DrawItem> items;
};

struct OutlineEntry
{
    QString text;
    int page = 0; // 0-based
    int level = 0; // 0 for the outermost group
};

struct ReportDocument
{
    QString name;
    PageSetup page;
    bool allowFileExport = false;
    QString exportName;
    QDateTime printedAt;
    QList<ReportPage> pages;
    QList<OutlineEntry> outline;

    int pageCount() const { return int(pages.size()); }
    // The text a text item shows on the given page (page variables resolved).
    QString textOf(const DrawItem &item, int pageIndex) const;
};

} // namespace report
