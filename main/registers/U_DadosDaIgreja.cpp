/*
 * Edits the church's own data and the settings tied to it across tab pages. The church row sits
 * over ADOQueryDadosIgreja; three small lookup tables (categories, departments and types) are
 * typed into grids; the page also holds the database and photo paths and the logo and background
 * pictures, which are copied into the data folder. The church row changes only after BitBtn1
 * starts an edit, and only bt_gravar stores it, posting the row before it writes the settings
 * file. The controls are bound to the DS_ datasets, while opening, posting and closing act on the
 * matching queries. On close the lookup tables are posted; when the dialog finishes, all four
 * datasets are closed.
 */
#include "U_DadosDaIgreja.h"
#include "ui_U_DadosDaIgreja.h"

#include "AppPaths.h"
#include "Codifica.h"
#include "EnterMovesFocus.h"
#include "EscapeKeepsOpen.h"
#include "FrmDM.h"
#include "HandlerGuard.h"
#include "PendingRows.h"
#include "IniFile.h"
#include "RegistrosEmUso.h"
#include "VesmarFiles.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPixmap>
#include <QSaveFile>

#include <stdexcept>

namespace {

// Settings section that holds the database path and the photo folder.
const QString kBaseDados = QStringLiteral("BaseDados");
constexpr int kTamanhoCaminhoLogo = 50; // width of TBL_DADOS_IGREJA.LOGO_IGREJA

// [[noreturn]] lets a failed branch end with this call and no following return.
[[noreturn]] void falha(const QString &texto)
{
    throw std::runtime_error(texto.toStdString());
}

// An empty preview for a picture that is not there yet (no logo chosen, no
// background copied), rather than an error at every opening.
void mostraFigura(QLabel *quadro, const QString &arquivo)
{
    // A null pixmap clears the label. A file that fails to load also leaves the pixmap null, so
    // the preview is simply empty.
    QPixmap figura;
    if (!arquivo.isEmpty())
        figura.load(arquivo);
    quadro->setPixmap(figura);
}

} // namespace

// Copies in blocks of 65536 bytes through QSaveFile, so the destination is replaced only at commit
// and a copy that fails part way leaves the earlier file unchanged. Each failure throws through
// falha with the file name and Qt's error text.
void CopyFile(const QString &origem, const QString &destino)
{
    // Copying a file onto itself would empty it; a missing file has no
    // canonical path, so only existing files are compared.
    const QFileInfo deOnde(origem);
    const QFileInfo paraOnde(destino);
    if (deOnde.exists() && paraOnde.exists() && deOnde.canonicalFilePath() == paraOnde.canonicalFilePath())
        falha(QStringLiteral("O arquivo \"%1\" já é a cópia usada pelo programa.").arg(origem));
    QFile entrada(origem);
    if (!entrada.open(QIODevice::ReadOnly))
        falha(QStringLiteral("Não foi possível ler \"%1\": %2").arg(origem, entrada.errorString()));
    // The destination folder is created first, so the first copy into a new data folder can
    // succeed.
    if (!QDir().mkpath(QFileInfo(destino).absolutePath()))
        falha(QStringLiteral("Não foi possível criar a pasta de \"%1\".").arg(destino));
    QSaveFile saida(destino);
    if (!saida.open(QIODevice::WriteOnly))
        falha(QStringLiteral("Não foi possível gravar \"%1\": %2").arg(destino, saida.errorString()));
    while (!entrada.atEnd()) {
        const QByteArray bloco = entrada.read(1 << 16);
        // An empty block with an error ends the copy; an empty block without one leaves the
        // decision to atEnd.
        if (bloco.isEmpty() && entrada.error() != QFile::NoError)
            falha(QStringLiteral("Não foi possível ler \"%1\": %2").arg(origem, entrada.errorString()));
        if (saida.write(bloco) != bloco.size())
            falha(QStringLiteral("Não foi possível gravar \"%1\": %2").arg(destino, saida.errorString()));
    }
    // commit puts the finished copy in place of the destination; until then any older copy stays
    // intact.
    if (!saida.commit())
        falha(QStringLiteral("Não foi possível gravar \"%1\": %2").arg(destino, saida.errorString()));
}

