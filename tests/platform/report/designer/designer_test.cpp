// The layout designer: edits through the document, the page view with the
// mouse and keys, the property panel, undo/redo and layout files.
#include <DesignerDocument.h>
#include <DesignerScene.h>
#include <ElementItem.h>
#include <PageRenderer.h>
#include <PropertyPanel.h>
#include <ReportDesigner.h>
#include <ReportError.h>
#include <ReportLayout.h>
#include <ReportPreview.h>

#include "MessageBoxAnswerer.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGraphicsView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

using namespace report;

// Builds a field element with the given source field and rect, leaving every other property at its
// default.
Element field(const QString &name, const QRectF &rect)
{
    Element e;
    e.kind = ElementKind::Field;
    e.field = name;
    e.rect = rect;
    return e;
}

// A card-like layout: a background picture and three fields.
ReportDefinition sampleLayout()
{
    // The tests refer to elements by index: 0 is the background picture, 1 is NOME, 2 is RG and 3
    // is CPF.
    ReportDefinition def;
    def.name = QStringLiteral("Cartão");
    def.detail.height = 65.617;
    Element background;
    background.kind = ElementKind::Image;
    background.imageSource = ImageSource::Embedded;
    background.image = QImage(40, 20, QImage::Format_RGB32);
    background.image.fill(Qt::yellow);
    background.rect = QRectF(1.588, 2.646, 146.579, 61.648);
    def.detail.elements = {background, field(QStringLiteral("NOME"), QRectF(78.785, 28.514, 67.391, 4.763)),
                           field(QStringLiteral("RG"), QRectF(97.102, 46.302, 17.587, 4.763)),
                           field(QStringLiteral("CPF"), QRectF(118.798, 40.0, 25.4, 6.0))};
    return def;
}

// Compact JSON gives a byte-comparable snapshot of a whole definition.
QByteArray jsonOf(const ReportDefinition &def)
{
    return QJsonDocument(def.toJson()).toJson(QJsonDocument::Compact);
}

// Each edge is compared on its own, so sums like 78.785 + 2.5 pass despite floating-point error.
void expectRect(const QRectF &actual, const QRectF &expected, double tolerance = 1e-9)
{
    EXPECT_NEAR(actual.left(), expected.left(), tolerance);
    EXPECT_NEAR(actual.top(), expected.top(), tolerance);
    EXPECT_NEAR(actual.width(), expected.width(), tolerance);
    EXPECT_NEAR(actual.height(), expected.height(), tolerance);
}

TEST(DesignerDocument, EveryEditIsOneStepThatUndoesAndRedoes)
{
    DesignerDocument doc;
    doc.reset(sampleLayout());
    const QByteArray original = jsonOf(doc.definition());

    // Worked through, NOME goes from (78.785, 28.514) to (81.285, 27.514), and RG goes from
    // (97.102, 46.302) to (99.602, 45.302).
    doc.moveBy({1, 2}, QPointF(2.5, -1));
    doc.setRects({{3, QRectF(118.798, 40.0, 30, 8)}}, QStringLiteral("Redimensionar"));
    // Left alignment takes NOME, the first index, as the reference, so RG's left edge becomes
    // 81.285.
    doc.align({1, 2}, Alignment::Left);
    // SameWidth gives CPF NOME's width of 67.391 and keeps CPF's resized height of 8.
    doc.align({1, 3}, Alignment::SameWidth);
    Element nome = doc.elements().at(1);
    nome.font.pointSize = 14;
    nome.font.bold = true;
    doc.setElement(1, nome, QStringLiteral("Fonte"));
    const int added = doc.add(field(QStringLiteral("CAMPO4"), QRectF(5, 5, 20, 5)));
    // Removing index 0 shifts the rest down, so NOME becomes index 0 and CAMPO4 becomes index 3.
    doc.remove({0});
    EXPECT_EQ(added, 4);
    // Seven calls give seven steps: each edit, the add and the removal push one command apiece.
    EXPECT_EQ(doc.undoStack()->count(), 7);

    const QList<Element> &e = doc.elements();
    ASSERT_EQ(e.size(), 4); // the background is gone, CAMPO4 came
    expectRect(e.at(0).rect, QRectF(81.285, 27.514, 67.391, 4.763)); // NOME: moved, width kept
    expectRect(e.at(1).rect, QRectF(81.285, 45.302, 17.587, 4.763)); // RG: moved, then left-aligned to NOME
    expectRect(e.at(2).rect, QRectF(118.798, 40.0, 67.391, 8)); // CPF: resized, then NOME's width
    EXPECT_EQ(e.at(0).font.pointSize, 14);
    EXPECT_TRUE(e.at(0).font.bold);
    EXPECT_EQ(e.at(3).field, QStringLiteral("CAMPO4"));
    const QByteArray edited = jsonOf(doc.definition());

    // Undoing all seven steps must restore the exact original JSON, and redoing them all must
    // restore the edited JSON.
    while (doc.undoStack()->canUndo())
        doc.undoStack()->undo();
    EXPECT_EQ(jsonOf(doc.definition()), original);
    while (doc.undoStack()->canRedo())
        doc.undoStack()->redo();
    EXPECT_EQ(jsonOf(doc.definition()), edited);
}

