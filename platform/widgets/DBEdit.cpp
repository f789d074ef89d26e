/*
 * Binds a line edit to a text field. Each keystroke stores the shown text through the edit mask.
 * bind also adds a post check that refuses the save while a masked text is only partly typed.
 */
#include "DBEdit.h"

#include "Dataset.h"
#include "PostChecks.h"
#include "SingleLineText.h"

#include <stdexcept>

DBEdit::DBEdit(QWidget *parent)
    : QLineEdit(parent)
    , m_link(new FieldLink(this, [this] { showValue(); }))
{
    connect(this, &QLineEdit::textEdited, this, &DBEdit::store);
}

void DBEdit::bind(Dataset *dataset, const QString &field)
{
    m_link->bind(dataset, field);
    PostChecks::add(dataset, this, [this](Dataset &) {
        if (isIncomplete())
            throw std::runtime_error(QStringLiteral("O campo %1 está incompleto: complete-o ou apague-o.")
                                         .arg(m_link->field())
                                         .toStdString());
    });
}

bool DBEdit::isIncomplete() const
{
    // True only with a mask, some typed content and input the mask does not yet accept; the mask's
    // blanks alone give an empty stored value and do not count.
    return !m_editMaskText.isEmpty() && !m_mask.storedValue(displayText()).isEmpty() && !hasAcceptableInput();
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
    // Starting the cursor at 0 shows a long value from its beginning.
    setCursorPosition(0);
}

void DBEdit::store()
{
    // The text shown already has spaces for most control characters, but
    // not for a TAB.
    const QString stored = m_mask.storedValue(singleLineText(displayText()));
    m_link->write(stored.trimmed().isEmpty() ? QVariant() : QVariant(stored));
}
