#pragma once

#include <QDialog>

#include <memory>

class Dataset;

namespace Ui {
class TForm_CadTabelaSimples;
}

// The registers of one-name lookup tables (groups, forms of address,
// professions): one upper-case edit, a record navigator and an editable grid
// with zebra rows, all over the data module's shared dataset of the table.
// Typing into the grid follows the edit's upper case; a row is not stored
// without a name; Esc does not close the window.
// Inserting, changing, saving, cancelling and deleting go through the
// navigator and the grid alone; a row still used by members is not deleted.
class TForm_CadTabelaSimples : public QDialog
{
    Q_OBJECT
public:
    struct Definicao
    {
        QString titulo; // window caption
        QString rotulo; // label of the edit
        QString campo; // the name column
        QString tabela; // its table, for the in-use check
        Dataset *dataset; // the data module's dataset over the table
        bool fechaAoSair; // close the dataset with the window
    };

    TForm_CadTabelaSimples(QWidget *owner, const Definicao &definicao);
    ~TForm_CadTabelaSimples() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void FormCreate();
    void FormClose();
    // The edit's label without its colon: the grid column's title.
    QString titulo() const;

    std::unique_ptr<Ui::TForm_CadTabelaSimples> ui;
    Definicao m_definicao;
};
