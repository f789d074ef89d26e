#include "DBEdit.h"

#include "Dataset.h"

DBEdit::DBEdit(QWidget *parent)
    : QLineEdit(parent)
    , m_link(new FieldLink(this, [this] { showValue(); }))
{
    connect(this, &QLineEdit::textEdited, this, &DBEdit::store);
}

void DBEdit::setCharCase(CharCase::Mode mode)
{
    m_charCase = mode;
    setValidator(mode == CharCase::Normal ? nullptr : new CharCaseValidator(mode, this));
}

void DBEdit::setEditMask(const QString &designerMask)
{
    m_editMaskText = designerMask;
    m_mask = EditMask::fromDesigner(designerMask);
    setInputMask(m_mask.inputMask());
}

void DBEdit::showValue()
{
    const QVariant value = m_link->value();
    setText(value.isValid() ? value.toString() : QString());
    setCursorPosition(0);
}

void DBEdit::store()
{
    const QString stored = m_mask.storedValue(displayText());
    m_link->write(stored.trimmed().isEmpty() ? QVariant() : QVariant(stored));
}
