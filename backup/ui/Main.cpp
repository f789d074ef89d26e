#include "Main.h"

#include "About.h"
#include "Animate.h"
#include "ArchiveTree.h"
#include "ErrorReport.h"
#include "FileSet.h"
#include "HelpKey.h"
#include "RadioGroup.h"
#include "Selection.h"
#include "Splash.h"
#include "Status.h"
#include "UiPaths.h"
#include "UserDate.h"
#include "Version.h"

#include "IniFile.h"
#include "tessarnpro.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

TMainForm *MainForm = nullptr;

namespace {

const QString AnonymousFtpPassword = QStringLiteral("tesdemo@localhost");

struct TPageTitle
{
    const char *page;
    const char *title;
};

constexpr TPageTitle PageTitles[] = {
    {"BackupInclude", "Do quê fazer backup:"}, {"BackupExclude", "O quê não fazer backup:"},
    {"BackupWhere", "Aonde fazer backup:"},    {"BackupHow", "Como fazer backup:"},
    {"RestoreFrom", "Restaurar de:"},          {"RestoreWhat", "Quê backup restaurar:"},
    {"RestoreHow", "Como restaurar:"},         {"VerifyWhat", "Quê backup verificar:"},
    {"VerifyHow", "Como verificar:"},
};

const QColor TabColours[] = {QColor(0x00, 0x00, 0x80), QColor(0x80, 0x00, 0x00), QColor(0x80, 0x00, 0x80)};

QString pageTitle(const QString &page)
{
    for (const TPageTitle &entry : PageTitles) {
        if (page == QLatin1String(entry.page))
            return QString::fromUtf8(entry.title);
    }
    return QString();
}

template <class Widget> Widget *named(Widget *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QLineEdit *edit(const char *name, const QString &text = {})
{
    return named(new QLineEdit(text), name);
}

QCheckBox *check(const char *name, const QString &caption, bool ticked)
{
    auto *box = named(new QCheckBox(caption), name);
    box->setChecked(ticked);
    return box;
}

QPushButton *button(const char *name, const QString &caption)
{
    auto *result = named(new QPushButton(caption), name);
    result->setAutoDefault(false);
    return result;
}

QWidget *page(QStackedWidget *notebook, const char *name)
{
    auto *widget = named(new QWidget, name);
    notebook->addWidget(widget);
    return widget;
}

// A field enabled in the window colour, or disabled in the button colour.
void setFieldEnabled(QWidget *field, bool enabled)
{
    field->setEnabled(enabled);
    QPalette colours = field->palette();
    colours.setColor(QPalette::Base, QApplication::palette().color(enabled ? QPalette::Base : QPalette::Button));
    field->setPalette(colours);
}

QHBoxLayout *fieldWithButton(QLineEdit *field, QPushButton *opener)
{
    auto *row = new QHBoxLayout;
    row->addWidget(field);
    row->addWidget(opener);
    return row;
}

QGridLayout *ftpFields(QLineEdit *host, QLineEdit *port, QLineEdit *user, QLineEdit *password,
                       const QString &hostLabel, const QString &portLabel)
{
    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(hostLabel), 0, 0);
    grid->addWidget(host, 1, 0);
    grid->addWidget(new QLabel(portLabel), 0, 1);
    grid->addWidget(port, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Usuário")), 2, 0);
    grid->addWidget(user, 3, 0);
    grid->addWidget(new QLabel(QStringLiteral("Senha")), 2, 1);
    grid->addWidget(password, 3, 1);
    password->setEchoMode(QLineEdit::Password);
    for (QLineEdit *field : {host, port, user, password})
        setFieldEnabled(field, false);
    return grid;
}

QTreeWidget *entryList(const char *name)
{
    auto *list = named(new QTreeWidget, name);
    list->setHeaderHidden(true);
    list->setRootIsDecorated(false);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return list;
}

QWidget *entryPage(QStackedWidget *notebook, const char *name, const QString &label, QTreeWidget *list,
                   QPushButton *add, QPushButton *remove, QPushButton *clear)
{
    QWidget *widget = page(notebook, name);
    auto *layout = new QGridLayout(widget);
    layout->addWidget(new QLabel(label), 0, 0);
    layout->addWidget(list, 1, 0, 4, 1);
    layout->addWidget(add, 1, 1);
    layout->addWidget(remove, 2, 1);
    layout->addWidget(clear, 3, 1);
    layout->setRowStretch(4, 1);
    return widget;
}

// A computer with a stack of disks beside it, on the wizard's coloured panel.
QPixmap panelPicture()
{
    QPixmap picture(96, 96);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::black);
    painter.setBrush(QColor(0xc0, 0xc0, 0xc0));
    painter.drawRect(8, 10, 60, 44);
    painter.setBrush(QColor(0x00, 0x80, 0x80));
    painter.drawRect(14, 16, 48, 32);
    painter.setBrush(QColor(0xc0, 0xc0, 0xc0));
    painter.drawRect(2, 60, 72, 16);
    for (int i = 0; i < 3; ++i) {
        painter.setBrush(QColor(0x20 + 40 * i, 0x20 + 40 * i, 0x60 + 40 * i));
        painter.drawRect(62 + 4 * i, 50 + 10 * i, 26, 26);
    }
    return picture;
}

int portOrDefault(const QLineEdit *field)
{
    bool ok = false;
    const int port = field->text().toInt(&ok);
    return ok ? port : 21;
}

void trim(QLineEdit *field)
{
    field->setText(field->text().trimmed());
}

// Busy cursor and status text for the time of one action.
class TBusy
{
public:
    TBusy(QStatusBar *bar, const QString &text)
        : m_bar(bar)
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_bar->showMessage(text);
        m_bar->repaint();
    }
    ~TBusy()
    {
        m_bar->clearMessage();
        QApplication::restoreOverrideCursor();
    }
    TBusy(const TBusy &) = delete;
    TBusy &operator=(const TBusy &) = delete;

private:
    QStatusBar *m_bar;
};

} // namespace

