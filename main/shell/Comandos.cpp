/*
 * Builds the main window's command table, one static list whose entries each tie one or more
 * action object names to a required right, a failure text and an opener. The openers made by
 * modal<> build their window afresh at each run, while the phone list entry calls its report
 * function directly. TFrmPrincipal connects each named action to its entry, and run() checks the
 * right before opening anything.
 */
#include "Comandos.h"
#include "RelListaTelefonica.h"
#include "UInformacaoRegistro.h"
#include "U_CPR.h"
#include "U_Bens.h"
#include "U_CadGrupos.h"
#include "U_CadMinisterios.h"
#include "U_CadProfissoes.h"
#include "U_CadTratamentos.h"
#include "U_CadUsuario.h"
#include "U_Consultas.h"
#include "U_DadosDaIgreja.h"
#include "U_DizimosIndividuais.h"
#include "U_EnviarEmail.h"
#include "U_EmissaoCracha.h"
#include "U_EntradaSaida.h"
#include "U_Recibo.h"

// One line per command; an empty opener leaves the command disabled until its
// window is written. The built-in commands (leave, calculator, backup notice)
// belong to the main window itself and are not listed here.
const Comandos &comandos()
{
    // Built on the first call and kept for the program's whole life. TFrmPrincipal stores a
    // reference to it and keys its set of open windows on the addresses of these entries, so the
    // vector must never be resized or rebuilt while a main window exists. Right::None lets every
    // user in. An empty failure text makes run() show the exception's own text in a critical box
    // instead. Cadusers guards the user, church data and congregation windows alike.
    static const Comandos table = {
        {{"bt_usuarios", "UsuariosdoSoftware1"},
         Right::Cadusers,
         "Erro ao tentar exibir o formulário de Cadastro de Usuários !!",
         modal<TForm_Cad_Usuario>()},
        {{"bt_cpr", "CadastrodeMembros1"},
         Right::Membros,
         "Erro ao tentar exibir o formulário do CPR !!",
         modal<TForm_CPR>()},
        {{"bt_entradas", "CadastrodeEntradaeSaidas1"},
         Right::Entrada,
         "Erro ao tentar exibir o formulário de Entrada e Saída de Receitas !!",
         modal<TForm_CadEntradaSaida>()},
        {{"bt_tratamentos", "TratamentosdoMembros1"},
         Right::Tratamentos,
         "Erro ao tentar exibir o formulário do CadTratamento !!",
         modal<TForm_CadTratamento>()},
        {{"bt_grupos", "GruposdeMembros1"},
         Right::Grupos,
         "Erro ao tentar exibir o formulário do CadGrupos !!",
         modal<TForm_CadGrupos>()},
        {{"ToolButton2", "DizimosIndividuais1"},
         Right::Entrada,
         "Erro ao tentar exibir o formulário de Lançamento de Dízimos Individuais  !!",
         modal<TForm_DizimosIndividuais>()},
        {{"DadosdaIgreja1"},
         Right::Cadusers,
         "Erro ao tentar exibir o formulário de Dados da Igreja !!",
         modal<TForm_DadosDaIgreja>()},
        {{"CadastrodeCongregacoes1"},
         Right::Cadusers,
         "Erro ao tentar exibir o formulário de Cadastro de Ministérios !!",
         modal<TForm_CadMinisterios>()},
        {{"ToolButton3", "EmissaodeCrachas1"},
         Right::None,
         "Erro ao tentar exibir o formulário de Emissão de Crachás !!",
         modal<TForm_EmissaoCracha>()},
        {{"BensPatrimoniais1"},
         Right::None,
         "Erro ao tentar exibir o formulário de Bens Patrimoniais !!",
         modal<TForm_Bens>()},
        {{"bt_consultas", "bt_relatorios"}, Right::None, {}, modal<TForm_Consulta>()},
        {{"ProfissoesdosMembros1"}, Right::None, {}, modal<TForm_CadProfissoes>()},
        {{"ReciboPagamento1"}, Right::None, {}, modal<TFormRecibo>()},
        {{"EnvioEmailsSMS1"}, Right::None, {}, modal<TForm_EnviarEmail>()},
        {{"SobreoSoftware1"}, Right::None, {}, modal<TFrm_Informacao>()},
        {{"ListaTelefonica1"},
         Right::None,
         {},
         [](QWidget *owner, const UserRights &) { RelListaTelefonica::ListaTelefonica1Click(owner); }},
    };
    return table;
}
