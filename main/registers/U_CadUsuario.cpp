/*
 * Runs the user register with its own Inserir, Alterar, Salvar, Cancelar and Excluir buttons
 * instead of a navigator. The data controls are bound to DS_DadosAcesso, while every handler acts
 * on ADOTable_Acesso through acesso(). Habilita and Desabilita switch the buttons and controls
 * between browsing and editing through liberaEdicao. Salvar runs confereAntesDeGravar, which
 * throws Recusa when a rule is broken, and only then posts. A Recusa text is shown as it is; any
 * other failure gets a fixed heading followed by the failure's own words. Two counting queries
 * over TBL_ACESSO back the unique-name rule and the last-administrator rule.
 */
#include "U_CadUsuario.h"
#include "ui_U_CadUsuario.h"

#include "ApplicationTitle.h"
#include "DatabaseError.h"
#include "EnterMovesFocus.h"
#include "EscapeKeepsOpen.h"
#include "FrmDM.h"
#include "HandlerGuard.h"
#include "NomeDeBusca.h"
#include "PasswordHash.h"
#include "PasswordRule.h"

#include <QMessageBox>

#include <stdexcept>

namespace {

// The right columns a new row starts with, each set to NAO on insert. SAIDA is among them although
// the grid has no column for it.
const QStringList kDireitos = {
    QStringLiteral("MEMBROS"),     QStringLiteral("TRATAMENTOS"), QStringLiteral("GRUPOS"),
    QStringLiteral("CADUSERS"),    QStringLiteral("ENTRADA"),     QStringLiteral("SAIDA"),
    QStringLiteral("SO_CONSULTA"),
};

// A save or delete the register's rules refuse; the text is shown as it is.
class Recusa : public std::runtime_error
{
public:
    // The text passes through UTF-8 in both directions, so accented messages come back intact from
    // what().
    explicit Recusa(const QString &texto)
        : std::runtime_error(texto.toStdString())
    { }
    QString texto() const { return QString::fromUtf8(what()); }
};

// The window's message with the failure's own words under it, so the user
// learns what to do about it (another user's change, a read-only file).
QString comMotivo(const QString &texto, const std::exception &falha)
{
    // A DatabaseError contributes its userMessage; any other exception contributes what().
    // Example: "Erro na Gravação." followed by a line break and the database's own message.
    const auto *banco = dynamic_cast<const DatabaseError *>(&falha);
    return texto + QLatin1Char('\n') + (banco ? banco->userMessage() : QString::fromUtf8(falha.what()));
}

Dataset &acesso()
{
    // Every handler reaches the users table through this one reference, so DM and its
    // ADOTable_Acesso must exist before any handler runs.
    return *DM->ADOTable_Acesso;
}

// Users other than the current row that may open this register.
qint64 outrosComAcessoAoCadastro()
{
    // A separate dataset on the shared connection runs the count without touching ADOTable_Acesso
    // and its pending row.
    Dataset contagem(&DM->ADOConexao);
    contagem.setSql(QStringLiteral("SELECT COUNT(*) AS N FROM TBL_ACESSO "
                                   "WHERE CADUSERS = 'SIM' AND CODIGO IS DISTINCT FROM :CODIGO"));
    // IS DISTINCT FROM is true against a null :CODIGO, as on a row still being inserted, so a new
    // user is compared with every stored user.
    contagem.setParam(QStringLiteral("CODIGO"), acesso().value(QStringLiteral("CODIGO")));
    contagem.open();
    return contagem.asInteger(QStringLiteral("N"));
}

bool nomeJaUsado(const QString &usuario)
{
    // Names compare without regard to case or accents, as the login and
    // the unique index on USUARIO_BUSCA find them.
    Dataset contagem(&DM->ADOConexao);
    contagem.setSql(QStringLiteral("SELECT COUNT(*) AS N FROM TBL_ACESSO "
                                   "WHERE USUARIO_BUSCA = :USUARIO AND CODIGO IS DISTINCT FROM :CODIGO"));
    contagem.setParam(QStringLiteral("USUARIO"), nomeDeBusca(usuario));
    contagem.setParam(QStringLiteral("CODIGO"), acesso().value(QStringLiteral("CODIGO")));
    contagem.open();
    return contagem.asInteger(QStringLiteral("N")) > 0;
}

} // namespace

