/*
 * Shows a laid-out ReportDocument in a modal dialog with a page view, an outline tree, thumbnails
 * drawn on demand, zoom choices, text search, printing and PDF export. Every page change from the
 * toolbar, outline, thumbnails or search goes through setCurrentPage, which clamps the page and
 * calls showPage to refresh the view, the page label and the thumbnail selection. The dialog's
 * PageRenderer draws the main page, and the thumbnail model keeps a second renderer over the same
 * document. Free functions at the end build a document under a progress window, turn cancellation
 * into no preview, and open the dialog maximized.
 */
#include "ReportPreview.h"
#include "ProgressWindow.h"
#include "ReportError.h"
#include "ReportPrinting.h"

#include <QAbstractListModel>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTextDocumentFragment>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace report {
namespace {

double screenPxPerMm(const QWidget *widget)
{
    // Logical DPI divided by millimetres per inch; at 96 DPI this gives about 3.78 screen pixels
    // per millimetre of page.
    return widget->logicalDpiX() / 25.4;
}

// Plain text of one draw item for search: Text items go through the document's textOf with the
// page number, rich text is stripped of its HTML, and every other kind yields an empty string that
// never matches.
QString searchableText(const ReportDocument &document, const DrawItem &item, int page)
{
    if (item.kind == DrawItem::Kind::Text)
        return document.textOf(item, page);
    if (item.kind == DrawItem::Kind::RichText)
        return QTextDocumentFragment::fromHtml(item.text).toPlainText();
    return {};
}

} // namespace

// The current page at the current zoom; only this one picture is kept.
class PageView : public QWidget
{
public:
    PageView(PageRenderer &renderer, QWidget *parent)
        : QWidget(parent)
        , m_renderer(renderer)
    { }

    // Drops the old picture so the next paint renders afresh, and sizes the widget to the page in
    // pixels plus an 8 px frame on each side so the scroll area can scroll it.
    void show(int page, double pxPerMm, const QRectF &highlight)
    {
        m_page = page;
        m_pxPerMm = pxPerMm;
        m_highlight = highlight;
        m_picture = QImage();
        const PageSetup &p = m_renderer.document().page;
        setFixedSize(qRound(p.pageWidth() * pxPerMm) + 2 * kBorder,
                     qRound(p.pageHeight() * pxPerMm) + 2 * kBorder);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Renders lazily on the first paint after show, so repaints from scrolling reuse the image
        // instead of drawing the page again.
        if (m_picture.isNull()) {
            const PageSetup &p = m_renderer.document().page;
            m_picture = QImage(qRound(p.pageWidth() * m_pxPerMm), qRound(p.pageHeight() * m_pxPerMm),
                               QImage::Format_RGB32);
            m_picture.fill(Qt::white);
            QPainter painter(&m_picture);
            m_renderer.paint(painter, m_page, m_pxPerMm, m_highlight);
        }
        QPainter painter(this);
        painter.fillRect(rect(), palette().dark());
        // A black rectangle offset 3 px right and down, drawn under the page image, shows as a
        // drop shadow.
        painter.fillRect(QRect(kBorder + 3, kBorder + 3, m_picture.width(), m_picture.height()), Qt::black);
        painter.drawImage(kBorder, kBorder, m_picture);
    }

private:
    static constexpr int kBorder = 8;
    PageRenderer &m_renderer;
    int m_page = 0;
    double m_pxPerMm = 1.0;
    QRectF m_highlight;
    QImage m_picture;
};

// Thumbnails drawn only when the list shows them, a bounded number kept.
class ThumbnailModel : public QAbstractListModel
{
public:
    ThumbnailModel(const ReportDocument &document, QObject *parent)
        : QAbstractListModel(parent)
        , m_document(document)
        , m_renderer(document)
    { }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : m_document.pageCount();
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid())
            return {};
        if (role == Qt::DisplayRole)
            return QString::number(index.row() + 1);
        if (role != Qt::DecorationRole)
            return {};
        if (const QPixmap *cached = m_cache.object(index.row()))
            return *cached;
        // Scales the page so its width is kWidth pixels; a 210 mm wide page gives about 0.52 px
        // per mm.
        const double pxPerMm = kWidth / m_document.page.pageWidth();
        auto *pixmap = new QPixmap(QPixmap::fromImage(m_renderer.render(index.row(), pxPerMm)));
        // The copy is taken before insert because QCache owns the pointer from then on and may
        // delete it at once when over its limit.
        const QPixmap copy = *pixmap;
        m_cache.insert(index.row(), pixmap);
        return copy;
    }

    static constexpr int kWidth = 110;

