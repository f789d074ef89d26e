#include "MessageBoxTitle.h"

#include "ApplicationTitle.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

namespace {

// Room a desktop's title bar takes beside the caption: the window icon and
// the minimise, maximise and close buttons, with their margins.
constexpr int kTitleBarButtons = 140;

} // namespace

void MessageBoxTitle::install(QApplication &app)
{
    app.installEventFilter(new MessageBoxTitle(&app));
}

int MessageBoxTitle::widthFor(const QString &title)
{
    // Title bars use a larger, bold face than the box's text.
    QFont caption = QApplication::font("QMdiSubWindowTitleBar");
    caption.setBold(true);
    caption.setPointSizeF(caption.pointSizeF() * 1.25);
    return QFontMetrics(caption).horizontalAdvance(title) + kTitleBarButtons;
}

bool MessageBoxTitle::eventFilter(QObject *watched, QEvent *event)
{
    // Show reaches the filter before the box sizes itself for it.
    if (event->type() != QEvent::Show)
        return false;
    auto *box = qobject_cast<QMessageBox *>(watched);
    if (!box)
        return false;
    // An empty caption, or the program's name that Qt or a caller put in
    // its place, is no title of the box's own.
    if (box->windowTitle().isEmpty() || box->windowTitle() == QCoreApplication::applicationName())
        box->setWindowTitle(applicationTitle());
    auto *grid = qobject_cast<QGridLayout *>(box->layout());
    const int width = widthFor(box->windowTitle());
    if (grid && box->property("larguraDoTitulo").toInt() != width) {
        // A spacer as wide as the title under the buttons: the box counts
        // it when it takes its size.
        box->setProperty("larguraDoTitulo", width);
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Minimum), grid->rowCount(),
                      0, 1, grid->columnCount());
    }
    return false;
}
