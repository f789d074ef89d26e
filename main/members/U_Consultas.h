#pragma once

#include "ConsultasMembros.h"
#include "Dataset.h"

#include <QDialog>

#include <array>
#include <memory>
#include <optional>

namespace Ui {
class TForm_Consulta;
}
class QLabel;

// "Consultas e Relatórios": members found by group and congregation, by
// birthday month, by active state with form of address and congregation,
// by month of baptism, admission or wedding, by neighbourhood, and the
// general list in five orders, each printable; and the member counts per
// form of address and marital status. The window only reads: every grid is
// read-only. The rules live in ConsultasMembros and RelConsultas.
//
// Each page remembers its own last search, and its "Imprimir" prints that
// search again ("Parametrizado" and "Por Datas" share the data module's
// member list, so what their grids show may come from the other page; the
// grids of "Grupos", "Relatório Geral de Membros" and "Por Bairro" read
// their own search a page at a time).
class TForm_Consulta : public QDialog
{
    Q_OBJECT
public:
    explicit TForm_Consulta(QWidget *owner = nullptr);
    ~TForm_Consulta() override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private slots:
    void btConsultarGruposClick();
    void btConsultarAniClick();
    void btConsultarParaClick();
    void btConsultarDatasClick();
    void btConsultarGeralClick();
    void btConsultarBairroClick();
    void btImprimirGruposClick();
    void btImprimirAniClick();
    void bt_imprimirParaClick();
    void BitBtn1Click();
    void btImprimirClick();
    void btImprimeBairroClick();

private:
    using Pagina = ConsultasMembros::Pagina;

    void FormCreate();
    void FormShow();
    void FormClose();
    void paginaMostrada(int indice);
    void contaTratamentos();
    void contaEstadoCivil();
    // Runs `busca` on `lista`, writes the count on `contagem` and keeps the
    // search for the page's "Imprimir".
    void consulta(Pagina pagina, Dataset *lista, const ConsultasMembros::Busca &busca, QLabel *contagem);
    // The same for a grid read a page at a time: `grade` reads the first
    // page of `lista`, the count (when the page shows one) comes from the
    // list's own count statement, and `impressao` (the same members at
    // once) is kept for "Imprimir".
    void consultaPorPaginas(Pagina pagina, LinhasPorPagina *grade, const ListaOrdenada &lista,
                            const ConsultasMembros::Busca &impressao, QLabel *contagem);
    void imprime(Pagina pagina);
    void informa(const QString &texto);

    std::unique_ptr<Ui::TForm_Consulta> ui;
    std::array<std::optional<ConsultasMembros::Busca>, 6> m_ultimaBusca;
    std::array<int, 6> m_encontrados{};
    // The grids of "Grupos", "Relatório Geral de Membros" and "Por Bairro".
    LinhasPorPagina *m_grupos = nullptr;
    LinhasPorPagina *m_geral = nullptr;
    LinhasPorPagina *m_bairro = nullptr;
};
