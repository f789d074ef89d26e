#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TFormRecibo;
}

// The payment receipt: the favoured party, the amount (written out in words
// as it is typed) and what it refers to, printed with the church's data.
// Nothing is stored.
class TFormRecibo : public QDialog
{
    Q_OBJECT
public:
    explicit TFormRecibo(QWidget *owner = nullptr);
    ~TFormRecibo() override;

private:
    void Edit_ValorChange();
    void btn_ImprimeReciboClick();

    std::unique_ptr<Ui::TFormRecibo> ui;
};
