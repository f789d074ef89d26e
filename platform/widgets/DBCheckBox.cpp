/*
 * Keeps a check box in step with its bound field. A click writes the new state to the field, and
 * showValue redraws the box from the field.
 */
#include "DBCheckBox.h"

DBCheckBox::DBCheckBox(QWidget *parent)
    : QCheckBox(parent)
    , m_link(new FieldLink(this, [this] { showValue(); }))
{ }

void DBCheckBox::nextCheckState()
{
    if (m_readOnly || !m_link->canWrite())
        return;
    const bool checked = !isChecked();
    if (m_valueChecked.isEmpty())
        m_link->write(checked ? 1 : 0);
    else
        m_link->write(checked ? m_valueChecked : m_valueUnchecked);
    showValue();
}

void DBCheckBox::showValue()
{
    const QVariant value = m_link->value();
    // With no checked text, any nonzero number checks the box; with a checked text, only an exact
    // match checks it.
    const bool checked =
        m_valueChecked.isEmpty() ? value.toLongLong() != 0 : value.toString() == m_valueChecked;
    setChecked(checked);
}
