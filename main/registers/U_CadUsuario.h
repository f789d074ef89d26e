#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TForm_Cad_Usuario;
}

// Register of the program's users and their rights (TBL_ACESSO through the
// data module's ADOTable_Acesso).
//
// Passwords are never shown: the grid has no password column and the
// password is typed twice into plain, unbound edits, then stored as a
// salted hash; leaving both empty keeps the stored one. A new user starts
// with every right "NAO". User names are unique, and the last user allowed
// into this register cannot lose that right nor be deleted. The data
// controls are editable only after "Inserir" or "Alterar", so every change
// passes through "Salvar" and its checks.
class TForm_Cad_Usuario : public QDialog
{
    Q_OBJECT
public:
    explicit TForm_Cad_Usuario(QWidget *owner = nullptr);
    ~TForm_Cad_Usuario() override;

private slots:
    void SpinserirClick();
    void SpalterarClick();
    void SpsalvarClick();
    void SpcancelarClick();
    void SpexcluirClick();
    void SpPriorClick();
    void SpNestClick();
    void SpeedButton1Click();

private:
    void FormCreate();
    void FormClose();
    void Habilita();
    void Desabilita();
    void Atualiza();
    void liberaEdicao(bool editando);
    void confereAntesDeGravar();
    void informa(const QString &texto, const QString &titulo = {});

    std::unique_ptr<Ui::TForm_Cad_Usuario> ui;
};
