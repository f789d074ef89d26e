#pragma once

#include "ImpressaoDoMembro.h"
#include "MembrosPorNome.h"
#include "PhotoStore.h"
#include "UserRights.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TForm_CPR;
}
class NetWorker;
class ResultadoDaBusca;
struct HttpReply;

// "Cadastro de Membros": one member at a time on three pages (personal
// data, other data, history), a search page, the member's photo from a file
// or the webcam, and the address from the postal code.
//
// Browse mode locks the controls marked "travado" in the form; "&Incluir",
// "&Alterar", "Obtem Foto", the webcam and the postal code put the window in
// edit mode, which "&Gravar" or "&Cancelar" ends. While a member is being
// inserted or changed the window does not move to another member: the row is
// saved or cancelled first, so no unchecked row is ever stored. A user whose
// rights say SO_CONSULTA "SIM" only reads: every control and every action
// that changes a member is off, in every mode.
class TForm_CPR : public QDialog
{
    Q_OBJECT
public:
    TForm_CPR(QWidget *owner, const UserRights &usuario);
    ~TForm_CPR() override;

    // The webcam window hands its picture over here (already stored in the
    // photo folder under `arquivo`).
    void recebeFotoDaWebCam(const QString &arquivo);
    QString nomeDoMembro() const;
    const PhotoStore &fotos() const { return m_fotos; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void BtnIncluirClick();
    void BtnAlterarClick();
    void BtnExcluirClick();
    void BtnGravarClick();
    void BtnCancelarClick();
    void BtnFecharClick();
    void bt_sugerirClick();
    void bt_LocalizaClick();
    void DBGrid1DblClick();
    void SpeedButton2Click();
    void BitBtn3Click();
    void btnWebCamClick();
    void btIncluiProfissaoClick();
    void btnBuscaCEPClick();
    void DBNavigator1Click(int botao);
    void btnFichaMembroFolhaInteiraClick();
    void BitBtn1Click();
    void btnFichaMembroMeiaFolhaClick();

private:
    void FormCreate();
    void FormShow();
    void FormClose();
    void habilita();
    void desabilita();
    void trava(bool travado);
    void editaMembroAtual();
    bool emEdicao() const { return m_emEdicao; }
    bool podeMudarDeMembro();
    void mostraMembro(qint64 codigo);
    void mostraMembroDaLista();
    void atualizaCabecalho();
    void atualizaIdade();
    void mostraFoto();
    void recebeEndereco(const HttpReply &resposta);
    ImpressaoDoMembro::MembroNaTela membroNaTela() const;
    void OutrosTabShow();
    void ComboBoxCartasChange();
    bool caixaDeCartas(QEvent *event);

    std::unique_ptr<Ui::TForm_CPR> ui;
    UserRights m_usuario;
    bool m_somenteConsulta = false;
    bool m_emEdicao = false;
    PhotoStore m_fotos{QString()};
    MembrosPorNome m_lista;
    ResultadoDaBusca *m_busca = nullptr;
    NetWorker *m_cep = nullptr;
    // Counts the member rows shown; an address is filled only into the
    // showing it was asked for.
    quint64 m_membroMostrado = 0;
    quint64 m_cepPedidoPara = 0;
    bool m_cartasListadas = false;
};
