/*
 * Gathers the layout editor into one widget: a menu bar and toolbar, a page view with two rulers
 * over a DesignerScene, the PropertyPanel and a status line. Every edit goes through m_document
 * and its undo stack, which the scene and panel both work on. The scene reports selection changes
 * to selectionChanged, which hands the panel one index or -1 and refreshes the status line. The
 * host supplies the caption, the field names, a default layout and the layout to edit; opening and
 * saving go through the document, with failures shown as warnings, and preview and print lay out
 * the current definition with m_preview when it is set, otherwise with layoutReport.
 */
#include "ReportDesigner.h"
#include "DesignerScene.h"
#include "ElementItem.h"
#include "PageRenderer.h"
#include "PropertyPanel.h"
#include "ReportError.h"
#include "ReportLayout.h"
#include "ReportPreview.h"
#include "ReportPrinting.h"
#include "Ruler.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsView>
#include <QGridLayout>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

namespace report {
namespace {

const QString kFilter = QStringLiteral("Layouts de relatório (*.rtm *.json);;Todos os arquivos (*)");
const QString kPictures = QStringLiteral("Imagens (*.png *.jpg *.jpeg *.bmp);;Todos os arquivos (*)");
// Each zoom step multiplies or divides by 1.25: 1.0 becomes 1.25, then 1.5625; setZoom clamps the
// result.
constexpr double kZoomStep = 1.25;

} // namespace

// The scene is made before buildUi, which hands it to the view and the grid action; setZoom comes
// after buildUi because it needs m_view.
ReportDesigner::ReportDesigner(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ReportDesigner"));
    m_scene = new DesignerScene(m_document, this);
    buildUi();
    connect(m_scene, &DesignerScene::selectionOrderChanged, this, &ReportDesigner::selectionChanged);
    // Refreshes the status line when the stack reaches or leaves its clean state, so the asterisk
    // follows saving and undoing back to the saved state.
    connect(m_document.undoStack(), &QUndoStack::cleanChanged, this, &ReportDesigner::showFileName);
    setZoom(1.0);
    showFileName();
}

ReportDesigner::~ReportDesigner()
{
    // The scene goes first, quietly: its items must not report a changed
    // selection to a panel that is being destroyed, and it refers to the
    // document, a member that dies before the child widgets.
    m_scene->blockSignals(true);
    // The view goes before the scene it shows.
    delete m_view;
    delete m_scene;
}

// The action belongs to the designer and is added to it, so its shortcut works without a menu; the
// WidgetWithChildrenShortcut context makes the shortcut fire only while the focus is inside the
// designer.
QAction *ReportDesigner::action(const char *name, const QString &text, const QKeySequence &shortcut,
                                const std::function<void()> &run)
{
    auto *a = new QAction(text, this);
    a->setObjectName(QLatin1String(name));
    a->setShortcut(shortcut);
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(a, &QAction::triggered, this, run);
    addAction(a);
    return a;
}

void ReportDesigner::buildUi()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_caption = new QLabel(this);
    m_caption->setObjectName(QStringLiteral("caption"));
    QFont bold = m_caption->font();
    bold.setBold(true);
    m_caption->setFont(bold);
    m_caption->setContentsMargins(6, 4, 6, 2);
    layout->addWidget(m_caption);
    m_menu = new QMenuBar(this);
    // Keeps the menu bar inside this widget instead of handing it to the platform's global menu
    // bar.
    m_menu->setNativeMenuBar(false);
    layout->addWidget(m_menu);
    auto *tools = new QToolBar(this);
    layout->addWidget(tools);

    QMenu *file = m_menu->addMenu(QStringLiteral("&Arquivo"));
    file->addAction(action("actAbrir", QStringLiteral("&Abrir..."), QKeySequence::Open, [this] { open(); }));
    file->addAction(action("actSalvar", QStringLiteral("&Salvar"), QKeySequence::Save, [this] { save(); }));
    file->addAction(action("actSalvarComo", QStringLiteral("Salvar &como..."), {}, [this] { saveAs(); }));
    file->addAction(action("actModeloPadrao", QStringLiteral("&Restaurar modelo padrão"), {},
                           [this] { restoreDefault(); }));
    file->addSeparator();
    QAction *previewAction =
        action("actVisualizar", QStringLiteral("&Visualizar"), Qt::Key_F9, [this] { preview(); });
    QAction *printAction =
        action("actImprimir", QStringLiteral("&Imprimir..."), QKeySequence::Print, [this] { print(); });
    file->addAction(previewAction);
    file->addAction(printAction);

