/*
 * Binds a plain text edit to a memo field. Every text change stores the whole text, or NULL when
 * it is empty. m_showing stops the text set by showValue, or by the length trim, from being stored
 * again.
 */
#include "DBMemo.h"

#include <QTextCursor>

DBMemo::DBMemo(QWidget *parent)
    : QPlainTextEdit(parent)
    , m_link(new FieldLink(this, [this] { showValue(); }))
{
    setProperty("enterMovesFocus", true);
    setTabChangesFocus(true);
    connect(this, &QPlainTextEdit::textChanged, this, &DBMemo::store);
}

void DBMemo::showValue()
{
    m_showing = true;
    const QVariant value = m_link->value();
    setPlainText(value.isValid() ? value.toString() : QString());
    m_showing = false;
}

void DBMemo::store()
{
    if (m_showing)
        return;
    QString text = toPlainText();
    if (m_maxLength > 0 && text.size() > m_maxLength) {
        // Refuse what goes beyond the limit where it was typed, rather than
        // cutting the end of the text silently.
        QTextCursor cursor = textCursor();
        const int excess = int(text.size()) - m_maxLength;
        // Example: with a limit of 10 and 12 characters after typing, the two characters just
        // before the cursor are removed.
        cursor.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor, excess);
        m_showing = true;
        cursor.removeSelectedText();
        m_showing = false;
        text = toPlainText();
    }
    m_link->write(text.isEmpty() ? QVariant() : QVariant(text));
}
