#include "U_CadTabelaSimples.h"
#include "ui_U_CadTabelaSimples.h"

#include "FrmDM.h"
#include "HandlerGuard.h"
#include "RegistrosEmUso.h"


TForm_CadTabelaSimples::TForm_CadTabelaSimples(QWidget *owner, const Definicao &definicao)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , ui(std::make_unique<Ui::TForm_CadTabelaSimples>())
    , m_definicao(definicao)
{
    ui->setupUi(this);
    setWindowTitle(definicao.titulo);
    ui->lblCampo->setText(definicao.rotulo);
    connect(this, &QDialog::finished, this, guard(this, [this] { FormClose(); }));
    guarded(this, [this] { FormCreate(); });
}

TForm_CadTabelaSimples::~TForm_CadTabelaSimples() = default;

void TForm_CadTabelaSimples::FormCreate()
{
    Dataset *dados = m_definicao.dataset;
    ui->edtCampo->bind(dados, m_definicao.campo);
    ui->DBNavigator1->setDataset(dados);
    ui->DBGrid1->setDataset(dados, {{m_definicao.campo, m_definicao.campo, 300}});
    protegeExclusao(ui->DBNavigator1, dados, m_definicao.tabela);
    if (!dados->isActive())
        dados->open();
}

void TForm_CadTabelaSimples::FormClose()
{
    if (m_definicao.fechaAoSair)
        m_definicao.dataset->close();
}
