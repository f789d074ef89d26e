#pragma once

#include "Money.h"

#include <QLineEdit>
#include <QString>

#include <optional>

class MoneyValidator;

// A one-line edit for an amount of money, typed and shown the Brazilian way
// ("1.234,56"). Keys that cannot lead to an amount (a letter, a third
// decimal) are refused as they are typed, with the reason shown beside the
// edit; when the edit loses the focus an amount is shown again with its
// thousands grouped and two decimals.
//
// For a dataset's column use DBMoneyEdit; this one is for amounts a window
// reads itself:  if (auto value = ui->edtValor->amount(&error)) ...
class MoneyEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit MoneyEdit(QWidget *parent = nullptr);

    // The amount typed, or nothing with the reason in Portuguese in `error`
    // (an empty edit is "Informe o valor.").
    std::optional<Money> amount(QString *error = nullptr) const;
    void setAmount(Money amount);
    // The reason the last refused key was refused (also shown beside the edit).
    QString refusal() const { return m_refusal; }

protected:
    void focusOutEvent(QFocusEvent *event) override;
    // Called when the focus leaves; shows an amount in its usual form.
    virtual void typingFinished();

private:
    void showRefusal();

    MoneyValidator *m_validator;
    QString m_refusal;
};