TEST(DesignerDocument, AnEditThatChangesNothingIsNoStep)
{
    DesignerDocument doc;
    doc.reset(sampleLayout());
    // A zero move, a top alignment of a single element and a setElement with the unchanged element
    // leave the layout as it was. None of them may push a step or mark the document modified.
    doc.moveBy({1}, QPointF(0, 0));
    doc.align({2}, Alignment::Top);
    doc.setElement(1, doc.elements().at(1), QStringLiteral("Nada"));
    EXPECT_EQ(doc.undoStack()->count(), 0);
    EXPECT_FALSE(doc.isModified());
}

class DesignerFiles : public ::testing::Test
{
protected:
    QString path(const char *name) const { return dir.filePath(QLatin1String(name)); }
    QTemporaryDir dir;
};

TEST_F(DesignerFiles, SavedLayoutReopensAsTheSameDefinition)
{
    DesignerDocument doc;
    doc.reset(sampleLayout());
    doc.moveBy({2}, QPointF(1, 1));
    // saveAs clears the modified state and remembers the path.
    doc.saveAs(path("cartao.rtm"));
    EXPECT_FALSE(doc.isModified());
    EXPECT_EQ(doc.fileName(), path("cartao.rtm"));

    DesignerDocument reopened;
    // Opening starts a fresh history, hence zero undo steps.
    reopened.open(path("cartao.rtm"));
    EXPECT_EQ(jsonOf(reopened.definition()), jsonOf(doc.definition()));
    EXPECT_EQ(reopened.elements().at(0).image.pixelColor(0, 0), QColor(Qt::yellow));
    EXPECT_EQ(reopened.undoStack()->count(), 0);
}

TEST_F(DesignerFiles, DamagedOrNewerFilesAreRefusedWholeAndTold)
{
    sampleLayout().save(path("bom.rtm"));
    QFile good(path("bom.rtm"));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray bytes = good.readAll();

    // Both bad files start from the good bytes. One claims version 99, and the other replaces the
    // detail elements with a single element of an unknown kind.
    QJsonObject newer = QJsonDocument::fromJson(bytes).object();
    newer["version"] = 99;
    QJsonObject badElement = QJsonDocument::fromJson(bytes).object();
    QJsonObject detail = badElement["detail"].toObject();
    QJsonObject hologram;
    hologram["kind"] = QStringLiteral("hologram");
    hologram["rect"] = QJsonArray{0, 0, 1, 1};
    QJsonArray elements;
    elements.append(hologram);
    detail["elements"] = elements;
    badElement["detail"] = detail;
    const struct
    {
        const char *name;
        QByteArray content;
        const char *says;
    } cases[] = {
        {"metade.rtm", bytes.left(bytes.size() / 2), "corrompido"},
        {"nova.rtm", QJsonDocument(newer).toJson(), "versão mais nova"},
        {"estranho.rtm", QJsonDocument(badElement).toJson(), "Valor inválido"},
        {"texto.rtm", "isto não é um layout", "corrompido"},
    };
    // The designer holds the good file plus one unsaved move, so an open that took anything would
    // change the JSON, the file name or the history.
    ReportDesigner designer;
    designer.setLayout(sampleLayout(), path("bom.rtm"));
    designer.document().moveBy({1}, QPointF(1, 0));
    const QByteArray before = jsonOf(designer.document().definition());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile file(path(c.name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.content);
        file.close();
        // A new answerer is made for each case, and the refused open must show exactly one message
        // naming the reason.
        MessageBoxAnswerer answers;
        EXPECT_FALSE(designer.openFile(path(c.name)));
        ASSERT_EQ(answers.texts().size(), 1);
        EXPECT_TRUE(answers.texts().first().contains(QString::fromUtf8(c.says)))
            << answers.texts().first().toStdString();
        // Nothing of it was taken: the layout, its file and its history stay.
        EXPECT_EQ(jsonOf(designer.document().definition()), before);
        EXPECT_EQ(designer.document().fileName(), path("bom.rtm"));
        EXPECT_TRUE(designer.document().undoStack()->canUndo());
    }
}

