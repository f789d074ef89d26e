#pragma once

#include "CharCase.h"
#include "EditMask.h"
#include "FieldLink.h"

#include <QLineEdit>

// A one-line edit bound to a text or number field of a Dataset. Declared in
// the window's form with its field, case and edit mask; the window binds it
// to its dataset:  ui->NOME_GRUPO->bind(DM->Query_Grupos, "NOME_GRUPO");
// (the field defaults to the dataField property, or the object name).
//
// An empty edit, or one of blanks only, stores NULL. With an edit mask, the stored value follows the
// mask's keep-literals flag ("00000\-999;1;_" stores "12345-678"). A masked
// edit left neither empty nor complete ("123__-___") refuses the row's save
// with a message; the incomplete text is never stored.
class DBEdit : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(QString dataField MEMBER m_dataField)
    Q_PROPERTY(CharCase::Mode charCase READ charCase WRITE setCharCase)
    Q_PROPERTY(QString editMask READ editMask WRITE setEditMask)

public:
    explicit DBEdit(QWidget *parent = nullptr);

    void bind(Dataset *dataset, const QString &field = {});
    FieldLink *link() const { return m_link; }
    // The window's own lock; the edit is read-only as well while its row is
    // not being edited (see FieldLink).
    void setReadOnly(bool readOnly) { m_link->setReadOnly(readOnly); }
    // Something is typed through the mask, but not all it asks for.
    bool isIncomplete() const;

    CharCase::Mode charCase() const { return m_charCase; }
    void setCharCase(CharCase::Mode mode);
    QString editMask() const { return m_editMaskText; }
    void setEditMask(const QString &designerMask);

private:
    void showValue();
    void store();

    FieldLink *m_link;
    QString m_dataField;
    CharCase::Mode m_charCase = CharCase::Normal;
    QString m_editMaskText;
    EditMask m_mask;
};
