#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The Windows "ANSI" code page of western European installations, in which
// settings files written by Windows tools arrive. Every byte maps to one
// character (the five bytes Windows leaves undefined map to the C1 control
// character of the same number, as Windows does), so decoding and encoding
// again gives back the same bytes.
namespace Windows1252 {

QString decode(const QByteArray &bytes);

// The bytes of text, or nothing when a character has no place in the code page.
std::optional<QByteArray> encode(const QString &text);

} // namespace Windows1252