TForm_Cad_Usuario::TForm_Cad_Usuario(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , ui(std::make_unique<Ui::TForm_Cad_Usuario>())
{
    ui->setupUi(this);
    ui->SpPrior->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    ui->SpNest->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
    EnterMovesFocus::install(this);
    EscapeKeepsOpen::install(this);

    connect(ui->Spinserir, &QToolButton::clicked, this, &TForm_Cad_Usuario::SpinserirClick);
    connect(ui->Spalterar, &QToolButton::clicked, this, &TForm_Cad_Usuario::SpalterarClick);
    connect(ui->Spsalvar, &QToolButton::clicked, this, &TForm_Cad_Usuario::SpsalvarClick);
    connect(ui->Spcancelar, &QToolButton::clicked, this, &TForm_Cad_Usuario::SpcancelarClick);
    connect(ui->Spexcluir, &QToolButton::clicked, this, &TForm_Cad_Usuario::SpexcluirClick);
    connect(ui->SpPrior, &QToolButton::clicked, this, &TForm_Cad_Usuario::SpPriorClick);
    connect(ui->SpNest, &QToolButton::clicked, this, &TForm_Cad_Usuario::SpNestClick);
    connect(ui->SpeedButton1, &QToolButton::clicked, this, &TForm_Cad_Usuario::SpeedButton1Click);
    // FormClose runs on finished, so ADOTable_Acesso is closed however the dialog ends.
    connect(this, &QDialog::finished, this, guard(this, [this] { FormClose(); }));

    guarded(this, [this] { FormCreate(); });
}

TForm_Cad_Usuario::~TForm_Cad_Usuario() = default;

void TForm_Cad_Usuario::FormCreate()
{
    // Starts in browse mode: the moving and starting buttons are on, the data controls are locked
    // and the password edits are empty.
    Habilita();
    Dataset *dados = DM->DS_DadosAcesso;
    ui->USUARIO->bind(dados);
    for (DBComboBox *direito : ui->GroupBox1->findChildren<DBComboBox *>())
        direito->bind(dados);
    ui->DBGrid1->setDataset(dados,
                            {
                                {QStringLiteral("CODIGO"), QStringLiteral("Código"), 60},
                                {QStringLiteral("USUARIO"), QStringLiteral("Usuário"), 160},
                                {QStringLiteral("MEMBROS"), QStringLiteral("Membros"), 75},
                                {QStringLiteral("TRATAMENTOS"), QStringLiteral("Tratamentos"), 95},
                                {QStringLiteral("GRUPOS"), QStringLiteral("Grupos"), 70},
                                {QStringLiteral("CADUSERS"), QStringLiteral("Cad. Usuários"), 95},
                                {QStringLiteral("ENTRADA"), QStringLiteral("Entradas/Saídas"), 105},
                                {QStringLiteral("SO_CONSULTA"), QStringLiteral("Só Consulta"), 95},
                            });
    dados->open();
}

void TForm_Cad_Usuario::FormClose()
{
    acesso().close();
}

void TForm_Cad_Usuario::informa(const QString &texto, const QString &titulo)
{
    QMessageBox::information(this, titulo.isEmpty() ? applicationTitle() : titulo, texto);
}

// The only place that sets the two modes. With editando true, only Salvar, Cancelar and the data
// controls are enabled. With false, only the browse buttons are enabled and both password edits
// are cleared, so a typed password never outlives a save or a cancel.
void TForm_Cad_Usuario::liberaEdicao(bool editando)
{
    ui->Spinserir->setEnabled(!editando);
    ui->Spalterar->setEnabled(!editando);
    ui->Spexcluir->setEnabled(!editando);
    ui->SpPrior->setEnabled(!editando);
    ui->SpNest->setEnabled(!editando);
    ui->Spcancelar->setEnabled(editando);
    ui->Spsalvar->setEnabled(editando);
    ui->USUARIO->setReadOnly(!editando);
    ui->edtSenha->setEnabled(editando);
    ui->edtConfirmaSenha->setEnabled(editando);
    ui->GroupBox1->setEnabled(editando);
    if (!editando) {
        ui->edtSenha->clear();
        ui->edtConfirmaSenha->clear();
    }
}

void TForm_Cad_Usuario::Habilita()
{
    // Habilita means browse mode here: it calls liberaEdicao with false.
    liberaEdicao(false);
}

void TForm_Cad_Usuario::Desabilita()
{
    // Desabilita means edit mode here: it calls liberaEdicao with true.
    liberaEdicao(true);
}

void TForm_Cad_Usuario::Atualiza()
{
    // Closing and then opening reads the table again from the database.
    acesso().close();
    acesso().open();
}

void TForm_Cad_Usuario::SpinserirClick()
{
    Desabilita();
    try {
        acesso().append();
        // Every right is set to NAO straight after append, so a new row never starts with a right
        // granted.
        for (const QString &direito : kDireitos)
            acesso().setField(direito, QStringLiteral("NAO"));
        ui->USUARIO->setFocus();
    } catch (const std::exception &falha) {
        informa(comMotivo(QStringLiteral("Erro na inserção."), falha));
    }
}

void TForm_Cad_Usuario::SpalterarClick()
{
    Desabilita();
    try {
        acesso().edit();
        ui->USUARIO->setFocus();
    } catch (const std::exception &falha) {
        informa(comMotivo(QStringLiteral("Erro na Alteração."), falha));
    }
}

void TForm_Cad_Usuario::confereAntesDeGravar()
{
    // The name is trimmed for every check below, so "  ana " is checked as "ana".
    const QString usuario = acesso().asString(QStringLiteral("USUARIO")).trimmed();
    if (usuario.isEmpty())
        throw Recusa(QStringLiteral("Informe o nome do usuário."));
    if (nomeJaUsado(usuario))
        throw Recusa(QStringLiteral("Já existe um usuário com o nome %1.").arg(usuario));

    const QString senha = ui->edtSenha->text();
    // The match is checked before emptiness, so one empty edit next to one filled edit is refused
    // as a mismatch.
    if (senha != ui->edtConfirmaSenha->text())
        throw Recusa(QStringLiteral("As senhas digitadas não conferem."));
    // Only an insert requires a password; in the Edit state both edits empty leave SENHA as
    // stored.
    if (senha.isEmpty() && acesso().state() == Dataset::State::Insert)
        throw Recusa(QStringLiteral("Informe a senha do novo usuário."));
    // An empty password keeps a changed user's own.
    if (!senha.isEmpty())
        if (const QString problema = PasswordRule::problem(senha, usuario); !problema.isEmpty())
            throw Recusa(problema);

    // Checks CADUSERS as edited on this row. When it is no longer SIM and no other user has SIM,
    // the save is refused. Example: with two users holding SIM, if one loses it the count of
    // others is 1, so the save goes on.
    if (acesso().asString(QStringLiteral("CADUSERS")) != QLatin1String("SIM")
        && outrosComAcessoAoCadastro() == 0)
        throw Recusa(QStringLiteral("Este é o único usuário com acesso a Cad. Usuários: "
                                    "esse acesso não pode ser retirado."));
    // The hash is written last, after every check has passed, so a refused save leaves SENHA
    // untouched in the row.
    if (!senha.isEmpty())
        acesso().setField(QStringLiteral("SENHA"), PasswordHash::hash(senha));
}

void TForm_Cad_Usuario::SpsalvarClick()
{
    try {
        confereAntesDeGravar();
        // A post that returns false is reported as nothing typed, through Recusa like the rule
        // failures.
        if (!acesso().post())
            throw Recusa(QStringLiteral("Nenhum dado do usuário foi digitado: nada foi gravado."));
    } catch (const Recusa &recusa) {
        informa(recusa.texto());
        return;
    } catch (const std::exception &falha) {
        informa(comMotivo(QStringLiteral("Erro na Gravação."), falha));
        return;
    }
    // Habilita runs only after a successful post; it locks the controls and clears the password
    // edits.
    informa(QStringLiteral("Registro Salvo com sucesso!"), QStringLiteral("Salvar"));
    Habilita();
}

void TForm_Cad_Usuario::SpcancelarClick()
{
    try {
        acesso().cancel();
        Habilita();
        // Atualiza rereads the table after the pending row has been discarded.
        Atualiza();
    } catch (const std::exception &falha) {
        informa(comMotivo(QStringLiteral("Erro na Cancelamento."), falha));
    }
}

void TForm_Cad_Usuario::SpexcluirClick()
{
    ui->Spcancelar->setEnabled(false);
    ui->Spsalvar->setEnabled(false);
    QMessageBox pergunta(QMessageBox::Question, QStringLiteral("Cuidado!!!"),
                         QStringLiteral("Confirma a Exclusão?"), QMessageBox::Yes | QMessageBox::No, this);
    // No is the default button, so pressing Enter alone does not delete.
    pergunta.setDefaultButton(QMessageBox::No);
    if (pergunta.exec() != QMessageBox::Yes)
        return;
    try {
        // Deleting a row with CADUSERS = SIM is refused when no other user has it, which keeps at
        // least one user able to open this register.
        if (acesso().asString(QStringLiteral("CADUSERS")) == QLatin1String("SIM")
            && outrosComAcessoAoCadastro() == 0)
            throw Recusa(QStringLiteral("Este é o único usuário com acesso a Cad. Usuários: "
                                        "ele não pode ser excluído."));
        acesso().remove();
        // After the removal the table is reread, then the window returns to browse mode.
        Atualiza();
        Habilita();
    } catch (const Recusa &recusa) {
        informa(recusa.texto());
    } catch (const std::exception &falha) {
        informa(comMotivo(QStringLiteral("Erro na Gravação."), falha));
    }
}

void TForm_Cad_Usuario::SpPriorClick()
{
    guarded(this, [] { acesso().prior(); });
}

void TForm_Cad_Usuario::SpNestClick()
{
    guarded(this, [] { acesso().next(); });
}

void TForm_Cad_Usuario::SpeedButton1Click()
{
    // close goes through the dialog's close handling, which ends with finished and so runs
    // FormClose.
    close();
}
