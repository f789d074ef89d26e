#pragma once

#include "Dataset.h"
#include "PhotoStore.h"

#include <ReportDocument.h>

#include <QDialog>

#include <functional>
#include <memory>

namespace Ui {
class TForm_Bens;
}

// "Bens Patrimoniais": the register of the church's assets, one asset at a
// time in number order, with its photo, and the three printed asset lists
// of the page "Relatórios". The rules live in BensPatrimoniais and RelBens;
// this window binds them to its controls.
//
// The buttons follow the asset row: while it is being inserted or changed
// (by "&Incluir", "&Alterar", the photo buttons, or typing into a control)
// only "&Gravar" and "&Cancelar" act; moving with the navigator stores the
// pending row first, as the data layer does. Photos are copied into the
// photo folder and never deleted from here: members and assets share that
// folder by bare file name.
class TForm_Bens : public QDialog
{
    Q_OBJECT
public:
    explicit TForm_Bens(QWidget *owner = nullptr);
    ~TForm_Bens() override;

    const PhotoStore &fotos() const { return m_fotos; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private slots:
    void BtnIncluirClick();
    void BtnAlterarClick();
    void BtnExcluirClick();
    void BtnGravarClick();
    void BtnCancelarClick();
    void BtnFecharClick();
    void NavegadorClick();
    void btSugerirClick();
    void SpeedButton2Click();
    void BitBtn3Click();
    void BitBtn1Click();
    void btnRelatPorIgrejaClick();
    void btnRelatPorDeptoClick();

private:
    void FormCreate();
    void FormShow();
    void FormClose();
    void botoesNavegacao();
    void botoesEdicao();
    void editaBemAtual();
    void mostraFoto();
    // Builds the report (progress and Cancelar when long) and previews it.
    void mostra(const std::function<report::ReportDocument()> &monta);

    std::unique_ptr<Ui::TForm_Bens> ui;
    PhotoStore m_fotos{QString()};
    Dataset QueryBensGeral;
    Dataset QueryBensPorIgreja;
    Dataset QueryBensDepto;
};
