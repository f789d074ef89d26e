#pragma once
// The end-user layout designer, to embed in a window: menus and a toolbar,
// the page at true scale with rulers, zoom and grid, the property panel, and
// the file, preview and print commands. The host gives it the fields a
// layout may print, the layout it starts with, its default layout and file,
// and how to lay the report out with real rows for the preview.
#include "DesignerDocument.h"
#include "ReportDocument.h"

#include <QWidget>

#include <functional>
#include <optional>

class QAction;
class QGraphicsView;
class QLabel;
class QMenuBar;

namespace report {

class DesignerScene;
class PropertyPanel;

class ReportDesigner : public QWidget
{
    Q_OBJECT
public:
    using Preview = std::function<ReportDocument(const ReportDefinition &)>;

    explicit ReportDesigner(QWidget *parent = nullptr);
    ~ReportDesigner() override;

    void setCaption(const QString &caption);
    void setFields(const QStringList &fields);
    // The layout "Restaurar modelo padrão" brings back, and the file "Salvar"
    // writes when the layout came from no file.
    void setDefaultLayout(const ReportDefinition &layout, const QString &defaultFile);
    // Shows `layout` (from `file`, empty when none) and forgets the history.
    void setLayout(const ReportDefinition &layout, const QString &file = {});
    void setPreview(Preview preview) { m_preview = std::move(preview); }

    DesignerDocument &document() { return m_document; }
    DesignerScene *scene() const { return m_scene; }
    QGraphicsView *view() const { return m_view; }
    PropertyPanel *properties() const { return m_properties; }
    double zoom() const { return m_zoom; }
    void setZoom(double zoom); // 1.0: true size on screen

    // The file commands without dialogs; false after telling the user why
    // (the menu commands then have nothing more to do).
    bool openFile(const QString &path);
    bool saveFile(const QString &path);

public slots:
    void open();
    void save();
    void saveAs();
    void restoreDefault();
    void preview();
    void print();
    void addText();
    void addField();
    void addImage();
    void addLine();
    void addRectangle();
    void changePicture();
    void deleteSelected();

signals:
    // A layout was written to `path` (the host remembers it for the next start).
    void saved(const QString &path);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildUi();
    void showPageTop(); // the band is at the top of the page
    QAction *action(const char *name, const QString &text, const QKeySequence &shortcut,
                    const std::function<void()> &run);
    void addElement(Element element);
    // The layout with the host's rows, progress shown; nothing when cancelled.
    std::optional<ReportDocument> laidOut();
    void selectionChanged();
    void showFileName();
    void warn(const QString &text);
    QString fileDialogFolder() const;

    DesignerDocument m_document;
    DesignerScene *m_scene = nullptr;
    QGraphicsView *m_view = nullptr;
    PropertyPanel *m_properties = nullptr;
    QMenuBar *m_menu = nullptr;
    QLabel *m_caption = nullptr;
    QLabel *m_status = nullptr;
    QStringList m_fields;
    ReportDefinition m_defaultLayout;
    QString m_defaultFile;
    Preview m_preview;
    double m_zoom = 1.0;
};

} // namespace report
