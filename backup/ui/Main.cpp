#include "Main.h"

#include "About.h"
#include "Animate.h"
#include "ArchiveSource.h"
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

#include <array>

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

TRadioGroup *radioGroup(const char *name, const QString &caption, const QStringList &items, int chosen)
{
    auto *group = named(new TRadioGroup(caption, items), name);
    group->SetItemIndex(chosen);
    return group;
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

struct TFtpEdits
{
    QLineEdit *host;
    QLineEdit *port;
    QLineEdit *user;
    QLineEdit *password;
};

// The four FTP fields under their labels, disabled until FTP is chosen.
TFtpEdits ftpFields(QBoxLayout *into, const std::array<const char *, 4> &names, const QString &anonymousPassword,
                    const QString &hostLabel, const QString &portLabel)
{
    const TFtpEdits edits{edit(names[0]), edit(names[1], QStringLiteral("21")),
                          edit(names[2], QStringLiteral("anonymous")), edit(names[3], anonymousPassword)};
    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(hostLabel), 0, 0);
    grid->addWidget(edits.host, 1, 0);
    grid->addWidget(new QLabel(portLabel), 0, 1);
    grid->addWidget(edits.port, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Usuário")), 2, 0);
    grid->addWidget(edits.user, 3, 0);
    grid->addWidget(new QLabel(QStringLiteral("Senha")), 2, 1);
    grid->addWidget(edits.password, 3, 1);
    edits.password->setEchoMode(QLineEdit::Password);
    for (QLineEdit *field : {edits.host, edits.port, edits.user, edits.password})
        setFieldEnabled(field, false);
    into->addLayout(grid);
    return edits;
}

// The read-only archive comment of the restore and verify tabs.
QLineEdit *commentField(const char *name)
{
    QLineEdit *field = edit(name);
    field->setReadOnly(true);
    QPalette face = field->palette();
    face.setColor(QPalette::Base, QApplication::palette().color(QPalette::Button));
    field->setPalette(face);
    return field;
}

QLabel *dateLabel(const char *name)
{
    auto *label = named(new QLabel, name);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

QTreeWidget *entryList(const char *name)
{
    auto *list = named(new QTreeWidget, name);
    list->setHeaderHidden(true);
    list->setRootIsDecorated(false);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return list;
}

struct TEntryPageTexts
{
    const char *page;
    const char *label;
    const char *listName;
    const char *buttonNames[3];
    const char *buttonCaptions[3];
};

// The include or the exclude page: the list and its add, remove and clear buttons.
void entryPage(QStackedWidget *notebook, const TEntryPageTexts &texts, QTreeWidget *&list, QPushButton *&add,
               QPushButton *&remove, QPushButton *&clear)
{
    list = entryList(texts.listName);
    add = button(texts.buttonNames[0], QString::fromUtf8(texts.buttonCaptions[0]));
    remove = button(texts.buttonNames[1], QString::fromUtf8(texts.buttonCaptions[1]));
    clear = button(texts.buttonNames[2], QString::fromUtf8(texts.buttonCaptions[2]));
    QWidget *widget = page(notebook, texts.page);
    auto *layout = new QGridLayout(widget);
    layout->addWidget(new QLabel(QString::fromUtf8(texts.label)), 0, 0);
    layout->addWidget(list, 1, 0, 4, 1);
    layout->addWidget(add, 1, 1);
    layout->addWidget(remove, 2, 1);
    layout->addWidget(clear, 3, 1);
    layout->setRowStretch(4, 1);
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
        RunFileSetCommand([&](TFileSetModule &module) { module.LoadFileSet(arguments.first()); });
    else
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

// A tab: the title of its current page over a line, then its pages.
QWidget *TMainForm::tabFrame(QLabel *&title, const char *titleName, QStackedWidget *&notebook,
                             const char *notebookName)
{
    auto *tab = new QWidget;
    auto *layout = new QVBoxLayout(tab);
    title = named(new QLabel, titleName);
    QFont font = title->font();
    font.setBold(true);
    font.setPointSize(font.pointSize() + 2);
    title->setFont(font);
    notebook = named(new QStackedWidget, notebookName);
    layout->addWidget(title);
    auto *bevel = new QFrame;
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    layout->addWidget(bevel);
    layout->addWidget(notebook);
    return tab;
}

QWidget *TMainForm::buildBackupTab()
{
    QWidget *tab = tabFrame(BackupTitleLabel, "BackupTitleLabel", BackupNotebook, "BackupNotebook");

    entryPage(BackupNotebook,
              {"BackupInclude", "Arquivos para incluir no Backup:", "BackupIncludeTree",
               {"BackupIncludeAddButton", "BackupIncludeRemoveButton", "BackupIncludeClearButton"},
               {"Adicionar", "Remover", "Limpar"}},
              BackupIncludeTree, BackupIncludeAddButton, BackupIncludeRemoveButton, BackupIncludeClearButton);
    entryPage(BackupNotebook,
              {"BackupExclude", "Arquivos para excluir do Backup:", "BackupExcludeTree",
               {"BackupExcludeAddButton", "BackupExcludeRemoveButton", "BackupExcludeClearButton"},
               {"Add", "Remove", "Clear"}},
              BackupExcludeTree, BackupExcludeAddButton, BackupExcludeRemoveButton, BackupExcludeClearButton);

    QWidget *where = page(BackupNotebook, "BackupWhere");
    auto *whereLayout = new QVBoxLayout(where);
    BackupToTapeCheck = check("BackupToTapeCheck", QStringLiteral("Backup para Tape"), false);
    backupToFTPCheck = check("backupToFTPCheck", QStringLiteral("Backup para servidor FTP "), false);
    BackupLocationEdit = edit("BackupLocationEdit", DefaultBackupLocation());
    BackupLocationButton = button("BackupLocationButton", QStringLiteral("Abrir"));
    BackupBaseNameEdit = edit("BackupBaseNameEdit", QStringLiteral("Backup"));
    whereLayout->addWidget(BackupToTapeCheck);
    whereLayout->addWidget(backupToFTPCheck);
    whereLayout->addWidget(new QLabel(QStringLiteral("Selecione um drive de destino e um diretório opcional")));
    whereLayout->addLayout(fieldWithButton(BackupLocationEdit, BackupLocationButton));
    whereLayout->addWidget(new QLabel(QStringLiteral("Defina um nome base para gravação do Backup")));
    whereLayout->addWidget(BackupBaseNameEdit);
    const TFtpEdits ftp = ftpFields(whereLayout, {"backuphostnameedit", "backupftpportnumber", "backupftpusername",
                                                  "backupftppassword"},
                                    QString(), QStringLiteral("Nome do servidor FTP "), QStringLiteral("Porta"));
    backuphostnameedit = ftp.host;
    backupftpportnumber = ftp.port;
    backupftpusername = ftp.user;
    backupftppassword = ftp.password;
    whereLayout->addStretch();

    QWidget *how = page(BackupNotebook, "BackupHow");
    auto *howLayout = new QGridLayout(how);
    BackupModeGroup = radioGroup("BackupModeGroup", QStringLiteral("Tipo de Backup "),
                                 {QStringLiteral("Completo"), QStringLiteral("Incremental"),
                                  QStringLiteral("Diferencial"), QStringLiteral("Arqs. datados <")},
                                 0);
    BackupSpecialDateEdit = edit("BackupSpecialDateEdit");
    setFieldEnabled(BackupSpecialDateEdit, false);
    BackupCompressionGroup =
        radioGroup("BackupCompressionGroup", QStringLiteral("Compressão"),
                   {QStringLiteral("Nenhuma"), QStringLiteral("Rápida"), QStringLiteral("Máxima")}, 1);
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
        optionsLayout->addWidget(boxes.at(i), i, 0);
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

// The first page of the restore and verify tabs: where the archive is.
void TMainForm::buildArchiveSourcePage(QStackedWidget *notebook, const TArchiveSourceTexts &texts,
                                       const TArchiveSourceMembers &members)
{
    QWidget *source = page(notebook, texts.page);
    auto *layout = new QVBoxLayout(source);
    members.tape = check(texts.names[0], QString::fromUtf8(texts.tapeCaption), false);
    members.ftp = check(texts.names[1], QString::fromUtf8(texts.ftpCaption), false);
    members.set = edit(texts.names[2]);
    members.setButton = button(texts.names[3], QStringLiteral("Abrir"));
    members.password = edit(texts.names[8]);
    members.password->setEchoMode(QLineEdit::Password);
    layout->addWidget(members.tape);
    layout->addWidget(members.ftp);
    layout->addWidget(new QLabel(QString::fromUtf8(texts.setLabel)));
    layout->addLayout(fieldWithButton(members.set, members.setButton));
    const TFtpEdits ftp = ftpFields(layout, {texts.names[4], texts.names[5], texts.names[6], texts.names[7]},
                                    AnonymousFtpPassword, QStringLiteral("Servidor FTP "), QStringLiteral("Porta:"));
    members.host = ftp.host;
    members.port = ftp.port;
    members.user = ftp.user;
    members.ftpPassword = ftp.password;
    layout->addWidget(new QLabel(QString::fromUtf8(texts.passwordLabel)));
    layout->addWidget(members.password);
    layout->addStretch();
}

QWidget *TMainForm::buildRestoreTab()
{
    QWidget *tab = tabFrame(RestoreTitleLabel, "RestoreTitleLabel", RestoreNotebook, "RestoreNotebook");

    buildArchiveSourcePage(RestoreNotebook,
                           {"RestoreFrom", "Restaurar de Fita (tape)", "Restaurar de servidor FTP ",
                            "Selecione o Backup para restaurar", "Senha de encriptação",
                            {"RestoreFromTapeCheck", "RestoreFromFTPCheck", "RestoreSetEdit", "RestoreSetButton",
                             "restorehostname", "restoreport", "restoreusername", "restoreftppassword",
                             "RestorePasswordEdit"}},
                           {RestoreFromTapeCheck, RestoreFromFTPCheck, RestoreSetEdit, RestoreSetButton,
                            restorehostname, restoreport, restoreusername, restoreftppassword, RestorePasswordEdit});

    QWidget *what = page(RestoreNotebook, "RestoreWhat");
    auto *whatLayout = new QGridLayout(what);
    RestoreCommentEdit = commentField("RestoreCommentEdit");
    RestoreDateLabel = dateLabel("RestoreDateLabel");
    RestoreTree = named(new TArchiveTree, "RestoreTree");
    whatLayout->addWidget(new QLabel(QStringLiteral("Comentário:")), 0, 0);
    whatLayout->addWidget(RestoreDateLabel, 0, 1);
    whatLayout->addWidget(RestoreCommentEdit, 1, 0, 1, 2);
    whatLayout->addWidget(new QLabel(QStringLiteral("Conteúdo:")), 2, 0);
    whatLayout->addWidget(RestoreTree, 3, 0, 1, 2);

    QWidget *how = page(RestoreNotebook, "RestoreHow");
    auto *howLayout = new QGridLayout(how);
    RestoreModeGroup = radioGroup("RestoreModeGroup", QStringLiteral("Tipo de restauração"),
                                  {QStringLiteral("Tudo"), QStringLiteral("Mais recentes"),
                                   QStringLiteral("Mais recentes e novos")},
                                  0);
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
    QWidget *tab = tabFrame(VerifyTitleLabel, "VerifyTitleLabel", VerifyNotebook, "VerifyNotebook");

    buildArchiveSourcePage(VerifyNotebook,
                           {"VerifyWhat", "Verificar fita (tape)", "Verificar de servidor FTP",
                            "Select backup set to verify:", "Senha de Encriptação:",
                            {"VerifyTapeCheck", "verifyftpcheck", "VerifySetEdit", "VerifySetButton", "verifyhostname",
                             "verifyport", "verifyusername", "verifyftppassword", "VerifyPasswordEdit"}},
                           {VerifyTapeCheck, verifyftpcheck, VerifySetEdit, VerifySetButton, verifyhostname,
                            verifyport, verifyusername, verifyftppassword, VerifyPasswordEdit});

    QWidget *how = page(VerifyNotebook, "VerifyHow");
    auto *howLayout = new QGridLayout(how);
    VerifyCommentEdit = commentField("VerifyCommentEdit");
    VerifyDateLabel = dateLabel("VerifyDateLabel");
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
    // An enabled folder field must name a folder that exists or is created now.
    const auto folderAccepted = [&refuse](QLineEdit *field, const QString &emptyText) {
        if (!field->isEnabled())
            return true;
        if (field->text().isEmpty())
            refuse(field, emptyText);
        if (CheckDirectoryOrCreate(field->text()))
            return true;
        field->setFocus();
        return false;
    };
    if (pageName == QLatin1String("BackupInclude")) {
        if (BackupIncludeTree->topLevelItemCount() == 0)
            refuse(BackupIncludeAddButton, QStringLiteral("É necessário selecionar arquivo(s)"));
    } else if (pageName == QLatin1String("BackupWhere")) {
        trim(BackupLocationEdit);
        trim(BackupBaseNameEdit);
        if (!folderAccepted(BackupLocationEdit, QStringLiteral("É necessário definir destino do Backup")))
            return false;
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
        return folderAccepted(RestoreLocationEdit, QStringLiteral("Local para restauração de Backup necessário."));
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

TArchiveSourceControls TMainForm::ArchiveSource(int operation) const
{
    if (operation == 1)
        return {RestoreSetEdit, RestoreSetButton, RestorePasswordEdit, RestoreFromTapeCheck, RestoreFromFTPCheck,
                restorehostname, restoreport, restoreusername, restoreftppassword};
    return {VerifySetEdit, VerifySetButton, VerifyPasswordEdit, VerifyTapeCheck, verifyftpcheck,
            verifyhostname, verifyport, verifyusername, verifyftppassword};
}

bool TMainForm::ReadArchiveContents()
{
    const bool restoreTab = ActiveOperation() == 1;
    const TArchiveSourceControls source = ArchiveSource(ActiveOperation());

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
    ApplyArchiveSource(engine, source);
    engine.OnDiskPrompt = [this](const std::string &prompt) {
        const auto answer = QMessageBox::information(this, windowTitle(), QString::fromStdString(prompt),
                                                     QMessageBox::Ok | QMessageBox::Abort);
        return answer == QMessageBox::Abort ? AW_ABORT : AW_IGNORE;
    };

    const int code = engine.ReadArchiveInfo();
    if (code != 0) {
        const QString where = source.TapeCheck->isChecked() ? QStringLiteral(".") : QStringLiteral(" for,\n");
        QMessageBox::critical(this, windowTitle(),
                              QStringLiteral("Não foi possível recuperar informações de Backup") + where
                                  + source.SetEdit->text() + QStringLiteral("\n\n") + PortugueseErrorText(code));
        return false;
    }
    const QFileInfo firstVolume(source.SetEdit->text());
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

void TMainForm::FillFromPicker(QLineEdit *field, TSelectionMode mode)
{
    const QString result = SelectPath(mode, field->text());
    if (!result.isEmpty())
        field->setText(result);
    RefreshWizard();
}

void TMainForm::BackupLocationButtonClick() { FillFromPicker(BackupLocationEdit, TSelectionMode::BackupTarget); }
void TMainForm::RestoreSetButtonClick() { FillFromPicker(RestoreSetEdit, TSelectionMode::Archive); }
void TMainForm::RestoreLocationButtonClick() { FillFromPicker(RestoreLocationEdit, TSelectionMode::RestoreTarget); }
void TMainForm::VerifySetButtonClick() { FillFromPicker(VerifySetEdit, TSelectionMode::Archive); }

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

namespace {

// Tape: there is no archive path to give.
void sourceTapeBoxChanged(const TArchiveSourceControls &source)
{
    const bool disk = !source.TapeCheck->isChecked();
    setFieldEnabled(source.SetEdit, disk);
    source.SetButton->setEnabled(disk);
}

void sourceFtpBoxChanged(const TArchiveSourceControls &source)
{
    const bool ftp = source.FtpCheck->isChecked();
    if (ftp)
        source.TapeCheck->setChecked(false);
    for (QLineEdit *field : {source.HostEdit, source.PortEdit, source.UserEdit, source.FtpPasswordEdit})
        setFieldEnabled(field, ftp);
}

} // namespace

void TMainForm::RestoreFromTapeCheckClick() { sourceTapeBoxChanged(ArchiveSource(1)); }
void TMainForm::RestoreFromFTPCheckClick() { sourceFtpBoxChanged(ArchiveSource(1)); }
void TMainForm::VerifyTapeCheckClick() { sourceTapeBoxChanged(ArchiveSource(2)); }
void TMainForm::verifyftpcheckClick() { sourceFtpBoxChanged(ArchiveSource(2)); }

void TMainForm::RestoreToOriginalCheckClick()
{
    setFieldEnabled(RestoreLocationEdit, !RestoreToOriginalCheck->isChecked());
    RestoreLocationButton->setEnabled(!RestoreToOriginalCheck->isChecked());
}

// A file-set command; its error is reported and the wizard shows what it loaded.
void TMainForm::RunFileSetCommand(const std::function<void(TFileSetModule &)> &command)
{
    try {
        TFileSetModule module(this);
        command(module);
    } catch (const TUserError &error) {
        ShowStandardError(error.text());
    }
    RefreshWizard();
}

void TMainForm::FileOpenClick()
{
    RunFileSetCommand([](TFileSetModule &module) { module.LoadFileSet(QString()); });
}

void TMainForm::FileSaveClick()
{
    RunFileSetCommand([](TFileSetModule &module) { module.SaveFileSet(QString()); });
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
