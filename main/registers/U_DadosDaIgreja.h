#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TForm_DadosDaIgreja;
}

// "Dados da Igreja": the one row of church data, the settings the rest of
// the program reads (database path and photo folder in plain text, church
// name, pastor and logo path scrambled), the logo and background pictures
// copied into the data folder, the cash-book categories, the asset
// departments and types, and the wipe of the cash book.
//
// A database path that does not open is refused before anything is written,
// so a typing mistake cannot lock everyone out at the next start; the photo
// folder is stored with its final separator, as every reader joins it
// directly with a file name.
class TForm_DadosDaIgreja : public QDialog
{
    Q_OBJECT
public:
    explicit TForm_DadosDaIgreja(QWidget *owner = nullptr);
    ~TForm_DadosDaIgreja() override;

private slots:
    void BitBtn1Click();
    void bt_gravarClick();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn7Click();
    void BitBtn4Click();
    void TabSheet3Show();
    void DBNavigator_CategoriasClick();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void FormCreate();
    void FormClose();
    void recusaBancoQueNaoAbre(const QString &caminho) const;
    void gravaConfiguracoes();
    void mostraLogotipo();
    void mostraFundoDeTela();

    std::unique_ptr<Ui::TForm_DadosDaIgreja> ui;
    QString m_caminhoLido; // database path as the settings hold it
    // The settings name a server (wservidor): the window shows it and
    // changes no path, which the program does not use then.
    bool m_noServidor = false;
};

// Copies `origem` over `destino` whole or not at all: the copy is written
// beside the target and renamed over it only when complete. Creates the
// target's folder when missing. Raises std::runtime_error with the reason.
void CopyFile(const QString &origem, const QString &destino);