    QMenu *edit = m_menu->addMenu(QStringLiteral("&Editar"));
    // The undo stack's own actions keep their text and enabled state in step with the stack; they
    // are also added to the widget so their shortcuts fire.
    QAction *undo = m_document.undoStack()->createUndoAction(this, QStringLiteral("Desfazer"));
    undo->setObjectName(QStringLiteral("actDesfazer"));
    undo->setShortcut(QKeySequence::Undo);
    undo->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    QAction *redo = m_document.undoStack()->createRedoAction(this, QStringLiteral("Refazer"));
    redo->setObjectName(QStringLiteral("actRefazer"));
    redo->setShortcut(QKeySequence::Redo);
    redo->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(undo);
    addAction(redo);
    edit->addAction(undo);
    edit->addAction(redo);
    edit->addSeparator();
    QAction *remove =
        action("actExcluir", QStringLiteral("E&xcluir"), QKeySequence::Delete, [this] { deleteSelected(); });
    edit->addAction(remove);
    edit->addSeparator();
    // Each alignment acts on the scene's currently selected indexes at the moment it is triggered.
    const auto aligner = [this](const char *name, const QString &text, Alignment how) {
        return action(name, text, {}, [this, how] { m_document.align(m_scene->selectedIndexes(), how); });
    };
    edit->addAction(aligner("actAlinharEsquerda", QStringLiteral("Alinhar à esquerda"), Alignment::Left));
    edit->addAction(aligner("actAlinharDireita", QStringLiteral("Alinhar à direita"), Alignment::Right));
    edit->addAction(aligner("actAlinharTopo", QStringLiteral("Alinhar pelo topo"), Alignment::Top));
    edit->addAction(aligner("actAlinharBase", QStringLiteral("Alinhar pela base"), Alignment::Bottom));
    edit->addAction(aligner("actMesmaLargura", QStringLiteral("Mesma largura"), Alignment::SameWidth));
    edit->addAction(aligner("actMesmaAltura", QStringLiteral("Mesma altura"), Alignment::SameHeight));

    QMenu *insert = m_menu->addMenu(QStringLiteral("&Inserir"));
    insert->addAction(action("actNovoTexto", QStringLiteral("&Texto"), {}, [this] { addText(); }));
    insert->addAction(action("actNovoCampo", QStringLiteral("&Campo de dados"), {}, [this] { addField(); }));
    insert->addAction(action("actNovaImagem", QStringLiteral("&Imagem..."), {}, [this] { addImage(); }));
    insert->addAction(action("actNovaLinha", QStringLiteral("&Linha"), {}, [this] { addLine(); }));
    insert->addAction(
        action("actNovoRetangulo", QStringLiteral("&Retângulo"), {}, [this] { addRectangle(); }));
    insert->addSeparator();
    insert->addAction(action("actTrocarImagem", QStringLiteral("Trocar imagem de &fundo..."), {},
                             [this] { changePicture(); }));

    QMenu *show = m_menu->addMenu(QStringLiteral("E&xibir"));
    // This action has no run function; its toggled signal drives the scene's grid directly.
    QAction *grid = action("actGrade", QStringLiteral("&Grade"), {}, {});
    grid->setCheckable(true);
    grid->setChecked(m_scene->showGrid());
    connect(grid, &QAction::toggled, m_scene, &DesignerScene::setShowGrid);
    show->addAction(grid);
    QAction *zoomIn = action("actZoomMais", QStringLiteral("Aumentar zoom"), QKeySequence::ZoomIn,
                             [this] { setZoom(m_zoom * kZoomStep); });
    QAction *zoomOut = action("actZoomMenos", QStringLiteral("Diminuir zoom"), QKeySequence::ZoomOut,
                              [this] { setZoom(m_zoom / kZoomStep); });
    QAction *realSize =
        action("actTamanhoReal", QStringLiteral("Tamanho real"), {}, [this] { setZoom(1.0); });
    show->addAction(zoomIn);
    show->addAction(zoomOut);
    show->addAction(realSize);