TEST_F(DesignerFiles, SavingReportsWhereItWroteAndFailuresAreTold)
{
    ReportDesigner designer;
    designer.setLayout(sampleLayout());
    QStringList saved;
    QObject::connect(&designer, &ReportDesigner::saved, [&](const QString &p) { saved.append(p); });
    // saveFile creates the missing sub/pasta folders and emits saved with the full path.
    EXPECT_TRUE(designer.saveFile(path("sub/pasta/modelo.rtm"))); // folders are made
    EXPECT_EQ(saved, QStringList{path("sub/pasta/modelo.rtm")});

    // An empty file named arquivo stands where the save would need a folder.
    QFile blocker(path("arquivo"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    MessageBoxAnswerer answers;
    EXPECT_FALSE(designer.saveFile(path("arquivo/modelo.rtm"))); // a file where the folder should be
    EXPECT_EQ(answers.texts().size(), 1);
    // A failed save shows one message and emits no saved signal.
    EXPECT_EQ(saved.size(), 1);
}

// ---- the page view --------------------------------------------------------

class DesignerView : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // These are the fields offered to new field elements, and the default layout is what
        // restoreDefault goes back to.
        designer.resize(1200, 800);
        designer.setFields({QStringLiteral("NOME"), QStringLiteral("RG"), QStringLiteral("CPF")});
        designer.setDefaultLayout(sampleLayout(), {});
        designer.setLayout(sampleLayout());
        designer.show();
        // The tests wait until the window is exposed before mapping points and sending mouse
        // events to it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&designer));
        view = designer.view();
    }

    // Band millimetres to the view's viewport pixels.
    QPoint at(const QPointF &bandMm) const
    {
        // Scene units are millimetres, as ShowsThePageAtTrueScale checks, so a band offset in
        // millimetres is added to the band's origin in the scene.
        return view->mapFromScene(designer.scene()->bandOrigin() + bandMm);
    }
    const Element &element(int i) { return designer.document().elements().at(i); }

    ReportDesigner designer;
    QGraphicsView *view = nullptr;
};

TEST_F(DesignerView, ShowsThePageAtTrueScale)
{
    designer.setZoom(1.0);
    // At 96 dpi one millimetre is 96 / 25.4 ≈ 3.78 pixels, so 100 mm should span about 378 pixels
    // at zoom 1 and 756 at zoom 2, within one pixel.
    const double pxPerMm = view->logicalDpiX() / 25.4;
    const QPoint a = view->mapFromScene(QPointF(0, 0));
    const QPoint b = view->mapFromScene(QPointF(100, 0));
    EXPECT_NEAR(b.x() - a.x(), 100 * pxPerMm, 1.0);
    designer.setZoom(2.0);
    EXPECT_NEAR(view->mapFromScene(QPointF(100, 0)).x() - view->mapFromScene(QPointF(0, 0)).x(),
                200 * pxPerMm, 1.0);
}

