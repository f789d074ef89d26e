/*
 * Builds the about dialog. The constructor sets up the designer form, keeps Esc from closing it
 * and wires the web button, then FormCreate fixes the size, sets the fonts, puts in a logo painted
 * at run time and fills five text lines from the settings file. Every resize, including the one
 * the fixed size causes, rebuilds the window mask so that only the top corners are rounded. The
 * web button hands the maker's address to the desktop, which opens it in the default browser.
 */
#include "UInformacaoRegistro.h"
#include "ui_UInformacaoRegistro.h"

#include "AppPaths.h"
#include "EscapeKeepsOpen.h"
#include "IniFile.h"

#include <QDesktopServices>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QUrl>

namespace {

// The window is drawn slightly see-through over the main window.
constexpr double kOpacidade = 220.0 / 255.0;
constexpr int kRaioDosCantos = 10; // corners cut by a 20 x 20 ellipse
constexpr auto kSiteDoFabricante = "https://www.morvath.example/vesmar";

// Paints the logo into a transparent pixmap, so the dialog loads no image file for it. The rounded
// rectangle is inset one pixel on each side so its antialiased edge stays inside the pixmap.
QPixmap logotipoDoFabricante()
{
    QPixmap logo(180, 56);
    logo.fill(Qt::transparent);
    QPainter painter(&logo);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0x1F, 0x3A, 0x6E));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(logo.rect().adjusted(1, 1, -1, -1), 12, 12);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(26);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(logo.rect(), Qt::AlignCenter, QStringLiteral("Morvath"));
    return logo;
}

} // namespace

TFrm_Informacao::TFrm_Informacao(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , ui(std::make_unique<Ui::TFrm_Informacao>())
{
    ui->setupUi(this);
    EscapeKeepsOpen::install(this);
    connect(ui->SpeedButton1, &QPushButton::clicked, this, &TFrm_Informacao::SpeedButton1Click);
    FormCreate();
}

TFrm_Informacao::~TFrm_Informacao() = default;

QUrl TFrm_Informacao::siteDoFabricante()
{
    return QUrl(QString::fromLatin1(kSiteDoFabricante));
}

void TFrm_Informacao::FormCreate()
{
    setWindowOpacity(kOpacidade);
    setFixedSize(735, 529);

    QFont linha(QStringLiteral("Liberation Sans"));
    linha.setPixelSize(16);
    QFont versao(QStringLiteral("DejaVu Sans"));
    versao.setPointSize(28);
    versao.setBold(true);
    ui->lblVersao->setFont(versao);
    QFont negrito = font();
    negrito.setBold(true);
    ui->lblVideoAulas->setFont(negrito);
    ui->SpeedButton1->setFont(negrito);
    ui->imgFabricante->setPixmap(logotipoDoFabricante());

    const IniFile ini(AppPaths::settingsFile());
    const QList<QLabel *> linhas{ui->lbl1, ui->lbl2, ui->lbl3, ui->lbl4, ui->lbl5};
    // The loop index starts at zero, hence i + 1 in the key: the first label reads L1 and the
    // fifth reads L5.
    for (int i = 0; i < linhas.size(); ++i) {
        linhas[i]->setFont(linha);
        linhas[i]->setText(ini.readString(QStringLiteral("Mensagens"), QStringLiteral("L%1").arg(i + 1)));
    }
}

void TFrm_Informacao::resizeEvent(QResizeEvent *event)
{
    // The mask depends on the current width and height, so it is rebuilt after every resize, once
    // the base class has handled the event.
    QDialog::resizeEvent(event);
    recortaCantosSuperiores();
}

// Only the two top corners show rounded: the rounded rectangle reaches 20
// pixels below the window, so its lower corners fall outside it.
void TFrm_Informacao::recortaCantosSuperiores()
{
    QPainterPath forma;
    // Example: a 735 x 529 window gets a 735 x 549 rounded rectangle, whose two bottom corners lie
    // 20 pixels below the visible edge.
    forma.addRoundedRect(QRectF(0, 0, width(), height() + 2 * kRaioDosCantos), kRaioDosCantos,
                         kRaioDosCantos);
    // The fill polygon turns the curved path into straight segments that QRegion accepts. Parts of
    // the window outside the region are not drawn and take no mouse events.
    setMask(QRegion(forma.toFillPolygon().toPolygon()));
}

void TFrm_Informacao::SpeedButton1Click()
{
    QDesktopServices::openUrl(siteDoFabricante());
}