private:
    const ReportDocument &m_document;
    // Mutable because rendering and caching happen inside the const data() call.
    mutable PageRenderer m_renderer;
    // With the default cost of one per entry, at most 60 thumbnails are held; older ones are
    // evicted and drawn again when scrolled back into view.
    mutable QCache<int, QPixmap> m_cache{60};
};

ReportPreview::ReportPreview(ReportDocument document, QWidget *parent)
    : QDialog(parent)
    , m_document(std::move(document))
    , m_renderer(m_document)
{
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(m_document.name.isEmpty() ? QStringLiteral("Visualização do Relatório") : m_document.name);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    buildUi();
    resize(1000, 760);
    // Runs after buildUi because showPage writes to the widgets it creates.
    setCurrentPage(0);
}

ReportPreview::~ReportPreview() = default;

void ReportPreview::buildUi()
{
    auto *toolbar = new QToolBar(this);
    toolbar->addAction(QStringLiteral("Imprimir"), this, &ReportPreview::print)->setObjectName("actImprimir");
    if (m_document.allowFileExport)
        toolbar->addAction(QStringLiteral("Exportar PDF"), this, &ReportPreview::exportPdf)
            ->setObjectName("actExportarPdf");
    toolbar->addSeparator();
    toolbar->addAction(QStringLiteral("|<"), this, [this] { setCurrentPage(0); })
        ->setToolTip("Primeira página");
    toolbar->addAction(QStringLiteral("<"), this, [this] { setCurrentPage(m_page - 1); })
        ->setToolTip("Página anterior");
    m_pageLabel = new QLabel(toolbar);
    toolbar->addWidget(m_pageLabel);
    toolbar->addAction(QStringLiteral(">"), this, [this] { setCurrentPage(m_page + 1); })
        ->setToolTip("Próxima página");
    toolbar->addAction(QStringLiteral(">|"), this, [this] { setCurrentPage(m_document.pageCount() - 1); })
        ->setToolTip("Última página");
    toolbar->addSeparator();
    m_zoomBox = new QComboBox(toolbar);
    m_zoomBox->setObjectName("cbZoom");
    m_zoomBox->addItem(QStringLiteral("Página inteira"), 0.0);
    m_zoomBox->addItem(QStringLiteral("Largura da página"), -1.0);
    for (int percent : {50, 75, 100, 150, 200})
        m_zoomBox->addItem(QStringLiteral("%1%").arg(percent), percent / 100.0);
    // Index 4 is the 100% entry, after the two fit choices and the 50% and 75% entries.
    m_zoomBox->setCurrentIndex(4);
    connect(m_zoomBox, &QComboBox::activated, this, &ReportPreview::zoomChosen);
    toolbar->addWidget(m_zoomBox);
    toolbar->addSeparator();
    // The prompt is the field's starting text; findNext treats that text as no search.
    m_search = new QLineEdit(kSearchPrompt, toolbar);
    m_search->setObjectName("edtLocalizar");
    m_search->setMaximumWidth(220);
    toolbar->addWidget(m_search);
    auto *find =
        toolbar->addAction(QStringLiteral("Localizar"), this, [this] { findNext(m_search->text()); });
    find->setObjectName("actLocalizar");
    connect(m_search, &QLineEdit::returnPressed, find, &QAction::trigger);

    m_outline = new QTreeWidget(this);
    m_outline->setObjectName("tvIndice");
    m_outline->setHeaderHidden(true);
    // Holds the latest item at each level, so the entries before level n are the possible parents
    // of a level-n entry.
    QList<QTreeWidgetItem *> parents;
    for (const OutlineEntry &entry : m_document.outline) {
        auto *item = new QTreeWidgetItem({entry.text.isEmpty() ? QStringLiteral("(vazio)") : entry.text});
        item->setData(0, Qt::UserRole, entry.page);
        // Trimming to the entry's level leaves only its ancestors. For levels 0, 1, 1: the second
        // level-1 entry trims the list to the level-0 item and becomes its child. A level that
        // jumps more than one deeper pads the list with a null slot, so that entry becomes
        // top-level.
        parents.resize(entry.level);
        if (entry.level > 0 && !parents.isEmpty() && parents.last())
            parents.last()->addChild(item);
        else
            m_outline->addTopLevelItem(item);
        parents.append(item);
    }
    connect(m_outline, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *item) { setCurrentPage(item->data(0, Qt::UserRole).toInt()); });

    m_thumbnailModel = new ThumbnailModel(m_document, this);
    m_thumbnails = new QListView(this);
    m_thumbnails->setObjectName("lvMiniaturas");
    m_thumbnails->setViewMode(QListView::IconMode);
    m_thumbnails->setFlow(QListView::TopToBottom);
    m_thumbnails->setWrapping(false);
    m_thumbnails->setUniformItemSizes(true);
    // The icon height follows the page's aspect ratio so every thumbnail has one size, which
    // setUniformItemSizes relies on.
    m_thumbnails->setIconSize(
        QSize(ThumbnailModel::kWidth,
              qRound(ThumbnailModel::kWidth * m_document.page.pageHeight() / m_document.page.pageWidth())));
    m_thumbnails->setModel(m_thumbnailModel);
    connect(m_thumbnails, &QListView::clicked, this,
            [this](const QModelIndex &i) { setCurrentPage(i.row()); });

    auto *side = new QTabWidget(this);
    side->addTab(m_outline, QStringLiteral("Índice"));
    side->addTab(m_thumbnails, QStringLiteral("Miniaturas"));

    m_view = new PageView(m_renderer, this);
    m_scroll = new QScrollArea(this);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_scroll->setWidget(m_view);

    auto *splitter = new QSplitter(this);
    splitter->addWidget(side);
    splitter->addWidget(m_scroll);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({180, 800});

    m_status = new QLabel(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(toolbar);
    layout->addWidget(splitter, 1);
    layout->addWidget(m_status);
}

