/*
 * Drives the modal windows of the program under test from a 10 ms timer. On each tick the active
 * modal widget is skipped if it is already marked answered; otherwise it is offered to the front
 * queued handler, and failing that a message box gets its default button or a finished status
 * window is recorded and aborted. The dynamic property marks each window it has dealt with, so a
 * later tick that runs before the posted click lands does not answer the same window twice.
 */
#include "ModalDriver.h"

#include "Status.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>

namespace {
const char *const AnsweredProperty = "modalDriverAnswered";
}

TModalDriver::TModalDriver()
{
    connect(&m_timer, &QTimer::timeout, this, &TModalDriver::poll);
    m_timer.start(10);
}

TModalDriver::~TModalDriver() = default;

void TModalDriver::ClickLater(QAbstractButton *button)
{
    // The button is the timer's context object, so Qt drops the click if the button is destroyed
    // before it fires.
    QTimer::singleShot(0, button, &QAbstractButton::click);
}

bool TModalDriver::answerMessageBox(QMessageBox *box, QMessageBox::StandardButton button)
{
    // The mark is set before anything is clicked, so a second call on the same box returns false
    // at once.
    if (box->property(AnsweredProperty).toBool())
        return false;
    box->setProperty(AnsweredProperty, true);
    Messages << box->text();
    // NoButton asks for the box's default button. When that button, or the requested one, is
    // absent, the first button of the box is clicked instead.
    QAbstractButton *target = button == QMessageBox::NoButton ? box->defaultButton() : box->button(button);
    if (!target)
        target = box->buttons().value(0);
    ClickLater(target);
    return true;
}

void TModalDriver::Answer(QMessageBox::StandardButton button, const QString &textPart)
{
    Then([this, button, textPart](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        return box && box->text().contains(textPart) && answerMessageBox(box, button);
    });
}

void TModalDriver::poll()
{
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal || modal->property(AnsweredProperty).toBool())
        return;
    // A handler is removed only when it reports that it dealt with the window. Otherwise it stays
    // queued for a later modal window.
    if (!m_handlers.empty() && m_handlers.front()(modal)) {
        m_handlers.pop_front();
        return;
    }
    if (auto *box = qobject_cast<QMessageBox *>(modal)) {
        answerMessageBox(box, QMessageBox::NoButton);
    } else if (auto *status = qobject_cast<TStatusForm *>(modal)) {
        // A status window is left alone on every tick until it reports Finished. Only then are its
        // text and the fit check recorded and its abort button clicked.
        if (status->Finished) {
            status->setProperty(AnsweredProperty, true);
            StatusTexts << status->StatusText->text();
            const QLabel *line = status->StatusText;
            const QFontMetrics metrics(line->font());
            // Shown whole: every wrapped line fits in the label's height.
            StatusTextsWhole
                << (line->isVisible() && line->heightForWidth(line->width()) <= line->height()
                    && metrics.boundingRect(line->contentsRect(), Qt::TextWordWrap, line->text()).height()
                        <= line->contentsRect().height());
            ClickLater(status->AbortButton);
        }
    }
}