    // The toolbar reuses the same action objects as the menus, so both share state and shortcuts.
    for (QAction *a : {undo, redo, remove})
        tools->addAction(a);
    tools->addSeparator();
    for (QAction *a : {zoomIn, zoomOut, realSize, grid})
        tools->addAction(a);
    tools->addSeparator();
    tools->addAction(previewAction);
    tools->addAction(printAction);

    auto *splitter = new QSplitter(this);
    auto *page = new QWidget(splitter);
    // Rulers sit in the top row and the left column around the view; the corner cell stays empty.
    auto *grid2 = new QGridLayout(page);
    grid2->setContentsMargins(0, 0, 0, 0);
    grid2->setSpacing(0);
    m_view = new QGraphicsView(m_scene, page);
    m_view->setObjectName(QStringLiteral("pageView"));
    // Dragging on an empty part of the page draws a rubber band that selects the elements it
    // covers.
    m_view->setDragMode(QGraphicsView::RubberBandDrag);
    m_view->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing
                           | QPainter::SmoothPixmapTransform);
    // Keeps the page at the top-left corner when it is smaller than the viewport.
    m_view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    grid2->addWidget(new Ruler(Qt::Horizontal, m_view, page), 0, 1);
    grid2->addWidget(new Ruler(Qt::Vertical, m_view, page), 1, 0);
    grid2->addWidget(m_view, 1, 1);
    m_properties = new PropertyPanel(m_document, splitter);
    splitter->addWidget(page);
    splitter->addWidget(m_properties);
    // Extra width goes to the page, not to the property panel.
    splitter->setStretchFactor(0, 1);
    layout->addWidget(splitter, 1);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("status"));
    m_status->setContentsMargins(6, 2, 6, 2);
    layout->addWidget(m_status);
}

void ReportDesigner::setCaption(const QString &caption)
{
    m_caption->setText(caption);
}

void ReportDesigner::setFields(const QStringList &fields)
{
    m_fields = fields;
    m_properties->setFields(fields);
}

// The default layout is what restoreDefault puts back; the file is where save writes when the
// document has no file name, and its folder seeds the file dialogs.
void ReportDesigner::setDefaultLayout(const ReportDefinition &layout, const QString &defaultFile)
{
    m_defaultLayout = layout;
    m_defaultFile = defaultFile;
}

void ReportDesigner::setLayout(const ReportDefinition &layout, const QString &file)
{
    m_document.reset(layout, file);
    showFileName();
    showPageTop();
}

// Scrolls so a 1 x 1 mm square at the scene's top-left corner is visible with no margin, which
// brings the page's top-left into view.
void ReportDesigner::showPageTop()
{
    m_view->ensureVisible(QRectF(m_scene->sceneRect().topLeft(), QSizeF(1, 1)), 0, 0);
}

void ReportDesigner::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Repeated on each show so the page starts at its top once the widget is visible.
    showPageTop();
}

void ReportDesigner::setZoom(double zoom)
{
    m_zoom = std::clamp(zoom, 0.1, 8.0);
    // Scene units are millimetres, so the scale is pixels per millimetre: at 96 dpi and zoom 1 it
    // is 96 / 25.4 ≈ 3.78, and a 210 mm wide page takes about 794 pixels.
    const double scale = m_zoom * logicalDpiX() / 25.4;
    m_view->setTransform(QTransform::fromScale(scale, scale));
    m_view->viewport()->update();
}

void ReportDesigner::selectionChanged()
{
    const QList<int> selected = m_scene->selectedIndexes();
    // The panel edits a single element only; none or several selected gives -1, which disables it.
    m_properties->showElement(selected.size() == 1 ? selected.first() : -1);
    showFileName();
}