void ReportPreview::setCurrentPage(int page)
{
    // The max with 0 keeps the range valid for a document with no pages, where the page becomes 0.
    m_page = std::clamp(page, 0, std::max(m_document.pageCount() - 1, 0));
    // The search highlight is kept only while the page holding the match stays shown; leaving that
    // page clears it for good, because only findNext sets it again.
    if (m_matchPage != m_page)
        m_highlight = QRectF();
    showPage();
}

void ReportPreview::setZoom(double factor)
{
    m_zoom = factor;
    showPage();
}

void ReportPreview::zoomChosen(int index)
{
    const double choice = m_zoomBox->itemData(index).toDouble();
    // Leaves room for the page view's 8 px frame on each side and its shadow so a fitted page does
    // not bring up scroll bars.
    const QSize room = m_scroll->viewport()->size() - QSize(24, 24);
    const PageSetup &p = m_document.page;
    const double mm = screenPxPerMm(this);
    // Whole page takes the smaller of the width and height ratios. With a 776×676 viewport room, a
    // 210×297 mm page and 3.78 px/mm, the ratios are about 0.98 and 0.60, so the zoom is 0.60.
    if (choice == 0.0)
        setZoom(std::min(room.width() / (p.pageWidth() * mm), room.height() / (p.pageHeight() * mm)));
    else if (choice < 0)
        setZoom(room.width() / (p.pageWidth() * mm));
    else
        setZoom(choice);
}

void ReportPreview::showPage()
{
    m_view->show(m_page, m_zoom * screenPxPerMm(this), m_highlight);
    m_pageLabel->setText(QStringLiteral(" Página %1 de %2 ").arg(m_page + 1).arg(m_document.pageCount()));
    m_thumbnails->setCurrentIndex(m_thumbnailModel->index(m_page));
}

bool ReportPreview::findNext(const QString &text)
{
    const QString needle = text.trimmed();
    if (needle.isEmpty() || needle == kSearchPrompt)
        return false;
    const int pages = m_document.pageCount();
    // Start after the last match when it is on the page shown, else at the
    // top of the page shown; go round once.
    int page = m_page;
    // m_matchPage == m_page only while the last match's page is shown.
    int item = m_matchPage == m_page ? m_matchItem + 1 : 0;
    // Runs pages + 1 passes so that after going round, the starting page is scanned again from its
    // first item, reaching matches above the start. With 3 pages starting on page 1, the order is
    // 1, 2, 0, 1.
    for (int visited = 0; visited <= pages; ++visited) {
        const QList<DrawItem> &items = m_document.pages.at(page).items;
        for (; item < items.size(); ++item) {
            // Matches a case-insensitive substring within a single draw item; text split across
            // items is not found.
            if (searchableText(m_document, items.at(item), page).contains(needle, Qt::CaseInsensitive)) {
                m_matchPage = page;
                m_matchItem = item;
                m_highlight = items.at(item).rect;
                m_status->clear();
                // The match page and highlight are set first so setCurrentPage keeps the highlight
                // instead of clearing it.
                setCurrentPage(page);
                const double pxPerMm = m_zoom * screenPxPerMm(this);
                // Scrolls to the item's centre converted to pixels at the current zoom, with 50 px
                // and 80 px margins.
                m_scroll->ensureVisible(int(m_highlight.center().x() * pxPerMm),
                                        int(m_highlight.center().y() * pxPerMm), 50, 80);
                return true;
            }
        }
        page = (page + 1) % pages;
        item = 0;
    }
    m_status->setText(QStringLiteral("Texto não encontrado: %1").arg(needle));
    return false;
}

