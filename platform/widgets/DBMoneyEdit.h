#pragma once

#include "FieldLink.h"
#include "MoneyEdit.h"

// A money edit bound to a Money column of a Dataset (an INTEGER of
// ten-thousandths): shows "1.234,56", and each amount the user types goes to
// the row as it is typed, so a save from a toolbar that does not take the
// focus stores what is on screen. An empty edit stores NULL.
//
// A text left unfinished when the focus leaves ("1." or "-") is refused with
// its reason and the stored amount shown again; a save while such a text is
// on screen is refused with the same reason. The row never holds anything
// but an amount the user saw.
//
//   ui->VALOR->bind(DM->Query_Dizimos, "VALOR");
class DBMoneyEdit : public MoneyEdit
{
    Q_OBJECT
    Q_PROPERTY(QString dataField MEMBER m_dataField)

public:
    explicit DBMoneyEdit(QWidget *parent = nullptr);

    void bind(Dataset *dataset, const QString &field = {});
    FieldLink *link() const { return m_link; }
    // The window's own lock; the edit is read-only as well while its row is
    // not being edited (see FieldLink).
    void setReadOnly(bool readOnly) { m_link->setReadOnly(readOnly); }

protected:
    void typingFinished() override;

private:
    void showValue();
    void store();

    FieldLink *m_link;
    QString m_dataField;
};
