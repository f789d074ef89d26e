/*
 * Shows the bound text field as the matching item, and writes the picked item's text back when the
 * user activates one.
 */
#include "DBComboBox.h"

DBComboBox::DBComboBox(QWidget *parent)
    : QComboBox(parent)
    , m_link(new FieldLink(this, [this] { showValue(); }))
{
    connect(this, &QComboBox::activated, this,
            [this](int index) { m_link->write(index >= 0 ? QVariant(itemText(index)) : QVariant()); });
}

void DBComboBox::showValue()
{
    const QVariant value = m_link->value();
    // findText gives -1 for a value not among the items, which leaves the box empty.
    setCurrentIndex(value.isValid() ? findText(value.toString()) : -1);
}
