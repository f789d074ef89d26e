#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TForm_Dizimistas;
}

// "Mais Relatórios" of the tithes: the tithes of one congregation over a
// period, in the preview.
class TForm_Dizimistas : public QDialog
{
    Q_OBJECT
public:
    explicit TForm_Dizimistas(QWidget *owner = nullptr);
    ~TForm_Dizimistas() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void btnDizimistaPorIgrejaPeriodoClick();

    std::unique_ptr<Ui::TForm_Dizimistas> ui;
};
