/*
 * Crops a webcam frame to the card's portrait shape, and turns a member's name into the photo's
 * file name.
 */
#include "RetratoWebCam.h"

#include <algorithm>
#include <cmath>

namespace RetratoWebCam {

namespace {
constexpr double kLarguraMm = 15.9;
constexpr double kAlturaMm = 25.6;
} // namespace

QImage recorte(const QImage &quadro)
{
    if (quadro.isNull())
        return {};
    const double proporcao = kLarguraMm / kAlturaMm;
    int largura = quadro.width();
    int altura = quadro.height();
    // Too wide a frame loses width, too tall a frame loses height. For example, at 640×480 the
    // ratio 1.333 exceeds 0.621, so the width becomes lround(480 × 0.621) = 298, cut from x = (640
    // − 298) / 2 = 171.
    if (double(largura) / altura > proporcao)
        largura = std::max(1, int(std::lround(altura * proporcao)));
    else
        altura = std::max(1, int(std::lround(largura / proporcao)));
    // The crop is converted to 24-bit RGB, so any alpha channel is dropped.
    return quadro.copy((quadro.width() - largura) / 2, (quadro.height() - altura) / 2, largura, altura)
        .convertToFormat(QImage::Format_RGB888);
}

std::optional<QString> nomeDoArquivo(const QString &nomeDoMembro, QString *erro)
{
    // Surrounding spaces are dropped, so a name of spaces only counts as empty.
    const QString nome = nomeDoMembro.trimmed();
    if (nome.isEmpty()) {
        if (erro)
            *erro = QStringLiteral("Entre com a NOME do Membro antes de capturar a foto.");
        return std::nullopt;
    }
    return nome + QStringLiteral(".jpg");
}

} // namespace RetratoWebCam