QString exportFileName(const ReportDocument &document)
{
    QString name = document.exportName.isEmpty() ? document.name : document.exportName;
    // A report's name may hold characters no file name can, or that other
    // desktops refuse; they become "-".
    static const QString refused = QStringLiteral("/\\:*?\"<>|");
    // Control characters and the listed reserved characters become "-"; "Notas: A/B." ends up as
    // "Notas- A-B.pdf" after the trailing dot is removed.
    for (QChar &c : name)
        if (c.category() == QChar::Other_Control || refused.contains(c))
            c = QLatin1Char('-');
    name = name.trimmed();
    while (name.endsWith(QLatin1Char('.')))
        name.chop(1);
    // A name that trims to nothing, such as " ...", falls back to the default name.
    if (name.isEmpty())
        name = QStringLiteral("Relatório");
    return name + QStringLiteral(".pdf");
}

QString ReportPreview::proposedExportPath() const
{
    // The user's documents folder, or the home folder where there is none.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    return QDir(folder).filePath(exportFileName(m_document));
}

bool ReportPreview::exportTo(const QString &path)
{
    // The progress window and its observer scope belong to the try block, so both are destroyed
    // before either catch handler sets the status line or shows the box. Any other exception
    // passes to the caller.
    try {
        ProgressWindow progress(this, windowTitle());
        ProgressObserver::Scope watching(progress);
        report::exportPdf(m_document, path);
        m_status->setText(QStringLiteral("PDF salvo em %1").arg(QDir::toNativeSeparators(path)));
        return true;
    } catch (const ReportCancelled &) {
        m_status->setText(QStringLiteral("Exportação cancelada; nada foi gravado."));
        return false;
    } catch (const ReportError &error) {
        QMessageBox::critical(this, windowTitle(), error.message());
        return false;
    }
}

void ReportPreview::exportPdf()
{
    QString path =
        QFileDialog::getSaveFileName(this, QStringLiteral("Exportar para PDF"), proposedExportPath(),
                                     QStringLiteral("Documento PDF (*.pdf)"));
    if (path.isEmpty())
        return;
    // The check ignores case, so a name the user typed ending in ".PDF" is kept as it is.
    if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        path += QLatin1String(".pdf");
    // The outcome is on screen either way: the status line, or the box with
    // the reason.
    exportTo(path);
}

void ReportPreview::print()
{
    // printStatus turns the result of printReport into the text shown on the status line.
    m_status->setText(printStatus(printReport(m_document, this)));
}

void previewReport(const ReportDocument &document, QWidget *parent)
{
    // The dialog takes its own copy of the document, since the constructor takes it by value.
    ReportPreview preview(document, parent);
    preview.setWindowState(preview.windowState() | Qt::WindowMaximized);
    preview.exec();
}

std::optional<ReportDocument> buildReport(const std::function<ReportDocument()> &build, const QString &title,
                                          QWidget *parent)
{
    // The progress window outlives the try block, so it stays up while a cancellation is handled.
    ProgressWindow progress(parent, title);
    ProgressObserver::Scope watching(progress);
    try {
        // Only cancellation is caught; a ReportError or any other exception thrown by build passes
        // to the caller.
        return build();
    } catch (const ReportCancelled &) {
        return std::nullopt;
    }
}

void previewReport(const std::function<ReportDocument()> &build, const QString &title, QWidget *parent)
{
    // No preview opens when the build was cancelled.
    if (const std::optional<ReportDocument> document = buildReport(build, title, parent))
        previewReport(*document, parent);
}

} // namespace report
