#pragma once

#include <QMainWindow>

#include <memory>

namespace Ui {
class TFormPrincipal;
}
namespace report {
class ReportDesigner;
}

// The card printer's main window: the card designer on the left, the queued
// members on the right with their count, and "Atualizar Dados" to read the
// queue again (rows queued in Vesmar meanwhile show only then, in the grid,
// the count and the cards alike).
//
// Without a database connection the count reads "..." and the designer is
// disabled; nothing is written anywhere.
class TFormPrincipal : public QMainWindow
{
    Q_OBJECT
public:
    explicit TFormPrincipal(QWidget *parent = nullptr);
    ~TFormPrincipal() override;

    // What the window does when first shown; public for tests that drive it
    // without showing it.
    void FormShow();
    void btnAtualizarDadosClick();

    report::ReportDesigner *designer() const { return m_designer; }
    QString caminhoFotos() const { return CaminhoFotos; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void mostraTotal();
    bool podeFechar();

    std::unique_ptr<Ui::TFormPrincipal> ui;
    report::ReportDesigner *m_designer = nullptr;
    QString CaminhoFotos;
    bool m_shown = false;
};
