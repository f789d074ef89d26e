#pragma once
// The page-sized picture the transfer letter prints on: light paper with a
// faint grain and a decorative band down the left edge. Drawn the same way
// every time (no randomness between runs), 710 x 1054 pixels at 96 dpi, so
// printed at its own size it covers 187.9 x 278.9 mm.
#include <QImage>

namespace FundoDaCarta {

inline constexpr int kLargura = 710;
inline constexpr int kAltura = 1054;

QImage desenha();

} // namespace FundoDaCarta
