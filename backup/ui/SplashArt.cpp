/*
 * Draws the splash picture entirely in code: a vertical gradient, a stack of drawn disks and the
 * title text. It also builds the credit line lists for the splash and the about box from the
 * version info plus fixed wording. DrawCreditLines stacks those lines from a fixed top-left point
 * on any painter. The title box and the credits share CreditsLeft, so they line up.
 */
#include "SplashArt.h"

#include "Version.h"

#include <QFont>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>

namespace {

// The splash window takes its fixed size from this picture.
constexpr int PictureWidth = 400;
constexpr int PictureHeight = 247;
// Credits start 95 pixels down, and gap lines add 8 pixels.
constexpr int CreditsLeft = 170;
constexpr int CreditsTop = 95;
constexpr int CreditsGap = 8;

const char *const MakerName = "Velkor Sistemas";

QFont creditsFont()
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSize(8);
    font.setBold(true);
    return font;
}

// The version block, the maker and the developers; the splash and the about
// box word their headings and credits each in their own way.
QList<TCreditLine> creditLines(const char *createdBy, const char *developedBy, const QStringList &credits)
{
    // Entries built as an empty text with true are gaps: DrawCreditLines moves down by CreditsGap
    // for them instead of drawing text.
    const TVersionInfo &version = VersionInfo();
    QList<TCreditLine> lines{{QStringLiteral("Versão ") + version.FileVersion},
                             {version.LegalCopyright},
                             {version.CompanyName},
                             {{}, true},
                             {QString::fromUtf8(createdBy)},
                             {QString::fromUtf8(MakerName)},
                             {{}, true},
                             {QString::fromUtf8(developedBy)}};
    for (const QString &credit : credits)
        lines << TCreditLine{credit};
    return lines;
}

// A stack of disks beside a tape reel: what the program keeps things on.
void drawMedia(QPainter &painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1));
    // Each square is 86 by 86, shifted 14 right and 22 down from the one before and drawn over it.
    // For example, the third has its corner at (56,114) with colour (100,100,150). Each square
    // carries a top shutter and a lower white label.
    for (int i = 0; i < 3; ++i) {
        const QRect disk(28 + i * 14, 70 + i * 22, 86, 86);
        painter.setBrush(QColor(40 + i * 30, 40 + i * 30, 90 + i * 30));
        painter.drawRect(disk);
        painter.setBrush(QColor(200, 200, 210));
        painter.drawRect(disk.left() + 20, disk.top(), 46, 26);
        painter.setBrush(Qt::white);
        painter.drawRect(disk.left() + 12, disk.top() + 46, 62, 36);
    }
}

} // namespace

QPixmap SplashPicture()
{
    QPixmap picture(PictureWidth, PictureHeight);
    QPainter painter(&picture);
    QLinearGradient sky(0, 0, 0, PictureHeight);
    sky.setColorAt(0, QColor(0x1e, 0x3c, 0x78));
    sky.setColorAt(1, QColor(0xa0, 0xc8, 0xf0));
    painter.fillRect(picture.rect(), sky);
    drawMedia(painter);
    QFont title(QStringLiteral("Liberation Serif"));
    title.setPointSize(30);
    title.setBold(true);
    title.setItalic(true);
    painter.setFont(title);
    painter.setPen(Qt::white);
    // The title box starts at CreditsLeft and is 400 - 170 - 10 = 220 pixels wide and 60 high, at
    // y 20.
    painter.drawText(QRect(CreditsLeft, 20, PictureWidth - CreditsLeft - 10, 60),
                     Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("TesDemo"));
    return picture;
}

QList<TCreditLine> SplashCreditLines()
{
    return creditLines("Criado por,", "Desenvolvido por,",
                       {QStringLiteral("Ana Paula Ribeiro"), QStringLiteral("Marcos Vieira"),
                        QStringLiteral("Versão brasileira de: Helena Prado")});
}

QList<TCreditLine> AboutCreditLines()
{
    return creditLines("Criado por", "Deselvolvido por",
                       {QStringLiteral("Ana Paula Ribeiro,"), QStringLiteral("Marcos Vieira"),
                        QStringLiteral("e Helena Prado")});
}

void DrawCreditLines(QPainter &painter, const QList<TCreditLine> &lines, const QColor *background)
{
    painter.setFont(creditsFont());
    painter.setPen(Qt::black);
    const QFontMetrics metrics(painter.font());
    // Each text line moves y down by the font height.
    int y = CreditsTop;
    for (const TCreditLine &line : lines) {
        if (line.gap) {
            y += CreditsGap;
            continue;
        }
        // The box is only as wide as the text, so a background fills just behind the words. A null
        // background, as on the splash, draws straight over the picture.
        const QRect box(CreditsLeft, y, metrics.horizontalAdvance(line.text), metrics.height());
        if (background)
            painter.fillRect(box, *background);
        painter.drawText(box, Qt::AlignLeft | Qt::AlignTop, line.text);
        y += metrics.height();
    }
}