void ReportDesigner::showFileName()
{
    const QString file = m_document.fileName().isEmpty() ? QStringLiteral("(modelo sem arquivo)")
                                                         : QDir::toNativeSeparators(m_document.fileName());
    const int selected = int(m_scene->selectedIndexes().size());
    // The status reads the file name, an asterisk while the document is modified, and the number
    // of selected elements.
    m_status->setText(QStringLiteral("%1%2   —   %3 elemento(s) selecionado(s)")
                          .arg(file, m_document.isModified() ? QStringLiteral(" *") : QString())
                          .arg(selected));
}

void ReportDesigner::warn(const QString &text)
{
    // The message box takes the caption as title, or the window title when no caption was set.
    QMessageBox::warning(this, m_caption->text().isEmpty() ? windowTitle() : m_caption->text(), text);
}

QString ReportDesigner::fileDialogFolder() const
{
    // Dialogs open in the folder of the current file, or of the default file when the document has
    // none.
    const QString current = m_document.fileName().isEmpty() ? m_defaultFile : m_document.fileName();
    return QFileInfo(current).absolutePath();
}

// A ReportError from the document becomes a warning and a false result; on success the status line
// shows the new file name.
bool ReportDesigner::openFile(const QString &path)
{
    try {
        m_document.open(path);
    } catch (const ReportError &error) {
        warn(error.message());
        return false;
    }
    showFileName();
    return true;
}

// The folder is created first; failing that is raised as a ReportError so it takes the same
// warning path as a failed save. saved is emitted only after a successful write.
bool ReportDesigner::saveFile(const QString &path)
{
    try {
        if (!QDir().mkpath(QFileInfo(path).absolutePath()))
            throw ReportError(QStringLiteral("Não foi possível criar a pasta de \"%1\".").arg(path));
        m_document.saveAs(path);
    } catch (const ReportError &error) {
        warn(error.message());
        return false;
    }
    showFileName();
    emit saved(path);
    return true;
}

void ReportDesigner::open()
{
    const QString path =
        QFileDialog::getOpenFileName(this, QStringLiteral("Abrir layout"), fileDialogFolder(), kFilter);
    if (!path.isEmpty())
        openFile(path);
}

void ReportDesigner::save()
{
    // Without a file name of its own the document is saved to the default file; only when both are
    // empty does the user choose a name.
    const QString path = m_document.fileName().isEmpty() ? m_defaultFile : m_document.fileName();
    if (path.isEmpty())
        saveAs();
    else
        saveFile(path);
}

void ReportDesigner::saveAs()
{
    const QString path =
        QFileDialog::getSaveFileName(this, QStringLiteral("Salvar layout como"), fileDialogFolder(), kFilter);
    if (!path.isEmpty())
        saveFile(path);
}

void ReportDesigner::restoreDefault()
{
    // Done as one undoable change, so restoring the default can be undone.
    m_document.change(QStringLiteral("Restaurar modelo padrão"),
                      [this](ReportDefinition &def) { def = m_defaultLayout; });
}

std::optional<ReportDocument> ReportDesigner::laidOut()
{
    const ReportDefinition &definition = m_document.definition();
    // The host's m_preview, when set, lays the definition out; otherwise layoutReport does it with
    // an empty second argument. The title is the layout's name, or the window title when it has
    // none.
    return buildReport([&] { return m_preview ? m_preview(definition) : layoutReport(definition, {}); },
                       definition.name.isEmpty() ? windowTitle() : definition.name, this);
}

void ReportDesigner::preview()
{
    try {
        // An empty result leaves preview doing nothing; any std::exception raised on the way
        // becomes a warning.
        if (const std::optional<ReportDocument> doc = laidOut())
            previewReport(*doc, this);
    } catch (const std::exception &error) {
        warn(QString::fromUtf8(error.what()));
    }
}

void ReportDesigner::print()
{
    try {
        // Same path as preview, ending in the print dialog instead.
        if (const std::optional<ReportDocument> doc = laidOut())
            printReport(*doc, this);
    } catch (const std::exception &error) {
        warn(QString::fromUtf8(error.what()));
    }
}

