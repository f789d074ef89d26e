#pragma once
// The screen preview of a report: page view with zoom, outline and
// thumbnails, text search, printing and PDF export. Pages are drawn when
// shown, so memory does not grow with the number of pages viewed.
#include "PageRenderer.h"
#include "ReportDocument.h"

#include <QDialog>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QScrollArea;
class QTreeWidget;
class QAction;

namespace report {

class PageView;
class ThumbnailModel;

class ReportPreview : public QDialog
{
    Q_OBJECT
public:
    static inline const QString kSearchPrompt = QStringLiteral("<Texto a localizar>");

    explicit ReportPreview(ReportDocument document, QWidget *parent = nullptr);
    ~ReportPreview() override;

    const ReportDocument &document() const { return m_document; }
    int currentPage() const { return m_page; }
    void setCurrentPage(int page);
    void setZoom(double factor); // 1.0: real size on screen

    // Looks for the text from just after the last match onwards, across
    // pages, wrapping round; shows and marks what it finds.
    bool findNext(const QString &text);
    QRectF highlight() const { return m_highlight; }

    // Writes the PDF to `path` (no dialog), with progress and Cancelar when
    // it takes long. Returns false after telling the user, or when cancelled
    // (what was at `path` before stays): the answer is for a caller that goes
    // on only after a PDF was written, the window itself needs nothing more.
    bool exportTo(const QString &path);
    // The documents folder (or home) and the report's export file name.
    QString proposedExportPath() const;

public slots:
    void print();
    void exportPdf();

private:
    void buildUi();
    void showPage();
    void zoomChosen(int index);

    ReportDocument m_document;
    PageRenderer m_renderer;
    int m_page = 0;
    double m_zoom = 1.0;
    int m_matchPage = -1;
    int m_matchItem = -1;
    QRectF m_highlight;

    PageView *m_view = nullptr;
    QScrollArea *m_scroll = nullptr;
    QTreeWidget *m_outline = nullptr;
    QListView *m_thumbnails = nullptr;
    ThumbnailModel *m_thumbnailModel = nullptr;
    QLineEdit *m_search = nullptr;
    QComboBox *m_zoomBox = nullptr;
    QLabel *m_pageLabel = nullptr;
    QLabel *m_status = nullptr;
};

// The file name "Exportar PDF" proposes: the report's export name, or else
// its name, made safe for a file name, with ".pdf".
QString exportFileName(const ReportDocument &document);

// Shows a laid-out report's preview modally.
void previewReport(const ReportDocument &document, QWidget *parent);

// Runs `build` (which reads rows and lays pages out) with its progress shown
// after a second, under `title`, and a Cancelar that stops it: nothing then.
// Other errors of `build` pass through.
std::optional<ReportDocument> buildReport(const std::function<ReportDocument()> &build, const QString &title,
                                          QWidget *parent);
// buildReport, then the preview of what it built.
void previewReport(const std::function<ReportDocument()> &build, const QString &title, QWidget *parent);

} // namespace report
