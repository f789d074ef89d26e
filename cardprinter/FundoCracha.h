#pragma once
// The background picture of the membership card the program brings: a card
// of two halves side by side, back on the left and front on the right, each
// with labelled boxes where the card layout prints the member's data.
#include <QImage>
#include <QRectF>

namespace FundoCracha {

// Where the picture lies on the card band, in millimetres.
inline constexpr QRectF kMoldura{1.588, 2.646, 146.579, 61.648};

// The picture, drawn at 12 pixels per millimetre (about 300 dpi).
QImage imagem();

} // namespace FundoCracha
