#pragma once

#include <QString>
#include <QtGlobal>

#include <stdexcept>

class IniFile;

// The settings scrambler: keeps the church and mail settings of section
// `dados` of Vesmar.ini from being read or edited by eye. It is no
// protection against anyone who has this program; what is kept secret is
// the settings file itself (see writeDados).
//
// Each character becomes two upper-case hexadecimal digits: its low byte
// exclusive-or the high byte of a 16-bit running key, which after every
// character becomes (key + output byte) * multiplier + addend. The same text
// always gives the same digits, so a key name is found again by scrambling it.
//
// A character above code 255 has no room in two digits; it is written as
// "%" and four digits (its two bytes, scrambled in turn) so that it comes
// back whole. Texts of Latin-1 characters, which is every text of a church's
// settings in practice, scramble to two digits per character.

// A scrambled text that is not made of hexadecimal digit pairs. what() holds
// the message to show (UTF-8).
class CodificaError : public std::runtime_error
{
public:
    explicit CodificaError(const QString &message);
    QString message() const;
};

// The start key used for the settings file.
inline constexpr quint16 kCodificaStartKey = 0x6B2F;

QString CodificaTexto(const QString &text, quint16 startKey);
// Raises CodificaError on a pair that is not hexadecimal. A last single
// digit (odd length) is ignored.
QString DecodificaTexto(const QString &scrambled, quint16 startKey);

QString Codifica(const QString &text);
QString Decodifica(const QString &scrambled);

// Section `dados`: names and values both scrambled. readDados gives an empty
// text for a missing key and raises CodificaError for a value that does not
// unscramble. writeDados raises IniError when the file cannot be written,
// and keeps the file readable by its owner only, as it holds the mail
// password.
QString readDados(const IniFile &ini, const QString &name);
void writeDados(IniFile &ini, const QString &name, const QString &value);