QIcon ImageListIcon(TImageIndex index)
{
    QFileIconProvider icons;
    switch (index) {
    case ImgDrive:
        return icons.icon(QFileIconProvider::Drive);
    case ImgFolder:
        return icons.icon(QFileIconProvider::Folder);
    case ImgFile:
        return icons.icon(QFileIconProvider::File);
    case ImgUnticked:
    case ImgTicked:
        break;
    }
    return QIcon();
}

TMainForm::TMainForm(const QStringList &arguments, QWidget *parent)
    : QMainWindow(parent)
{
    MainForm = this;
    setObjectName(QStringLiteral("MainForm"));
    buildForm();
    connectHandlers();

    QApplication::setApplicationDisplayName(VersionInfo().FileDescription);
    setWindowTitle(VersionInfo().FileDescription);
    WriteRegistryPath();
    THelpKeyHandler::Install(QCoreApplication::applicationFilePath() + QStringLiteral(".html"));

    MainPage->setCurrentIndex(0);
    BackupNotebook->setCurrentIndex(0);
    RestoreNotebook->setCurrentIndex(0);
    VerifyNotebook->setCurrentIndex(0);
    MainPageChange();
    if (!arguments.isEmpty())
        LoadFileSetFromCommandLine(arguments.first());
    RefreshWizard();
    NextButton->setFocus();
}

TMainForm::~TMainForm()
{
    if (MainForm == this)
        MainForm = nullptr;
}

