#include "FundoDaCarta.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstdint>

namespace FundoDaCarta {
namespace {

constexpr int kPontosPorMetro = 3780; // 96 dpi
constexpr int kFaixa = 92; // width of the band, in pixels

const QColor kPapel(0xFB, 0xF7, 0xEE);
const QColor kFaixaTopo(0x1E, 0x35, 0x5A);
const QColor kFaixaBase(0x2F, 0x5C, 0x8A);
const QColor kOuro(0xC9, 0xA2, 0x4D);

// A small fixed-sequence generator: the grain is the same in every print
// and on every machine.
class Sequencia
{
public:
    int ate(int limite) { return int(proximo() % std::uint32_t(limite)); }

private:
    std::uint32_t proximo()
    {
        m_estado = m_estado * 1664525u + 1013904223u;
        return m_estado >> 8;
    }
    std::uint32_t m_estado = 20240611u;
};

void papel(QPainter &p)
{
    p.fillRect(0, 0, kLargura, kAltura, kPapel);
    Sequencia s;
    // Short fibres, a little darker or lighter than the paper.
    for (int i = 0; i < 2600; ++i) {
        const int x = s.ate(kLargura);
        const int y = s.ate(kAltura);
        const int tom = s.ate(2) == 0 ? 0x8C : 0xFF;
        p.setPen(QPen(QColor(tom, tom - 8, tom - 24, 10 + s.ate(14)), 1.0));
        p.drawLine(x, y, x + s.ate(9) - 4, y + s.ate(5) - 2);
    }
    // Speckles.
    for (int i = 0; i < 1500; ++i)
        p.fillRect(s.ate(kLargura), s.ate(kAltura), 1, 1, QColor(0x9A, 0x8A, 0x6A, 18 + s.ate(20)));
}

void faixa(QPainter &p)
{
    QLinearGradient fundo(0, 0, 0, kAltura);
    fundo.setColorAt(0.0, kFaixaTopo);
    fundo.setColorAt(1.0, kFaixaBase);
    p.fillRect(0, 0, kFaixa, kAltura, fundo);

    // A column of diamonds down the middle of the band, under a cross.
    p.setRenderHint(QPainter::Antialiasing);
    const double meio = kFaixa / 2.0;
    p.setPen(QPen(kOuro, 3.0, Qt::SolidLine, Qt::SquareCap));
    p.drawLine(QPointF(meio, 30), QPointF(meio, 84));
    p.drawLine(QPointF(meio - 16, 46), QPointF(meio + 16, 46));
    for (int y = 130; y + 24 < kAltura - 20; y += 52) {
        QPainterPath losango;
        losango.moveTo(meio, y);
        losango.lineTo(meio + 14, y + 24);
        losango.lineTo(meio, y + 48);
        losango.lineTo(meio - 14, y + 24);
        losango.closeSubpath();
        p.setPen(QPen(QColor(kOuro.red(), kOuro.green(), kOuro.blue(), 150), 1.5));
        p.setBrush(QColor(0xFF, 0xFF, 0xFF, 18));
        p.drawPath(losango);
        p.setBrush(QColor(kOuro.red(), kOuro.green(), kOuro.blue(), 170));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(meio, y + 24), 3.0, 3.0);
    }
    // A gold double rule along the band's edge.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kOuro, 3.0));
    p.drawLine(QPointF(kFaixa + 4.5, 0), QPointF(kFaixa + 4.5, kAltura));
    p.setPen(QPen(kOuro, 1.0));
    p.drawLine(QPointF(kFaixa + 10.5, 0), QPointF(kFaixa + 10.5, kAltura));
}

} // namespace

QImage desenha()
{
    QImage fundo(kLargura, kAltura, QImage::Format_RGB32);
    fundo.setDotsPerMeterX(kPontosPorMetro);
    fundo.setDotsPerMeterY(kPontosPorMetro);
    QPainter p(&fundo);
    papel(p);
    faixa(p);
    return fundo;
}

} // namespace FundoDaCarta
