/*
 * Draws the card background once into a transparent ARGB picture sized to kMoldura at 12 pixels
 * per millimetre, about 1759 by 740 pixels. It draws two rounded halves with labelled white boxes,
 * a notice, a signature line and a cross. All positions are given in band millimetres and turned
 * into pixels by `px`. The boxes use the same coordinates as the field rectangles of
 * `CartaoMembro::ppReport1`, so the printed text lands inside them.
 */
#include "FundoCracha.h"

#include <PageRenderer.h>

#include <QPainter>
#include <QPainterPath>

namespace FundoCracha {
namespace {

// Twelve pixels per millimetre is 304.8 dpi.
constexpr double kPxPorMm = 12.0;

// Band millimetres to picture pixels.
QRectF px(double left, double top, double width, double height)
{
    // The frame's origin is subtracted because the picture starts at kMoldura, not at the band's
    // corner. For example, a box edge at 8.202 − 0.6 mm becomes (7.602 − 1.588) × 12 ≈ 72.2 px.
    return QRectF((left - kMoldura.left()) * kPxPorMm, (top - kMoldura.top()) * kPxPorMm, width * kPxPorMm,
                  height * kPxPorMm);
}

void texto(QPainter &p, const QRectF &onde, const QString &text, double pontos, bool negrito = false,
           Qt::Alignment alinhamento = Qt::AlignLeft | Qt::AlignBottom)
{
    p.setFont(report::fontFor({QStringLiteral("Arial"), pontos, negrito}, 1.0));
    // Text wraps within its rectangle. The default bottom-left alignment sits a label on the lower
    // edge of the space given to it.
    p.drawText(onde, int(alinhamento) | Qt::TextWordWrap, text);
}

// A white rounded box around a text of the layout (band mm), its label just
// above it.
void caixa(QPainter &p, double left, double top, double width, double height, const QString &rotulo)
{
    // The box reaches 0.6 mm past the field on each side and 0.4 mm above and below, so the
    // printed text stays clear of the 3 px border.
    const QRectF box = px(left - 0.6, top - 0.4, width + 1.2, height + 0.8);
    p.setPen(QPen(QColor(0x1F, 0x4E, 0x79), 0.25 * kPxPorMm));
    p.setBrush(Qt::white);
    p.drawRoundedRect(box, 1.0 * kPxPorMm, 1.0 * kPxPorMm);
    p.setPen(QColor(0x1F, 0x4E, 0x79));
    // The label gets a 2.5 mm strip that ends 0.1 mm above the box.
    texto(p, QRectF(box.left(), box.top() - 2.6 * kPxPorMm, box.width(), 2.5 * kPxPorMm), rotulo, 5, true);
}

// One card face, with 3 mm rounded corners and a 0.35 mm outline.
void metade(QPainter &p, const QRectF &onde, const QColor &cor)
{
    p.setPen(QPen(QColor(0x1F, 0x4E, 0x79), 0.35 * kPxPorMm));
    p.setBrush(cor);
    p.drawRoundedRect(onde, 3 * kPxPorMm, 3 * kPxPorMm);
}

} // namespace

QImage imagem()
{
    QImage image(qRound(kMoldura.width() * kPxPorMm), qRound(kMoldura.height() * kPxPorMm),
                 QImage::Format_ARGB32_Premultiplied);
    // Storing 12000 dots per metre lets the picture carry its physical size.
    image.setDotsPerMeterX(qRound(kPxPorMm * 1000));
    image.setDotsPerMeterY(qRound(kPxPorMm * 1000));
    // The picture starts transparent, so the gaps outside the two halves stay clear.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    // Back (left half).
    metade(p, px(2.0, 3.0, 72.0, 61.0), QColor(0xE8, 0xF1, 0xFA));
    // This box is taller than one field so it can hold both parents' names.
    caixa(p, 8.202, 10.848, 64.558, 8.467, QStringLiteral("FILIAÇÃO"));
    caixa(p, 11.908, 24.343, 25.400, 4.763, QStringLiteral("BATISMO"));
    caixa(p, 44.981, 24.607, 23.548, 4.763, QStringLiteral("EMISSÃO"));
    caixa(p, 8.202, 32.279, 20.638, 4.763, QStringLiteral("ESTADO CIVIL"));
    caixa(p, 30.427, 32.279, 39.952, 4.763, QStringLiteral("CÔNJUGE"));
    p.setPen(QColor(0x33, 0x33, 0x33));
    texto(
        p, px(6.0, 40.0, 64.0, 9.0),
        QStringLiteral("Este documento é pessoal e intransferível e só tem valor com a assinatura do pastor. "
                       "Quem o encontrar, favor entregá-lo na secretaria da igreja."),
        5.5, false, Qt::AlignHCenter | Qt::AlignVCenter);
    p.setPen(QPen(Qt::black, 0.2 * kPxPorMm));
    // A zero-height rectangle gives the line's two ends at its top edge.
    p.drawLine(px(14.0, 56.5, 48.0, 0).topLeft(), px(14.0, 56.5, 48.0, 0).topRight());
    texto(p, px(14.0, 57.0, 48.0, 3.0), QStringLiteral("Assinatura do Pastor"), 5.5, false,
          Qt::AlignHCenter | Qt::AlignTop);

    // Front (right half).
    metade(p, px(76.0, 3.0, 72.0, 61.0), QColor(0xFD, 0xF6, 0xE3));
    p.setPen(QColor(0x1F, 0x4E, 0x79));
    texto(p, px(90.0, 5.0, 56.0, 6.0), QStringLiteral("CARTEIRA DE MEMBRO"), 11, true,
          Qt::AlignHCenter | Qt::AlignVCenter);
    // The emblem: a plain cross.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1F, 0x4E, 0x79));
    p.drawRect(px(81.9, 5.0, 2.2, 12.0));
    p.drawRect(px(78.5, 8.0, 9.0, 2.2));
    caixa(p, 133.025, 19.423, 11.436, 4.763, QStringLiteral("Nº"));
    caixa(p, 78.785, 28.514, 67.391, 4.763, QStringLiteral("NOME"));
    p.setPen(QPen(QColor(0x1F, 0x4E, 0x79), 0.25 * kPxPorMm));
    p.setBrush(Qt::white);
    // The photo frame is a plain rectangle with no label. It matches the ImageFoto rectangle of
    // the layout.
    p.drawRect(px(78.317, 33.602, 15.875, 25.617));
    caixa(p, 97.849, 37.618, 16.809, 4.763, QStringLiteral("NASCIMENTO"));
    caixa(p, 118.486, 37.727, 26.741, 4.763, QStringLiteral("NATURALIDADE"));
    caixa(p, 97.102, 46.302, 17.587, 4.763, QStringLiteral("RG"));
    caixa(p, 118.798, 46.302, 25.400, 4.763, QStringLiteral("CPF"));
    caixa(p, 97.706, 55.020, 13.352, 4.763, QStringLiteral("VALIDADE"));
    caixa(p, 115.094, 55.345, 25.400, 4.763, QStringLiteral("CONGREGAÇÃO"));
    // The painter is ended before the picture is returned.
    p.end();
    return image;
}

} // namespace FundoCracha