void TMainForm::buildForm()
{
    auto *fileMenu = menuBar()->addMenu(QStringLiteral("&Arquivo"));
    FileOpen = fileMenu->addAction(QStringLiteral("&Abrir configuração de Backup"));
    FileOpen->setObjectName(QStringLiteral("FileOpen"));
    FileSave = fileMenu->addAction(QStringLiteral("&Salvar configuração de Backup"));
    FileSave->setObjectName(QStringLiteral("FileSave"));
    fileMenu->addSeparator();
    FileClose = fileMenu->addAction(QStringLiteral("&Sair"));
    FileClose->setObjectName(QStringLiteral("FileClose"));
    auto *helpMenu = menuBar()->addMenu(QStringLiteral("&Ajuda"));
    helpMenu->addSeparator();
    HelpAbout = helpMenu->addAction(QStringLiteral("&Sobre"));
    HelpAbout->setObjectName(QStringLiteral("HelpAbout"));

    auto *central = new QWidget(this);
    auto *layout = new QGridLayout(central);
    Panel = named(new QLabel, "Panel");
    Panel->setPixmap(panelPicture());
    Panel->setAlignment(Qt::AlignCenter);
    Panel->setAutoFillBackground(true);
    Panel->setFixedWidth(120);
    PreviousButton = button("PreviousButton", QStringLiteral("&Item Anterior"));
    NextButton = button("NextButton", QStringLiteral("&Próximo item"));
    NextButton->setDefault(true);
    MainPage = named(new QTabWidget, "MainPage");
    MainPage->addTab(buildBackupTab(), QStringLiteral("Backup"));
    MainPage->addTab(buildRestoreTab(), QStringLiteral("Restaurar"));
    MainPage->addTab(buildVerifyTab(), QStringLiteral("Verificar"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(PreviousButton);
    buttons->addWidget(NextButton);
    layout->addLayout(buttons, 0, 1);
    layout->addWidget(Panel, 1, 0);
    layout->addWidget(MainPage, 1, 1);
    setCentralWidget(central);
    statusBar()->setObjectName(QStringLiteral("StatusBar"));
    statusBar()->setSizeGripEnabled(false);

    Animate = named(new TAnimate(central), "Animate");
    Animate->SetClip(TAnimate::TClip::FindFolder);
    Animate->setFixedSize(160, 20);
    Animate->move(296, 248);
    Animate->hide();
    setFixedSize(700, 520);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

QWidget *TMainForm::buildBackupTab()
{
    auto *tab = new QWidget;
    auto *layout = new QVBoxLayout(tab);
    BackupTitleLabel = named(new QLabel, "BackupTitleLabel");
    QFont title = BackupTitleLabel->font();
    title.setBold(true);
    title.setPointSize(title.pointSize() + 2);
    BackupTitleLabel->setFont(title);
    BackupNotebook = named(new QStackedWidget, "BackupNotebook");
    layout->addWidget(BackupTitleLabel);
    auto *bevel = new QFrame;
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    layout->addWidget(bevel);
    layout->addWidget(BackupNotebook);

    BackupIncludeTree = entryList("BackupIncludeTree");
    BackupIncludeAddButton = button("BackupIncludeAddButton", QStringLiteral("Adicionar"));
    BackupIncludeRemoveButton = button("BackupIncludeRemoveButton", QStringLiteral("Remover"));
    BackupIncludeClearButton = button("BackupIncludeClearButton", QStringLiteral("Limpar"));
    entryPage(BackupNotebook, "BackupInclude", QStringLiteral("Arquivos para incluir no Backup:"), BackupIncludeTree,
              BackupIncludeAddButton, BackupIncludeRemoveButton, BackupIncludeClearButton);

    BackupExcludeTree = entryList("BackupExcludeTree");
    BackupExcludeAddButton = button("BackupExcludeAddButton", QStringLiteral("Add"));
    BackupExcludeRemoveButton = button("BackupExcludeRemoveButton", QStringLiteral("Remove"));
    BackupExcludeClearButton = button("BackupExcludeClearButton", QStringLiteral("Clear"));
    entryPage(BackupNotebook, "BackupExclude", QStringLiteral("Arquivos para excluir do Backup:"), BackupExcludeTree,
              BackupExcludeAddButton, BackupExcludeRemoveButton, BackupExcludeClearButton);

    QWidget *where = page(BackupNotebook, "BackupWhere");
    auto *whereLayout = new QVBoxLayout(where);
    BackupToTapeCheck = check("BackupToTapeCheck", QStringLiteral("Backup para Tape"), false);
    backupToFTPCheck = check("backupToFTPCheck", QStringLiteral("Backup para servidor FTP "), false);
    BackupLocationEdit = edit("BackupLocationEdit", DefaultBackupLocation());
    BackupLocationButton = button("BackupLocationButton", QStringLiteral("Abrir"));
    BackupBaseNameEdit = edit("BackupBaseNameEdit", QStringLiteral("Backup"));
    backuphostnameedit = edit("backuphostnameedit");
    backupftpportnumber = edit("backupftpportnumber", QStringLiteral("21"));
    backupftpusername = edit("backupftpusername", QStringLiteral("anonymous"));
    backupftppassword = edit("backupftppassword");
    whereLayout->addWidget(BackupToTapeCheck);
    whereLayout->addWidget(backupToFTPCheck);
    whereLayout->addWidget(new QLabel(QStringLiteral("Selecione um drive de destino e um diretório opcional")));
    whereLayout->addLayout(fieldWithButton(BackupLocationEdit, BackupLocationButton));
    whereLayout->addWidget(new QLabel(QStringLiteral("Defina um nome base para gravação do Backup")));
    whereLayout->addWidget(BackupBaseNameEdit);
    whereLayout->addLayout(ftpFields(backuphostnameedit, backupftpportnumber, backupftpusername, backupftppassword,
                                     QStringLiteral("Nome do servidor FTP "), QStringLiteral("Porta")));
    whereLayout->addStretch();

    QWidget *how = page(BackupNotebook, "BackupHow");
    auto *howLayout = new QGridLayout(how);
    BackupModeGroup = named(new TRadioGroup(QStringLiteral("Tipo de Backup "),
                                            {QStringLiteral("Completo"), QStringLiteral("Incremental"),
                                             QStringLiteral("Diferencial"), QStringLiteral("Arqs. datados <")}),
                            "BackupModeGroup");
    BackupModeGroup->SetItemIndex(0);
    BackupSpecialDateEdit = edit("BackupSpecialDateEdit");
    setFieldEnabled(BackupSpecialDateEdit, false);
    BackupCompressionGroup = named(new TRadioGroup(QStringLiteral("Compressão"),
                                                   {QStringLiteral("Nenhuma"), QStringLiteral("Rápida"),
                                                    QStringLiteral("Máxima")}),
                                   "BackupCompressionGroup");
    BackupCompressionGroup->SetItemIndex(1);
    BackupOpenFilesCheck = check("BackupOpenFilesCheck", QStringLiteral("Arquivos abertos"), true);
    BackupSkipLocksCheck = check("BackupSkipLocksCheck", QStringLiteral("Pular arquivo restritos"), false);
    BackupHiddenFilesCheck = check("BackupHiddenFilesCheck", QStringLiteral("Arquivos Ocultos  && Sistema"), true);
    BackupEraseTargetCheck = check("BackupEraseTargetCheck", QStringLiteral("Apagar diretório de destino"), true);
    BackupUseEncryptionCheck = check("BackupUseEncryptionCheck", QStringLiteral("Usar encriptação"), false);
    BackupVerifyCheck = check("BackupVerifyCheck", QStringLiteral("Verificar durante o Backup"), false);
    BackupCreateLogCheck = check("BackupCreateLogCheck", QStringLiteral("Criar aqruivo de registro(log)"), false);
    BackupKeepArchiveFlagsCheck =
        check("BackupKeepArchiveFlagsCheck", QStringLiteral("Manter flags de arquivos"), false);
    BackupPasswordEdit = edit("BackupPasswordEdit");
    BackupPasswordEdit->setEchoMode(QLineEdit::Password);
    setFieldEnabled(BackupPasswordEdit, false);
    BackupCommentEdit = edit("BackupCommentEdit", QStringLiteral("Backup"));
    BackupCommentEdit->setMaxLength(255);

    auto *options = new QGroupBox(QStringLiteral("Opções de Backup"));
    auto *optionsLayout = new QGridLayout(options);
    const QList<QCheckBox *> boxes{BackupOpenFilesCheck,     BackupSkipLocksCheck, BackupHiddenFilesCheck,
                                   BackupEraseTargetCheck,   BackupUseEncryptionCheck, BackupVerifyCheck,
                                   BackupCreateLogCheck,     BackupKeepArchiveFlagsCheck};
    for (int i = 0; i < boxes.size(); ++i)
        optionsLayout->addWidget(boxes.at(i), i / 2, i % 2);
    auto *modeColumn = new QVBoxLayout;
    modeColumn->addWidget(BackupModeGroup);
    modeColumn->addWidget(BackupSpecialDateEdit);
    modeColumn->addWidget(BackupCompressionGroup);
    howLayout->addLayout(modeColumn, 0, 0, 3, 1);
    howLayout->addWidget(options, 0, 1);
    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("Senha de encriptação:"), BackupPasswordEdit);
    fields->addRow(QStringLiteral("Comentário:"), BackupCommentEdit);
    howLayout->addLayout(fields, 1, 1);
    howLayout->setRowStretch(2, 1);
    return tab;
}

QWidget *TMainForm::buildRestoreTab()
{
    auto *tab = new QWidget;
    auto *layout = new QVBoxLayout(tab);
    RestoreTitleLabel = named(new QLabel, "RestoreTitleLabel");
    RestoreTitleLabel->setFont(BackupTitleLabel->font());
    RestoreNotebook = named(new QStackedWidget, "RestoreNotebook");
    layout->addWidget(RestoreTitleLabel);
    auto *bevel = new QFrame;
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    layout->addWidget(bevel);
    layout->addWidget(RestoreNotebook);

    QWidget *from = page(RestoreNotebook, "RestoreFrom");
    auto *fromLayout = new QVBoxLayout(from);
    RestoreFromTapeCheck = check("RestoreFromTapeCheck", QStringLiteral("Restaurar de Fita (tape)"), false);
    RestoreFromFTPCheck = check("RestoreFromFTPCheck", QStringLiteral("Restaurar de servidor FTP "), false);
    RestoreSetEdit = edit("RestoreSetEdit");
    RestoreSetButton = button("RestoreSetButton", QStringLiteral("Abrir"));
    restorehostname = edit("restorehostname");
    restoreport = edit("restoreport", QStringLiteral("21"));
    restoreusername = edit("restoreusername", QStringLiteral("anonymous"));
    restoreftppassword = edit("restoreftppassword", AnonymousFtpPassword);
    RestorePasswordEdit = edit("RestorePasswordEdit");
    RestorePasswordEdit->setEchoMode(QLineEdit::Password);
    fromLayout->addWidget(RestoreFromTapeCheck);
    fromLayout->addWidget(RestoreFromFTPCheck);
    fromLayout->addWidget(new QLabel(QStringLiteral("Selecione o Backup para restaurar")));
    fromLayout->addLayout(fieldWithButton(RestoreSetEdit, RestoreSetButton));
    fromLayout->addLayout(ftpFields(restorehostname, restoreport, restoreusername, restoreftppassword,
                                    QStringLiteral("Servidor FTP "), QStringLiteral("Porta:")));
    fromLayout->addWidget(new QLabel(QStringLiteral("Senha de encriptação")));
    fromLayout->addWidget(RestorePasswordEdit);
    fromLayout->addStretch();

    QWidget *what = page(RestoreNotebook, "RestoreWhat");
    auto *whatLayout = new QGridLayout(what);
    RestoreCommentEdit = edit("RestoreCommentEdit");
    RestoreCommentEdit->setReadOnly(true);
    setFieldEnabled(RestoreCommentEdit, true);
    QPalette face = RestoreCommentEdit->palette();
    face.setColor(QPalette::Base, QApplication::palette().color(QPalette::Button));
    RestoreCommentEdit->setPalette(face);
    RestoreDateLabel = named(new QLabel, "RestoreDateLabel");
    RestoreDateLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    RestoreTree = named(new TArchiveTree, "RestoreTree");
    whatLayout->addWidget(new QLabel(QStringLiteral("Comentário:")), 0, 0);
    whatLayout->addWidget(RestoreDateLabel, 0, 1);
    whatLayout->addWidget(RestoreCommentEdit, 1, 0, 1, 2);
    whatLayout->addWidget(new QLabel(QStringLiteral("Conteúdo:")), 2, 0);
    whatLayout->addWidget(RestoreTree, 3, 0, 1, 2);

    QWidget *how = page(RestoreNotebook, "RestoreHow");
    auto *howLayout = new QGridLayout(how);
    RestoreModeGroup = named(new TRadioGroup(QStringLiteral("Tipo de restauração"),
                                             {QStringLiteral("Tudo"), QStringLiteral("Mais recentes"),
                                              QStringLiteral("Mais recentes e novos")}),
                             "RestoreModeGroup");
    RestoreModeGroup->SetItemIndex(0);
    RestoreToOriginalCheck = check("RestoreToOriginalCheck", QStringLiteral("Restaurar para local original"), false);
    RestoreAttributesCheck = check("RestoreAttributesCheck", QStringLiteral("Atributos de restauração"), true);
    RestoreSkipLocksCheck = check("RestoreSkipLocksCheck", QStringLiteral("Pular arquivos restritos"), false);
    RestoreCreateLogCheck = check("RestoreCreateLogCheck", QStringLiteral("Criar arquivo de registro(log)"), false);
    RestoreLocationEdit = edit("RestoreLocationEdit");
    RestoreLocationButton = button("RestoreLocationButton", QStringLiteral("Abrir"));
    auto *options = new QGroupBox(QStringLiteral("Opções de restauração"));
    auto *optionsLayout = new QVBoxLayout(options);
    for (QCheckBox *box : {RestoreToOriginalCheck, RestoreAttributesCheck, RestoreSkipLocksCheck,
                           RestoreCreateLogCheck})
        optionsLayout->addWidget(box);
    howLayout->addWidget(RestoreModeGroup, 0, 0);
    howLayout->addWidget(options, 0, 1);
    howLayout->addWidget(new QLabel(QStringLiteral("Selecione local para restaurar arquivo de Backup:")), 1, 0, 1, 2);
    howLayout->addLayout(fieldWithButton(RestoreLocationEdit, RestoreLocationButton), 2, 0, 1, 2);
    howLayout->setRowStretch(3, 1);
    return tab;
}

QWidget *TMainForm::buildVerifyTab()
{
    auto *tab = new QWidget;
    auto *layout = new QVBoxLayout(tab);
    VerifyTitleLabel = named(new QLabel, "VerifyTitleLabel");
    VerifyTitleLabel->setFont(BackupTitleLabel->font());
    VerifyNotebook = named(new QStackedWidget, "VerifyNotebook");
    layout->addWidget(VerifyTitleLabel);
    auto *bevel = new QFrame;
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    layout->addWidget(bevel);
    layout->addWidget(VerifyNotebook);

    QWidget *what = page(VerifyNotebook, "VerifyWhat");
    auto *whatLayout = new QVBoxLayout(what);
    VerifyTapeCheck = check("VerifyTapeCheck", QStringLiteral("Verificar fita (tape)"), false);
    verifyftpcheck = check("verifyftpcheck", QStringLiteral("Verificar de servidor FTP"), false);
    VerifySetEdit = edit("VerifySetEdit");
    VerifySetButton = button("VerifySetButton", QStringLiteral("Abrir"));
    verifyhostname = edit("verifyhostname");
    verifyport = edit("verifyport", QStringLiteral("21"));
    verifyusername = edit("verifyusername", QStringLiteral("anonymous"));
    verifyftppassword = edit("verifyftppassword", AnonymousFtpPassword);
    VerifyPasswordEdit = edit("VerifyPasswordEdit");
    VerifyPasswordEdit->setEchoMode(QLineEdit::Password);
    whatLayout->addWidget(VerifyTapeCheck);
    whatLayout->addWidget(verifyftpcheck);
    whatLayout->addWidget(new QLabel(QStringLiteral("Select backup set to verify:")));
    whatLayout->addLayout(fieldWithButton(VerifySetEdit, VerifySetButton));
    whatLayout->addLayout(ftpFields(verifyhostname, verifyport, verifyusername, verifyftppassword,
                                    QStringLiteral("Servidor FTP "), QStringLiteral("Porta:")));
    whatLayout->addWidget(new QLabel(QStringLiteral("Senha de Encriptação:")));
    whatLayout->addWidget(VerifyPasswordEdit);
    whatLayout->addStretch();

    QWidget *how = page(VerifyNotebook, "VerifyHow");
    auto *howLayout = new QGridLayout(how);
    VerifyCommentEdit = edit("VerifyCommentEdit");
    VerifyCommentEdit->setReadOnly(true);
    VerifyCommentEdit->setPalette(RestoreCommentEdit->palette());
    VerifyDateLabel = named(new QLabel, "VerifyDateLabel");
    VerifyDateLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    VerifyCreateLogCheck = check("VerifyCreateLogCheck", QStringLiteral("Criar arquivo de registro(log)"), false);
    auto *options = new QGroupBox(QStringLiteral("Opção de verificação"));
    (new QVBoxLayout(options))->addWidget(VerifyCreateLogCheck);
    howLayout->addWidget(new QLabel(QStringLiteral("Comentário:")), 0, 0);
    howLayout->addWidget(VerifyDateLabel, 0, 1);
    howLayout->addWidget(VerifyCommentEdit, 1, 0, 1, 2);
    howLayout->addWidget(options, 2, 0, 1, 2);
    howLayout->setRowStretch(3, 1);
    return tab;
}

void TMainForm::connectHandlers()
{
    connect(MainPage, &QTabWidget::currentChanged, this, &TMainForm::MainPageChange);
    connect(PreviousButton, &QPushButton::clicked, this, &TMainForm::PreviousNextClick);
    connect(NextButton, &QPushButton::clicked, this, &TMainForm::PreviousNextClick);
    connect(BackupIncludeAddButton, &QPushButton::clicked, this, &TMainForm::BackupIncludeAddButtonClick);
    connect(BackupIncludeRemoveButton, &QPushButton::clicked, this, &TMainForm::BackupIncludeRemoveButtonClick);
    connect(BackupIncludeClearButton, &QPushButton::clicked, this, &TMainForm::BackupIncludeClearButtonClick);
    connect(BackupExcludeAddButton, &QPushButton::clicked, this, &TMainForm::BackupExcludeAddButtonClick);
    connect(BackupExcludeRemoveButton, &QPushButton::clicked, this, &TMainForm::BackupExcludeRemoveButtonClick);
    connect(BackupExcludeClearButton, &QPushButton::clicked, this, &TMainForm::BackupExcludeClearButtonClick);
    for (QTreeWidget *list : {BackupIncludeTree, BackupExcludeTree}) {
        connect(list, &QTreeWidget::currentItemChanged, this, &TMainForm::RefreshWizard);
        connect(list, &QTreeWidget::itemClicked, this, &TMainForm::RefreshWizard);
    }
    connect(BackupLocationButton, &QPushButton::clicked, this, &TMainForm::BackupLocationButtonClick);
    connect(RestoreSetButton, &QPushButton::clicked, this, &TMainForm::RestoreSetButtonClick);
    connect(RestoreLocationButton, &QPushButton::clicked, this, &TMainForm::RestoreLocationButtonClick);
    connect(VerifySetButton, &QPushButton::clicked, this, &TMainForm::VerifySetButtonClick);
    connect(BackupToTapeCheck, &QCheckBox::toggled, this, &TMainForm::BackupToTapeCheckClick);
    connect(backupToFTPCheck, &QCheckBox::toggled, this, &TMainForm::backupToFTPCheckClick);
    connect(BackupUseEncryptionCheck, &QCheckBox::toggled, this, &TMainForm::BackupUseEncryptionCheckClick);
    connect(BackupModeGroup, &TRadioGroup::Changed, this, &TMainForm::BackupModeGroupClick);
    connect(RestoreFromTapeCheck, &QCheckBox::toggled, this, &TMainForm::RestoreFromTapeCheckClick);
    connect(RestoreFromFTPCheck, &QCheckBox::toggled, this, &TMainForm::RestoreFromFTPCheckClick);
    connect(RestoreToOriginalCheck, &QCheckBox::toggled, this, &TMainForm::RestoreToOriginalCheckClick);
    connect(VerifyTapeCheck, &QCheckBox::toggled, this, &TMainForm::VerifyTapeCheckClick);
    connect(verifyftpcheck, &QCheckBox::toggled, this, &TMainForm::verifyftpcheckClick);
    connect(RestoreTree, &TArchiveTree::ToggleRequested, this, [this](QTreeWidgetItem *node) {
        TBusy busy(statusBar(), QStringLiteral("Selecionando arquivos..."));
        RestoreTree->Toggle(node, SelectedRestoreFiles);
    });
    connect(FileOpen, &QAction::triggered, this, &TMainForm::FileOpenClick);
    connect(FileSave, &QAction::triggered, this, &TMainForm::FileSaveClick);
    connect(FileClose, &QAction::triggered, this, &TMainForm::FileCloseClick);
    connect(HelpAbout, &QAction::triggered, this, &TMainForm::HelpAboutClick);
}

void TMainForm::WriteRegistryPath()
{
    const QString key = QStringLiteral("Software\\Velkor\\") + VersionInfo().InternalName;
    try {
        QDir().mkpath(QFileInfo(RegistryFilePath()).path());
        IniFile(RegistryFilePath()).writeString(key, QStringLiteral("Path"), QCoreApplication::applicationFilePath());
    } catch (const IniError &) {
        QMessageBox::critical(this, windowTitle(),
                              QStringLiteral("Unable to open/create registry key:\nHKEY_CURRENT_USER\\") + key);
    }
}

void TMainForm::LoadFileSetFromCommandLine(const QString &fileName)
{
    try {
        TFileSetModule(this).LoadFileSet(fileName);
    } catch (const TUserError &error) {
        ShowStandardError(error.text());
    }
}

void TMainForm::setVisible(bool visible)
{
    if (visible && !isVisible())
        WaitForSplash();
    QMainWindow::setVisible(visible);
}

int TMainForm::ActiveOperation() const
{
    return MainPage->currentIndex();
}

QStackedWidget *TMainForm::ActiveNotebook() const
{
    switch (MainPage->currentIndex()) {
    case 1:
        return RestoreNotebook;
    case 2:
        return VerifyNotebook;
    default:
        return BackupNotebook;
    }
}

QString TMainForm::CurrentPageName() const
{
    return ActiveNotebook()->currentWidget()->objectName();
}

void TMainForm::RefreshWizard()
{
    QStackedWidget *notebook = ActiveNotebook();
    PreviousButton->setEnabled(notebook->currentIndex() > 0);
    static const char *const StartCaptions[] = {"&Iniciar Backup", "&Iniciar Restore", "&Iniciar Verify"};
    if (notebook->currentIndex() == notebook->count() - 1) {
        if (NextButton->text() == QStringLiteral("&Próximo Item"))
            NextButton->setText(QString::fromUtf8(StartCaptions[ActiveOperation()]));
    } else {
        NextButton->setText(QStringLiteral("&Próximo Item"));
    }
    BackupTitleLabel->setText(pageTitle(BackupNotebook->currentWidget()->objectName()));
    RestoreTitleLabel->setText(pageTitle(RestoreNotebook->currentWidget()->objectName()));
    VerifyTitleLabel->setText(pageTitle(VerifyNotebook->currentWidget()->objectName()));
    BackupIncludeRemoveButton->setEnabled(BackupIncludeTree->currentItem() != nullptr);
    BackupIncludeClearButton->setEnabled(BackupIncludeTree->topLevelItemCount() > 0);
    BackupExcludeRemoveButton->setEnabled(BackupExcludeTree->currentItem() != nullptr);
    BackupExcludeClearButton->setEnabled(BackupExcludeTree->topLevelItemCount() > 0);
}

void TMainForm::MainPageChange()
{
    QPalette colours = Panel->palette();
    colours.setColor(QPalette::Window, TabColours[qBound(0, MainPage->currentIndex(), 2)]);
    Panel->setPalette(colours);
    ActiveNotebook()->setCurrentIndex(0);
    RefreshWizard();
}

void TMainForm::PreviousNextClick()
{
    QStackedWidget *notebook = ActiveNotebook();
    const bool next = sender() != PreviousButton;
    if (next) {
        try {
            if (!ValidatePage())
                return;
        } catch (const TUserError &error) {
            ShowStandardError(error.text());
            return;
        } catch (const std::exception &error) {
            ShowStandardError(QString::fromStdString(error.what()));
            return;
        }
    }
    if (!next && notebook->currentIndex() > 0)
        notebook->setCurrentIndex(notebook->currentIndex() - 1);
    if (next) {
        if (notebook->currentIndex() < notebook->count() - 1)
            notebook->setCurrentIndex(notebook->currentIndex() + 1);
        else
            OpenStatusWindow();
    }
    RefreshWizard();
    NextButton->setFocus();
}

bool TMainForm::ValidatePage()
{
    const QString pageName = CurrentPageName();
    const auto refuse = [](QWidget *focus, const QString &text) {
        focus->setFocus();
        throw TUserError(text);
    };
    if (pageName == QLatin1String("BackupInclude")) {
        if (BackupIncludeTree->topLevelItemCount() == 0)
            refuse(BackupIncludeAddButton, QStringLiteral("É necessário selecionar arquivo(s)"));
    } else if (pageName == QLatin1String("BackupWhere")) {
        trim(BackupLocationEdit);
        trim(BackupBaseNameEdit);
        if (BackupLocationEdit->isEnabled()) {
            if (BackupLocationEdit->text().isEmpty())
                refuse(BackupLocationEdit, QStringLiteral("É necessário definir destino do Backup"));
            if (!CheckDirectoryOrCreate(BackupLocationEdit->text())) {
                BackupLocationEdit->setFocus();
                return false;
            }
        }
        if (BackupBaseNameEdit->isEnabled()) {
            if (BackupBaseNameEdit->text().isEmpty())
                refuse(BackupBaseNameEdit, QStringLiteral("Defina o nome base do Backup"));
            if (!IsValidBaseName(BackupBaseNameEdit->text()))
                refuse(BackupBaseNameEdit, QStringLiteral("Nome base contém caracteres inválidos"));
        }
    } else if (pageName == QLatin1String("BackupHow")) {
        trim(BackupPasswordEdit);
        if (BackupPasswordEdit->isEnabled() && BackupPasswordEdit->text().isEmpty())
            refuse(BackupPasswordEdit, QStringLiteral("É necessário senha quando usar encriptação"));
        if (BackupModeGroup->ItemIndex() == 3 && !ReadUserDate(BackupSpecialDateEdit->text()).isValid())
            refuse(BackupSpecialDateEdit, QStringLiteral("Data inválida"));
    } else if (pageName == QLatin1String("RestoreFrom")) {
        trim(RestoreSetEdit);
        if (RestoreSetEdit->isEnabled() && RestoreSetEdit->text().isEmpty())
            refuse(RestoreSetEdit, QStringLiteral("Configuração de Backup necessária"));
        return ReadArchiveContents();
    } else if (pageName == QLatin1String("RestoreWhat")) {
        if (SelectedRestoreFiles.isEmpty())
            refuse(RestoreTree, QStringLiteral("Seleção de arquvo necessária"));
    } else if (pageName == QLatin1String("RestoreHow")) {
        trim(RestorePasswordEdit);
        trim(RestoreLocationEdit);
        if (RestoreLocationEdit->isEnabled()) {
            if (RestoreLocationEdit->text().isEmpty())
                refuse(RestoreLocationEdit, QStringLiteral("Local para restauração de Backup necessário."));
            if (!CheckDirectoryOrCreate(RestoreLocationEdit->text())) {
                RestoreLocationEdit->setFocus();
                return false;
            }
        }
    } else if (pageName == QLatin1String("VerifyWhat")) {
        trim(VerifySetEdit);
        if (VerifySetEdit->isEnabled()) {
            if (VerifySetEdit->text().isEmpty())
                refuse(VerifySetEdit, QStringLiteral("Configuração de Backup requerida"));
            if (!VerifySetEdit->text().endsWith(QLatin1String(".001")))
                refuse(VerifySetEdit, QStringLiteral("Configuração de Backup requer .001 como extensão"));
        }
        return ReadArchiveContents();
    }
    return true;
}

bool TMainForm::ReadArchiveContents()
{
    const bool restoreTab = ActiveOperation() == 1;
    QLineEdit *setEdit = restoreTab ? RestoreSetEdit : VerifySetEdit;
    QLineEdit *passwordEdit = restoreTab ? RestorePasswordEdit : VerifyPasswordEdit;
    const QCheckBox *tapeCheck = restoreTab ? RestoreFromTapeCheck : VerifyTapeCheck;
    const QCheckBox *ftpCheck = restoreTab ? RestoreFromFTPCheck : verifyftpcheck;
    const QLineEdit *host = restoreTab ? restorehostname : verifyhostname;
    const QLineEdit *port = restoreTab ? restoreport : verifyport;
    const QLineEdit *user = restoreTab ? restoreusername : verifyusername;
    const QLineEdit *password = restoreTab ? restoreftppassword : verifyftppassword;

    struct TReadCleanup
    {
        TMainForm *form;
        bool restoreTab;
        ~TReadCleanup()
        {
            form->Animate->Stop();
            form->Animate->hide();
            if (restoreTab)
                form->SelectedRestoreFiles.clear();
        }
    } cleanup{this, restoreTab};
    TBusy busy(statusBar(), QStringLiteral("Solicitando informações de configuração..."));
    Animate->show();
    Animate->Start();
    repaint();
    if (restoreTab)
        RestoreTree->clear();

    TTessarnPro engine;
    engine.SpanDisks = true;
    engine.EncryptData = !passwordEdit->text().isEmpty();
    engine.EncryptKey = passwordEdit->text().toStdString();
    engine.BackupToTape = tapeCheck->isChecked();
    engine.BackupDestination = FolderPart(setEdit->text()).toStdString();
    engine.ArchiveBaseName = NameWithoutExtension(setEdit->text()).toStdString();
    engine.BackupToFTP = ftpCheck->isChecked();
    engine.FTPConnection.HostName = host->text().toStdString();
    engine.FTPConnection.Port = portOrDefault(port);
    engine.FTPConnection.UserName = user->text().toStdString();
    engine.FTPConnection.Password = password->text().toStdString();
    engine.OnDiskPrompt = [this](const std::string &prompt) {
        const auto answer = QMessageBox::information(this, windowTitle(), QString::fromStdString(prompt),
                                                     QMessageBox::Ok | QMessageBox::Abort);
        return answer == QMessageBox::Abort ? AW_ABORT : AW_IGNORE;
    };

    const int code = engine.ReadArchiveInfo();
    if (code != 0) {
        const QString where = tapeCheck->isChecked() ? QStringLiteral(".") : QStringLiteral(" for,\n");
        QMessageBox::critical(this, windowTitle(),
                              QStringLiteral("Não foi possível recuperar informações de Backup") + where
                                  + setEdit->text() + QStringLiteral("\n\n") + PortugueseErrorText(code));
        return false;
    }
    const QFileInfo firstVolume(setEdit->text());
    const QDateTime created = firstVolume.isFile() ? firstVolume.lastModified() : QDateTime::currentDateTime();
    const QString dateText = QStringLiteral("Criado: ") + QLocale().toString(created, QLocale::ShortFormat);
    (restoreTab ? RestoreCommentEdit : VerifyCommentEdit)->setText(QString::fromStdString(engine.Comment));
    (restoreTab ? RestoreDateLabel : VerifyDateLabel)->setText(dateText);
    if (restoreTab) {
        QStringList paths;
        for (const TArchiveEntry &entry : engine.FileEntries())
            paths << QString::fromStdString(entry.Path);
        RestoreTree->Build(paths);
    }
    return true;
}

void TMainForm::OpenStatusWindow()
{
    TStatusForm status(this);
    status.Operation = static_cast<quint8>(ActiveOperation());
    status.exec();
}

QTreeWidgetItem *TMainForm::AddListEntry(QTreeWidget *list, const QString &text, TImageIndex picture)
{
    auto *item = new QTreeWidgetItem(list);
    item->setText(0, text);
    item->setIcon(0, ImageListIcon(picture));
    return item;
}

void TMainForm::AddListEntryFromPicker(QTreeWidget *list)
{
    const QString result = SelectPath(TSelectionMode::Files, QString());
    if (result.isEmpty() || result == QLatin1String(" /S"))
        return;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        if (list->topLevelItem(i)->text(0) == result) {
            QMessageBox::critical(this, windowTitle(), QStringLiteral("Seleção duplicada de arquivos não é permitida."));
            return;
        }
    }
    QTreeWidgetItem *item = AddListEntry(list, result, QFileInfo(result).isFile() ? ImgFile : ImgFolder);
    list->setCurrentItem(item);
    list->setFocus();
    RefreshWizard();
}

void TMainForm::RemoveSelectedEntry(QTreeWidget *list)
{
    delete list->currentItem();
    list->setFocus();
    RefreshWizard();
}

void TMainForm::ClearEntries(QTreeWidget *list)
{
    list->clear();
    list->setFocus();
    RefreshWizard();
}

void TMainForm::BackupIncludeAddButtonClick() { AddListEntryFromPicker(BackupIncludeTree); }
void TMainForm::BackupIncludeRemoveButtonClick() { RemoveSelectedEntry(BackupIncludeTree); }
void TMainForm::BackupIncludeClearButtonClick() { ClearEntries(BackupIncludeTree); }
void TMainForm::BackupExcludeAddButtonClick() { AddListEntryFromPicker(BackupExcludeTree); }
void TMainForm::BackupExcludeRemoveButtonClick() { RemoveSelectedEntry(BackupExcludeTree); }
void TMainForm::BackupExcludeClearButtonClick() { ClearEntries(BackupExcludeTree); }

namespace {
void fillFromPicker(QLineEdit *field, TSelectionMode mode)
{
    const QString result = SelectPath(mode, field->text());
    if (!result.isEmpty())
        field->setText(result);
}
} // namespace

void TMainForm::BackupLocationButtonClick()
{
    fillFromPicker(BackupLocationEdit, TSelectionMode::BackupTarget);
    RefreshWizard();
}

void TMainForm::RestoreSetButtonClick()
{
    fillFromPicker(RestoreSetEdit, TSelectionMode::Archive);
    RefreshWizard();
}

void TMainForm::RestoreLocationButtonClick()
{
    fillFromPicker(RestoreLocationEdit, TSelectionMode::RestoreTarget);
    RefreshWizard();
}

void TMainForm::VerifySetButtonClick()
{
    fillFromPicker(VerifySetEdit, TSelectionMode::Archive);
    RefreshWizard();
}

void TMainForm::BackupToTapeCheckClick()
{
    const bool disk = !BackupToTapeCheck->isChecked();
    setFieldEnabled(BackupLocationEdit, disk);
    BackupLocationButton->setEnabled(disk);
    setFieldEnabled(BackupBaseNameEdit, disk);
}

void TMainForm::backupToFTPCheckClick()
{
    const bool ftp = backupToFTPCheck->isChecked();
    if (ftp) {
        BackupToTapeCheck->setChecked(false);
        setFieldEnabled(BackupLocationEdit, true);
        setFieldEnabled(BackupBaseNameEdit, true);
    }
    for (QLineEdit *field : {backuphostnameedit, backupftpportnumber, backupftpusername, backupftppassword})
        setFieldEnabled(field, ftp);
}

void TMainForm::BackupUseEncryptionCheckClick()
{
    setFieldEnabled(BackupPasswordEdit, BackupUseEncryptionCheck->isChecked());
}

void TMainForm::BackupModeGroupClick()
{
    if (BackupModeGroup->ItemIndex() == 3) {
        setFieldEnabled(BackupSpecialDateEdit, true);
        if (BackupSpecialDateEdit->isVisible())
            BackupSpecialDateEdit->setFocus();
    } else {
        setFieldEnabled(BackupSpecialDateEdit, false);
        BackupSpecialDateEdit->clear();
    }
}

void TMainForm::RestoreFromTapeCheckClick()
{
    setFieldEnabled(RestoreSetEdit, !RestoreFromTapeCheck->isChecked());
    RestoreSetButton->setEnabled(!RestoreFromTapeCheck->isChecked());
}

void TMainForm::RestoreFromFTPCheckClick()
{
    const bool ftp = RestoreFromFTPCheck->isChecked();
    if (ftp)
        RestoreFromTapeCheck->setChecked(false);
    for (QLineEdit *field : {restorehostname, restoreport, restoreusername, restoreftppassword})
        setFieldEnabled(field, ftp);
}

void TMainForm::RestoreToOriginalCheckClick()
{
    setFieldEnabled(RestoreLocationEdit, !RestoreToOriginalCheck->isChecked());
    RestoreLocationButton->setEnabled(!RestoreToOriginalCheck->isChecked());
}

void TMainForm::VerifyTapeCheckClick()
{
    setFieldEnabled(VerifySetEdit, !VerifyTapeCheck->isChecked());
    VerifySetButton->setEnabled(!VerifyTapeCheck->isChecked());
}

void TMainForm::verifyftpcheckClick()
{
    const bool ftp = verifyftpcheck->isChecked();
    if (ftp)
        VerifyTapeCheck->setChecked(false);
    for (QLineEdit *field : {verifyhostname, verifyport, verifyusername, verifyftppassword})
        setFieldEnabled(field, ftp);
}

void TMainForm::FileOpenClick()
{
    try {
        TFileSetModule(this).LoadFileSet(QString());
    } catch (const TUserError &error) {
        ShowStandardError(error.text());
    }
    RefreshWizard();
}

void TMainForm::FileSaveClick()
{
    try {
        TFileSetModule(this).SaveFileSet(QString());
    } catch (const TUserError &error) {
        ShowStandardError(error.text());
    }
    RefreshWizard();
}

void TMainForm::FileCloseClick()
{
    close();
}

void TMainForm::HelpAboutClick()
{
    TAboutForm about(this);
    about.exec();
}
