#pragma once

#include <QImage>
#include <QString>

#include <optional>

// How a webcam frame becomes a member's photo.
namespace RetratoWebCam {

// The photo frame of the membership card is 15.9 × 25.6 mm (portrait): the
// largest centred part of `quadro` with that shape, so the card shows the
// face without squashing it.
QImage recorte(const QImage &quadro);

// The photo's file name: the member's name and ".jpg" (the photo store makes
// it safe and free); refused for a member without a name.
std::optional<QString> nomeDoArquivo(const QString &nomeDoMembro, QString *erro);

} // namespace RetratoWebCam