TEST_F(DesignerView, DraggingMovesTheElementInOneStep)
{
    designer.setZoom(2.0);
    const QRectF before = element(2).rect;
    // Pressing at RG's centre grabs the element itself, away from its corners.
    const QPoint start = at(before.center());
    const QPoint end = at(before.center() + QPointF(10, 5));
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, start);
    // The midway move sends an intermediate position, yet only one step may be recorded for the
    // whole drag.
    QTest::mouseMove(view->viewport(), (start + end) / 2);
    QTest::mouseMove(view->viewport(), end);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, end);
    // Mouse points are whole pixels, so the allowance is two pixels in millimetres, each pixel
    // being about 0.132 mm at 96 dpi and zoom 2.
    const double pixel = 1 / (2.0 * view->logicalDpiX() / 25.4); // one screen pixel in mm
    expectRect(element(2).rect, before.translated(10, 5), 2 * pixel);
    EXPECT_EQ(designer.document().undoStack()->count(), 1);
    EXPECT_EQ(designer.document().undoStack()->undoText(), QStringLiteral("Mover"));
    designer.document().undoStack()->undo();
    expectRect(element(2).rect, before);
}

TEST_F(DesignerView, DraggingACornerHandleResizes)
{
    designer.setZoom(2.0);
    const QRectF before = element(2).rect;
    // Resizing starts from the corner of a selected element, so RG is selected before the press.
    designer.scene()->selectIndexes({2});
    const QPoint corner = at(before.bottomRight());
    const QPoint end = at(before.bottomRight() + QPointF(6, 3));
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, corner);
    QTest::mouseMove(view->viewport(), end);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, end);
    const double pixel = 1 / (2.0 * view->logicalDpiX() / 25.4);
    // The top-left corner stays where it was, and the size grows by the 6 by 3 drag.
    expectRect(element(2).rect, QRectF(before.topLeft(), before.size() + QSizeF(6, 3)), 2 * pixel);
    EXPECT_EQ(designer.document().undoStack()->undoText(), QStringLiteral("Redimensionar"));
}

TEST_F(DesignerView, ArrowKeysMoveTheSelectionShiftInLargerSteps)
{
    designer.scene()->selectIndexes({1, 2});
    view->setFocus();
    // As the expected offsets show, a plain arrow moves by 0.1 and Shift moves by 1.0. Each key
    // press is its own step.
    QTest::keyClick(view->viewport(), Qt::Key_Right);
    QTest::keyClick(view->viewport(), Qt::Key_Down, Qt::ShiftModifier);
    expectRect(element(1).rect, sampleLayout().detail.elements.at(1).rect.translated(0.1, 1.0), 1e-9);
    expectRect(element(2).rect, sampleLayout().detail.elements.at(2).rect.translated(0.1, 1.0), 1e-9);
    EXPECT_EQ(designer.document().undoStack()->count(), 2);
    // The selection is put back after the document changes.
    EXPECT_EQ(designer.scene()->selectedIndexes(), (QList<int>{1, 2})); // the selection survives the edit
}

TEST_F(DesignerView, PropertyPanelEditsTheSelectedElement)
{
    designer.scene()->selectIndexes({1});
    PropertyPanel *panel = designer.properties();
    ASSERT_TRUE(panel->isEnabled());
    // The panel's editors are found by object name. Each value set is one undo step, three in all.
    panel->findChild<QDoubleSpinBox *>(QStringLiteral("left"))->setValue(50);
    panel->findChild<QDoubleSpinBox *>(QStringLiteral("size"))->setValue(12);
    panel->findChild<QCheckBox *>(QStringLiteral("italic"))->setChecked(true);
    EXPECT_EQ(element(1).rect.left(), 50);
    // This is an exact comparison, because moving by the left edge leaves the width untouched.
    EXPECT_EQ(element(1).rect.width(), 67.391); // moving keeps the size
    EXPECT_EQ(element(1).font.pointSize, 12);
    EXPECT_TRUE(element(1).font.italic);
    EXPECT_EQ(designer.document().undoStack()->count(), 3);
    designer.document().undoStack()->undo();
    EXPECT_FALSE(element(1).font.italic);
    EXPECT_FALSE(panel->findChild<QCheckBox *>(QStringLiteral("italic"))->isChecked()); // the panel follows

    designer.scene()->selectIndexes({1, 2});
    // With several elements selected, the panel is disabled.
    EXPECT_FALSE(panel->isEnabled()); // several selected: nothing to edit one by one
}

