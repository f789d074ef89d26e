// The registers' windows as laid out on screen: every control lies inside
// the control that holds it, on every page of their tabs, and a record
// navigator is one row of buttons high.
#include "U_CadGrupos.h"
#include "U_CadMinisterios.h"
#include "U_CadProfissoes.h"
#include "U_CadTratamentos.h"
#include "U_DadosDaIgreja.h"

#include "InstalledChurch.h"

#include "DBNavigator.h"

#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <memory>

namespace {

using WindowGeometry = InstalledChurch;

// Every visible control under `holder` that reaches outside it, as
// "name (class) x,y wxh in wxh".
QStringList outside(const QWidget *holder)
{
    // Each holder is checked only against its direct children, and then each child becomes the
    // holder of its own children. A control is therefore measured against the control that holds
    // it, not against the window.
    QStringList found;
    for (const QWidget *child : holder->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        // The `continue` also skips the recursion below, so nothing inside a hidden page is
        // checked until that page is shown.
        if (!child->isVisible() || child->isWindow())
            continue;
        // geometry() is in the holder's coordinates and rect() starts at 0,0. For example, a child
        // at 10,5 sized 100x30 in a holder 100 wide ends at x 110 and is reported.
        if (!holder->rect().contains(child->geometry()))
            found << QStringLiteral("%1 (%2) %3,%4 %5x%6 in %7x%8")
                         .arg(child->objectName(), QString::fromLatin1(child->metaObject()->className()))
                         .arg(child->x())
                         .arg(child->y())
                         .arg(child->width())
                         .arg(child->height())
                         .arg(holder->width())
                         .arg(holder->height());
        // The descendants of a child are checked even when the child itself already lies outside
        // its holder, so every offending control in the tree is listed.
        found << outside(child);
    }
    return found;
}

void checkLayout(const QWidget *window)
{
    EXPECT_EQ(outside(window), QStringList());
    for (const DBNavigator *navigator : window->findChildren<DBNavigator *>()) {
        if (!navigator->isVisible())
            continue;
        // The navigator must be exactly as high as its tallest button. With buttons 25 and 27
        // high, only a height of 27 passes.
        int tallest = 0;
        for (const QToolButton *button : navigator->findChildren<QToolButton *>())
            tallest = std::max(tallest, button->height());
        EXPECT_EQ(navigator->height(), tallest) << qPrintable(navigator->objectName());
    }
}

} // namespace

TEST_F(WindowGeometry, ControlsStayInsideTheirHoldersOnEveryPage)
{
    const std::pair<const char *, std::function<QDialog *()>> janelas[] = {
        {"Dados da Igreja", [] { return new TForm_DadosDaIgreja; }},
        {"Cadastro de Tratamentos", [] { return new TForm_CadTratamento; }},
        {"Cadastro de Grupos", [] { return new TForm_CadGrupos; }},
        {"Cadastro de Profissões", [] { return new TForm_CadProfissoes; }},
        {"Cadastro de Congregações", [] { return new TForm_CadMinisterios; }},
    };
    for (const auto &[titulo, abre] : janelas) {
        SCOPED_TRACE(titulo);
        std::unique_ptr<QDialog> window(abre());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // The trace label doubles as the expected title, so a window built by the wrong factory
        // fails here.
        EXPECT_EQ(window->windowTitle(), QString::fromUtf8(titulo));
        checkLayout(window.get());
        for (QTabWidget *tabs : window->findChildren<QTabWidget *>())
            for (int page = 0; page < tabs->count(); ++page) {
                SCOPED_TRACE(tabs->tabText(page).toStdString());
                tabs->setCurrentIndex(page);
                // Waiting runs the event loop for a moment, so the switch to the new page is
                // handled before its controls are measured.
                QTest::qWait(1);
                checkLayout(window.get());
            }
    }
}
