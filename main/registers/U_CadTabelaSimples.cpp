/*
 * Drives every one-name register from the Definicao it receives. The constructor sets the caption
 * and the label. FormCreate then binds the edit, the navigator and the grid's single upper-case
 * column to the definition's dataset, adds the in-use check and opens the dataset if it is closed.
 * Closing is refused while postPendingRows returns false. Once the dialog finishes, FormClose
 * closes the dataset only when fechaAoSair is set.
 */
#include "U_CadTabelaSimples.h"
#include "ui_U_CadTabelaSimples.h"

#include "FrmDM.h"
#include "HandlerGuard.h"
#include "PendingRows.h"
#include "EscapeKeepsOpen.h"
#include "RegistrosEmUso.h"

#include <QCloseEvent>

TForm_CadTabelaSimples::TForm_CadTabelaSimples(QWidget *owner, const Definicao &definicao)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , ui(std::make_unique<Ui::TForm_CadTabelaSimples>())
    , m_definicao(definicao)
{
    ui->setupUi(this);
    setWindowTitle(definicao.titulo);
    ui->lblCampo->setText(definicao.rotulo);
    EscapeKeepsOpen::install(this);
    // finished is used here rather than closeEvent, so FormClose runs however the dialog ends,
    // through accept, reject or the close button.
    connect(this, &QDialog::finished, this, guard(this, [this] { FormClose(); }));
    guarded(this, [this] { FormCreate(); });
}

TForm_CadTabelaSimples::~TForm_CadTabelaSimples() = default;

void TForm_CadTabelaSimples::FormCreate()
{
    Dataset *dados = m_definicao.dataset;
    ui->edtCampo->bind(dados, m_definicao.campo);
    ui->DBNavigator1->setDataset(dados);
    ui->DBGrid1->setDataset(dados,
                            {{m_definicao.campo, titulo(), 300, GridColumn::Kind::Text, CharCase::Upper}});
    protegeRegistro(ui->DBNavigator1, dados, m_definicao.tabela, m_definicao.campo, titulo());
    if (!dados->isActive())
        dados->open();
}

QString TForm_CadTabelaSimples::titulo() const
{
    // Example: the label "Profissão:" yields "Profissão". Every colon is removed, not only the
    // last one.
    QString rotulo = m_definicao.rotulo;
    return rotulo.remove(QLatin1Char(':')).trimmed();
}

void TForm_CadTabelaSimples::closeEvent(QCloseEvent *event)
{
    if (!postPendingRows(this, {m_definicao.dataset}))
        return event->ignore();
    QDialog::closeEvent(event);
}

void TForm_CadTabelaSimples::FormClose()
{
    if (m_definicao.fechaAoSair)
        m_definicao.dataset->close();
}