TEST_F(DesignerView, DeleteAndRestoreDefaultAreUndoable)
{
    // Index 3 is CPF, so deleting it leaves three elements.
    designer.scene()->selectIndexes({3});
    designer.deleteSelected();
    EXPECT_EQ(designer.document().elements().size(), 3);
    designer.document().moveBy({1}, QPointF(4, 4));
    // restoreDefault replaces the whole layout, including the moved NOME, with the layout given to
    // setDefaultLayout in SetUp. It is one step: undoing it brings back the three elements.
    designer.restoreDefault();
    EXPECT_EQ(jsonOf(designer.document().definition()), jsonOf(sampleLayout()));
    designer.document().undoStack()->undo();
    EXPECT_EQ(designer.document().elements().size(), 3);
}

TEST_F(DesignerView, AddedElementsAreSelectedAndUndoable)
{
    designer.addText();
    designer.addField();
    designer.addLine();
    designer.addRectangle();
    const QList<Element> &e = designer.document().elements();
    ASSERT_EQ(e.size(), 8);
    EXPECT_EQ(e.at(4).kind, ElementKind::Label);
    EXPECT_EQ(e.at(5).kind, ElementKind::Field);
    // addField uses the first name passed to setFields.
    EXPECT_EQ(e.at(5).field, QStringLiteral("NOME")); // the first field offered
    EXPECT_EQ(e.at(6).kind, ElementKind::Line);
    EXPECT_EQ(e.at(7).kind, ElementKind::Shape);
    // Only the last added element stays selected, at index 7.
    EXPECT_EQ(designer.scene()->selectedIndexes(), QList<int>{7});
    designer.document().undoStack()->undo();
    EXPECT_EQ(designer.document().elements().size(), 7);
}

TEST_F(DesignerView, PreviewShowsTheEditedLayoutWithTheHostsRows)
{
    designer.document().moveBy({1}, QPointF(0, 10));
    QList<ReportDefinition> laidOut;
    // The callback receives the edited definition and lays it out with two in-memory rows.
    designer.setPreview([&](const ReportDefinition &def) {
        laidOut.append(def);
        MemoryRowSource rows({{{"NOME", "ANA"}}, {{"NOME", "BIA"}}});
        return layoutReport(def, {&rows, {}});
    });
    int pagesShown = -1;
    // The preview is modal and preview() returns only once it is closed. This zero-delay timer
    // fires inside the preview's event loop, reads the page count and rejects the dialog.
    QTimer::singleShot(0, [&] {
        auto *preview = qobject_cast<ReportPreview *>(QApplication::activeModalWidget());
        if (preview) {
            pagesShown = preview->document().pageCount();
            preview->reject();
        }
    });
    designer.preview();
    ASSERT_EQ(laidOut.size(), 1);
    // The definition handed to the preview already has NOME's top moved from 28.514 by 10, to
    // 38.514.
    EXPECT_NEAR(laidOut.first().detail.elements.at(1).rect.top(), 28.514 + 10, 1e-9);
    EXPECT_EQ(pagesShown, 1);
}

TEST(ImageFit, KeepAspectCentresThePictureInItsFrame)
{
    ReportDefinition def;
    // Zero margins put the band at the page corner, so at 4 pixels per millimetre a point at (x,
    // y) becomes pixel (4x, 4y).
    def.page.marginLeft = def.page.marginTop = 0;
    def.detail.height = 20;
    Element picture;
    picture.kind = ElementKind::Image;
    picture.imageSource = ImageSource::Embedded;
    picture.fit = ImageFit::KeepAspect;
    picture.image = QImage(10, 10, QImage::Format_RGB32);
    picture.image.fill(Qt::red);
    picture.rect = QRectF(0, 0, 40, 20); // twice as wide as tall: a 20 mm square in the middle
    def.detail.elements = {picture};
    const ReportDocument doc = layoutReport(def, {});
    PageRenderer renderer(doc);
    const QImage page = renderer.render(0, 4);
    // The square spans x from 10 to 30, so 20 is inside it, while 5 and 35 fall in the strips left
    // blank on each side.
    EXPECT_EQ(page.pixelColor(20 * 4, 10 * 4), QColor(Qt::red));
    EXPECT_EQ(page.pixelColor(5 * 4, 10 * 4), QColor(Qt::white));
    EXPECT_EQ(page.pixelColor(35 * 4, 10 * 4), QColor(Qt::white));
}

} // namespace