TForm_DadosDaIgreja::TForm_DadosDaIgreja(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , ui(std::make_unique<Ui::TForm_DadosDaIgreja>())
{
    ui->setupUi(this);
    // The first tab is selected on every opening, whatever page was current in the designer form.
    ui->PageControl1->setCurrentWidget(ui->TabSheet1);
    EnterMovesFocus::install(this);
    EscapeKeepsOpen::install(this);

    connect(ui->BitBtn1, &QPushButton::clicked, this, guard(this, [this] { BitBtn1Click(); }));
    connect(ui->bt_gravar, &QPushButton::clicked, this, guard(this, [this] { bt_gravarClick(); }));
    connect(ui->BitBtn2, &QPushButton::clicked, this, guard(this, [this] { BitBtn2Click(); }));
    connect(ui->BitBtn3, &QPushButton::clicked, this, guard(this, [this] { BitBtn3Click(); }));
    connect(ui->BitBtn7, &QPushButton::clicked, this, guard(this, [this] { BitBtn7Click(); }));
    connect(ui->BitBtn4, &QPushButton::clicked, this, guard(this, [this] { BitBtn4Click(); }));
    // currentChanged passes only an index, so the page is compared as a widget. Showing the third
    // tab reopens Query_Categorias if it has been closed.
    connect(ui->PageControl1, &QTabWidget::currentChanged, this, guard(this, [this](int) {
                if (ui->PageControl1->currentWidget() == ui->TabSheet3)
                    TabSheet3Show();
            }));
    connect(ui->DBNavigator_Categorias, &DBNavigator::clicked, this,
            &TForm_DadosDaIgreja::DBNavigator_CategoriasClick);
    // FormClose runs on finished, so the four datasets are closed however the dialog ends.
    connect(this, &QDialog::finished, this, guard(this, [this] { FormClose(); }));

    guarded(this, [this] { FormCreate(); });
}

TForm_DadosDaIgreja::~TForm_DadosDaIgreja() = default;

void TForm_DadosDaIgreja::FormCreate()
{
    // The background path shown is always the program's own copy in the data folder, not the place
    // the user picked it from.
    ui->txtFundoTela->setText(AppPaths::dataFile(QStringLiteral("ImagemFundo.jpg")));

    Dataset *igreja = DM->DS_DadosIgreja;
    for (DBEdit *campo : ui->TabSheet1->findChildren<DBEdit *>())
        campo->bind(igreja);
    ui->CATEGORIA->bind(DM->DS_Categorias);
    ui->TIPO->bind(DM->DS_Categorias);
    ui->DBGrid1->setDataset(DM->DS_Categorias,
                            {{QStringLiteral("CATEGORIA"), QStringLiteral("Categoria"), 260,
                              GridColumn::Kind::Text, CharCase::Upper},
                             {QStringLiteral("TIPO"), QStringLiteral("Tipo"), 100}});
    ui->DBNavigator_Categorias->setDataset(DM->DS_Categorias);
    ui->DBGridDepartamentos->setDataset(
        DM->DS_Departamentos, {{QStringLiteral("DEPARTAMENTO"), QStringLiteral("Departamento"), 260}});
    ui->DBNavigatorDepartamentos->setDataset(DM->DS_Departamentos);
    ui->DBGridTipos->setDataset(DM->DS_Tipos, {{QStringLiteral("TIPO"), QStringLiteral("Tipo"), 260}});
    ui->DBNavigatorTipos->setDataset(DM->DS_Tipos);
    protegeRegistro(ui->DBNavigator_Categorias, DM->Query_Categorias, QStringLiteral("TBL_CATEGORIAS"),
                    QStringLiteral("CATEGORIA"), QStringLiteral("Categoria"));
    protegeRegistro(ui->DBNavigatorDepartamentos, DM->Query_Departamentos,
                    QStringLiteral("TBL_DEPARTAMENTOS"), QStringLiteral("DEPARTAMENTO"),
                    QStringLiteral("Departamento"));
    protegeRegistro(ui->DBNavigatorTipos, DM->Query_Tipos, QStringLiteral("TBL_TIPOS"),
                    QStringLiteral("TIPO"), QStringLiteral("Tipo"));

    // Each dataset is opened only if it is closed, so one that is already open keeps its position.
    for (Dataset *dados :
         {DM->ADOQueryDadosIgreja, DM->Query_Departamentos, DM->Query_Tipos, DM->Query_Categorias})
        if (!dados->isActive())
            dados->open();

    const IniFile ini(AppPaths::settingsFile());
    const auto banco = VesmarFiles::ChurchDatabaseLocation::fromSettings();
    // With a server connection the path field shows the server name, read-only, and the browse
    // button is disabled, since there is no local file to pick.
    m_noServidor = banco.onServer();
    // Holds the path as it was read, so that after saving the code can tell whether it changed.
    m_caminhoLido = banco.file;
    if (m_noServidor) {
        ui->lblCaminhoBase->setText(QStringLiteral("Servidor do banco de Dados:"));
        ui->EditCaminhoBaseDados->setText(banco.server);
        ui->EditCaminhoBaseDados->setReadOnly(true);
        ui->BitBtn2->setEnabled(false);
    } else {
        ui->EditCaminhoBaseDados->setText(m_caminhoLido);
    }
    ui->EditCaminhoFotos->setText(ini.readString(kBaseDados, QStringLiteral("wcaminho_fotos")));
    mostraLogotipo();
    mostraFundoDeTela();
}

void TForm_DadosDaIgreja::closeEvent(QCloseEvent *event)
{
    // The three small tables are typed into their grids; what is on screen
    // is kept. The church row itself is stored only by "&Gravar".
    if (!postPendingRows(this, {DM->Query_Categorias, DM->Query_Departamentos, DM->Query_Tipos}))
        return event->ignore();
    QDialog::closeEvent(event);
}

void TForm_DadosDaIgreja::FormClose()
{
    // Runs on finished, after closeEvent has already posted the three lookup tables.
    for (Dataset *dados :
         {DM->Query_Categorias, DM->ADOQueryDadosIgreja, DM->Query_Departamentos, DM->Query_Tipos})
        dados->close();
}

void TForm_DadosDaIgreja::mostraLogotipo()
{
    mostraFigura(ui->Image1, ui->LOGO_IGREJA->text());
}

void TForm_DadosDaIgreja::mostraFundoDeTela()
{
    mostraFigura(ui->Image2, ui->txtFundoTela->text());
}

void TForm_DadosDaIgreja::BitBtn1Click()
{
    // BitBtn1 is the only thing that puts the church row into edit and enables Gravar.
    DM->ADOQueryDadosIgreja->edit();
    ui->bt_gravar->setEnabled(true);
}

void TForm_DadosDaIgreja::recusaBancoQueNaoAbre(const QString &caminho) const
{
    // A server database is not checked here, and its path is not written either.
    if (m_noServidor)
        return;
    if (caminho.trimmed().isEmpty())
        falha(QStringLiteral("Informe o caminho do banco de dados."));
    // The database already in use is accepted without a test open. Canonical paths make two
    // spellings of the same file compare equal. A missing file has an empty canonical path, so it
    // goes on to the test open.
    if (QFileInfo(caminho).canonicalFilePath() == QFileInfo(DM->ADOConexao.path()).canonicalFilePath())
        return;
    Database teste(QStringLiteral("TesteCaminhoBaseDados"));
    // A separately named connection, opened read-only, only proves that the file opens.
    if (!teste.open(caminho, Database::Access::ReadOnly))
        falha(QStringLiteral("O banco de dados \"%1\" não pode ser aberto: %2\n"
                             "O caminho não foi gravado.")
                  .arg(caminho, teste.lastError()));
}

void TForm_DadosDaIgreja::gravaConfiguracoes()
{
    QString fotos = ui->EditCaminhoFotos->text();
    // Example: "C:/Fotos" becomes "C:/Fotos/". An empty folder stays empty and is written as
    // empty.
    if (!fotos.isEmpty() && !fotos.endsWith(QLatin1Char('/')))
        fotos += QLatin1Char('/');
    ui->EditCaminhoFotos->setText(fotos);

    IniFile ini(AppPaths::settingsFile());
    ini.beginUpdate();
    writeDados(ini, QStringLiteral("wnome"), ui->NOME_IGREJA->text());
    writeDados(ini, QStringLiteral("wpastor"), ui->PASTOR_PRESIDENTE->text());
    writeDados(ini, QStringLiteral("wlogo"), ui->LOGO_IGREJA->text());
    // With a server connection the stored path is left as it was, since the field then holds the
    // server name.
    if (!m_noServidor)
        ini.writeString(kBaseDados, QStringLiteral("wcaminho"), ui->EditCaminhoBaseDados->text());
    ini.writeString(kBaseDados, QStringLiteral("wcaminho_fotos"), fotos);
    ini.endUpdate();
}

void TForm_DadosDaIgreja::bt_gravarClick()
{
    // Throws through falha before anything is posted, so a refused path leaves both the row and
    // the settings untouched.
    recusaBancoQueNaoAbre(ui->EditCaminhoBaseDados->text());
    // The row first: when the database refuses it (another user saved the
    // church data meanwhile, a value too long) the settings keep telling the
    // church name and pastor the database holds.
    if (!DM->ADOQueryDadosIgreja->post()) {
        // A church row begun in an empty table and left blank is dropped.
        QMessageBox::information(this, windowTitle(),
                                 QStringLiteral("Nenhum dado da igreja foi digitado: nada foi gravado."));
        return;
    }
    gravaConfiguracoes();
    QMessageBox::information(this, windowTitle(), QStringLiteral("Dados gravado com sucesso !!!"));
    // The program connects once, at start: another database counts from the next one.
    if (!m_noServidor && ui->EditCaminhoBaseDados->text() != m_caminhoLido) {
        // Storing the new path keeps the restart message from appearing again on a second Gravar.
        m_caminhoLido = ui->EditCaminhoBaseDados->text();
        QMessageBox::information(
            this, windowTitle(),
            QStringLiteral("Para que as alterações entrem em vigor, feche o Programa !!!"));
    }
}

void TForm_DadosDaIgreja::BitBtn2Click()
{
    const QString atual = ui->EditCaminhoBaseDados->text();
    // The file dialog starts in the folder of the current path, or in the program folder when no
    // path is set.
    const QString pasta = atual.isEmpty() ? AppPaths::programFolder() : QFileInfo(atual).absolutePath();
    const QString escolhido = QFileDialog::getOpenFileName(
        this, QStringLiteral("Banco de Dados"), pasta,
        QStringLiteral("Banco de dados do Vesmar (*.db *.sqlite);;Todos os arquivos (*)"));
    if (!escolhido.isEmpty())
        ui->EditCaminhoBaseDados->setText(QDir::toNativeSeparators(escolhido));
}

void TForm_DadosDaIgreja::BitBtn3Click()
{
    const QString escolhido = QFileDialog::getOpenFileName(
        this, QStringLiteral("Logotipo da Igreja"), QDir::homePath(), QStringLiteral("Bitmap (*.bmp *.BMP)"));
    if (!escolhido.isEmpty()) {
        ui->LOGO_IGREJA->setText(escolhido);
        // The picture is always copied to logo.bmp in the data folder, whatever the chosen file's
        // name.
        CopyFile(escolhido, AppPaths::dataFile(QStringLiteral("logo.bmp")));
        // The path reaches the church row only while it is being changed. A
        // path longer than the column would make every later "&Gravar" fail,
        // and the window has no way to cancel the change: keep the stored
        // path and say why; the copy the reports use is already made.
        if (DM->ADOQueryDadosIgreja->state() != Dataset::State::Browse) {
            // Example: with the column at 50 characters, a 51-character path is refused and a
            // 50-character path is stored.
            if (escolhido.size() > kTamanhoCaminhoLogo) {
                // The preview is refreshed before throwing, because falha leaves the function and
                // skips the refresh at its end.
                mostraLogotipo();
                falha(QStringLiteral("O caminho do logotipo tem mais de %1 caracteres e não foi guardado nos "
                                     "dados da igreja; o logotipo foi copiado e será usado nos relatórios.")
                          .arg(kTamanhoCaminhoLogo));
            }
            DM->ADOQueryDadosIgreja->setField(QStringLiteral("LOGO_IGREJA"), escolhido);
        }
    }
    mostraLogotipo();
}

void TForm_DadosDaIgreja::BitBtn7Click()
{
    const QString escolhido =
        QFileDialog::getOpenFileName(this, QStringLiteral("Tela de fundo do software"), QDir::homePath());
    if (!escolhido.isEmpty())
        CopyFile(escolhido, AppPaths::dataFile(QStringLiteral("ImagemFundo.jpg")));
    mostraFundoDeTela();
}

void TForm_DadosDaIgreja::BitBtn4Click()
{
    const auto resposta = QMessageBox::question(
        this, windowTitle(), QStringLiteral("Confirma a Exclusão de todos os Dados de Entrada e Saída ?"),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    if (resposta == QMessageBox::Yes) {
        // Deletes every row of TBL_ENTRADA_SAIDA; there is no filter.
        DM->query->setSql(QStringLiteral("DELETE FROM TBL_ENTRADA_SAIDA"));
        DM->query->execSQL();
    }
    // Only a list that is open is read again; a closed one may hold the
    // cash book's last insert or update, which must not run twice.
    Dataset *lista = DM->Query_EntradaSaida;
    if (lista->isActive()) {
        lista->close();
        lista->open();
    }
}

void TForm_DadosDaIgreja::TabSheet3Show()
{
    if (!DM->Query_Categorias->isActive())
        DM->Query_Categorias->open();
}

void TForm_DadosDaIgreja::DBNavigator_CategoriasClick()
{
    // After the category navigator starts an insert or an edit, focus moves to the category edit
    // so typing starts there.
    if (DM->Query_Categorias->state() != Dataset::State::Browse)
        ui->CATEGORIA->setFocus();
}
