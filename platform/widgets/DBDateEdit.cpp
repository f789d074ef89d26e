/*
 * Edits a date field as dd/mm/yyyy text. Each keystroke calls store, which writes NULL for a blank
 * edit or the date once it parses. Finishing the edit runs checkOnLeave, which puts back the
 * stored date after an impossible one. The calendar action opens a popup whose click goes through
 * pickDate, the same store path that typing takes.
 */
#include "DBDateEdit.h"

#include "Dataset.h"
#include "DateText.h"
#include "HandlerGuard.h"

#include <QAction>
#include <QCalendarWidget>
#include <QMenu>
#include <QStyle>
#include <QWidgetAction>

DBDateEdit::DBDateEdit(QWidget *parent)
    : QLineEdit(parent)
    , m_link(new FieldLink(this, [this] { showValue(); }))
{
    // With this mask an emptied edit reads as "//", which isBlank relies on.
    setInputMask(QStringLiteral("99/99/9999;_"));
    QAction *calendar = addAction(style()->standardIcon(QStyle::SP_ArrowDown), TrailingPosition);
    calendar->setToolTip(QStringLiteral("Calendário"));
    connect(calendar, &QAction::triggered, this, &DBDateEdit::showCalendar);
    connect(this, &QLineEdit::textEdited, this, &DBDateEdit::store);
    connect(this, &QLineEdit::editingFinished, this, &DBDateEdit::checkOnLeave);
}

QDate DBDateEdit::date() const
{
    return DateText::fromBr(text());
}

bool DBDateEdit::isBlank() const
{
    return text() == QLatin1String("//");
}

void DBDateEdit::pickDate(const QDate &date)
{
    setText(DateText::toBr(date));
    store();
}

void DBDateEdit::showValue()
{
    // Dates are kept as ISO text; a date-time keeps only its date here.
    setText(DateText::toBr(DateText::dateFromIso(m_link->value().toString())));
}

void DBDateEdit::store()
{
    // A blank edit writes NULL; an incomplete or impossible date writes nothing, so the field
    // keeps its last good value until checkOnLeave.
    if (isBlank())
        m_link->write(QVariant());
    else if (const QDate typed = date(); typed.isValid())
        m_link->write(typed);
}

void DBDateEdit::checkOnLeave()
{
    if (isBlank() || date().isValid())
        return;
    // Kept before showValue replaces the text, so the message names what was typed.
    const QString typed = text();
    showValue();
    showHandlerError(this, QStringLiteral("'%1' não é uma data válida.").arg(typed));
}

void DBDateEdit::showCalendar()
{
    if (isReadOnly() || !isEnabled())
        return;
    QMenu popup(this);
    auto *calendar = new QCalendarWidget(&popup);
    calendar->setSelectedDate(date().isValid() ? date() : QDate::currentDate());
    auto *holder = new QWidgetAction(&popup);
    holder->setDefaultWidget(calendar);
    popup.addAction(holder);
    connect(calendar, &QCalendarWidget::clicked, &popup, [this, &popup](QDate picked) {
        pickDate(picked);
        popup.close();
    });
    popup.exec(mapToGlobal(rect().bottomLeft()));
}