void ReportDesigner::addElement(Element element)
{
    // QRectF::isNull holds only when width and height are both 0, so new texts and fields get a 30
    // x 5 mm box at (5, 5), while a line's 40 x 0 box is kept.
    if (element.rect.isNull())
        element.rect = QRectF(5, 5, 30, 5);
    const int index = m_document.add(element);
    // The new element is selected alone.
    m_scene->selectIndexes({index});
}

void ReportDesigner::addText()
{
    Element e;
    e.kind = ElementKind::Label;
    e.text = QStringLiteral("Texto");
    addElement(e);
}

void ReportDesigner::addField()
{
    Element e;
    e.kind = ElementKind::Field;
    // Starts on the first field offered, or an empty name when the host offered none.
    e.field = m_fields.value(0);
    addElement(e);
}

void ReportDesigner::addLine()
{
    Element e;
    e.kind = ElementKind::Line;
    e.rect = QRectF(5, 5, 40, 0);
    addElement(e);
}

void ReportDesigner::addRectangle()
{
    Element e;
    e.kind = ElementKind::Shape;
    e.rect = QRectF(5, 5, 30, 15);
    addElement(e);
}

void ReportDesigner::addImage()
{
    const QString path =
        QFileDialog::getOpenFileName(this, QStringLiteral("Incluir imagem"), fileDialogFolder(), kPictures);
    if (path.isEmpty())
        return;
    Element e;
    e.kind = ElementKind::Image;
    e.imageSource = ImageSource::Embedded;
    e.fit = ImageFit::KeepAspect;
    // A file that cannot be read as an image gives a warning and adds nothing.
    if (!e.image.load(path)) {
        warn(QStringLiteral("O arquivo \"%1\" não é uma imagem que o programa consiga ler.").arg(path));
        return;
    }
    e.rect = QRectF(5, 5, 30, 20);
    addElement(e);
}

void ReportDesigner::changePicture()
{
    // The selected picture; without one, the largest picture of the band,
    // which is the background.
    const QList<Element> &elements = m_document.elements();
    int target = -1;
    const QList<int> selected = m_scene->selectedIndexes();
    if (selected.size() == 1 && elements.at(selected.first()).kind == ElementKind::Image)
        target = selected.first();
    // The outer loop stops at the first embedded picture i, then the inner loop scans the rest for
    // a larger area; the strict > keeps the earlier one on ties. With areas 30 x 20 = 600 and 210
    // x 297 = 62370, the second is chosen.
    for (int i = 0; target < 0 && i < elements.size(); ++i)
        if (elements.at(i).kind == ElementKind::Image
            && elements.at(i).imageSource == ImageSource::Embedded) {
            const auto area = [](const QRectF &r) { return r.width() * r.height(); };
            int largest = i;
            for (int j = i + 1; j < elements.size(); ++j)
                if (elements.at(j).kind == ElementKind::Image
                    && elements.at(j).imageSource == ImageSource::Embedded
                    && area(elements.at(j).rect) > area(elements.at(largest).rect))
                    largest = j;
            target = largest;
        }
    if (target < 0) {
        warn(QStringLiteral("Selecione a imagem a trocar."));
        return;
    }
    const QString path =
        QFileDialog::getOpenFileName(this, QStringLiteral("Trocar imagem"), fileDialogFolder(), kPictures);
    if (path.isEmpty())
        return;
    // The element is copied before the file is read, so a failed read leaves the document
    // untouched.
    Element e = elements.at(target);
    QImage picture;
    if (!picture.load(path)) {
        warn(QStringLiteral("O arquivo \"%1\" não é uma imagem que o programa consiga ler.").arg(path));
        return;
    }
    // A selected picture that came from data becomes an embedded one carrying the chosen image.
    e.imageSource = ImageSource::Embedded;
    e.image = picture;
    m_document.setElement(target, e, QStringLiteral("Trocar imagem"));
}

void ReportDesigner::deleteSelected()
{
    const QList<int> selected = m_scene->selectedIndexes();
    if (selected.isEmpty())
        return;
    // The selection is cleared first, while its indexes still name existing elements, and the
    // removal then takes them all as one list.
    m_scene->selectIndexes({});
    m_document.remove(selected);
}

} // namespace report
