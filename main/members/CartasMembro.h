#pragma once

#include "TemplateMerge.h"

#include <QDate>
#include <QString>
#include <QStringList>

class QWidget;

// Individual letters of the member register ("Emissão de Cartas
// Individuais"): a DOCX or ODT template of DataBase/Doctos/ filled with the
// member shown, kept beside the template as <name>_Ultimo_Salvo.<ext>,
// printed when the user wants and opened with the desktop's program.
namespace CartasMembro {

// The name as a letter writes it: blanks and control characters around it
// removed, every letter lower case except the first of each word (after a
// space), accented letters included; inner runs of spaces are kept.
// "JOSÉ DA SILVA" -> "José Da Silva".
QString PrimeiraLetraMaiscula(const QString &nome);

// The letters offered in the box: one per line of the list file, its first
// 40 characters. The file is UTF-8, or Windows-1252 when it is not valid
// UTF-8 (lists written on Windows). No file, no letters.
QStringList leListaDeCartas(const QString &arquivo);
// "Doctos.txt" in the data folder.
QString arquivoDaLista();
// DataBase/Doctos/ in the program folder.
QString pastaDosModelos();

// The member's values as the register shows them at the time of the merge.
struct DadosDoMembro
{
    QString id;
    QString nome;
    QString endereco;
    QString dataNascimento;
    QString congregacao;
    QDate hoje;
    QString estadoCivil;
    QString tratamento;
    QString dataBatismo;
    QString rg;
    QString cpf;
    QString conjuge;
};

// The twelve placeholders, in the templates' order, with their values; the
// names capitalised, today's date as dd/mm/yyyy.
office::FieldValues campos(const DadosDoMembro &dados);

// The template for a letter name: <pasta>/<nome>.docx, else .odt. Throws
// office::OfficeError when there is none (an old .doc gets the way to
// convert it) or the name would leave the folder.
QString modelo(const QString &pasta, const QString &nome);
// <folder>/<base name>_Ultimo_Salvo.<suffix> of a template.
QString copiaSalva(const QString &modelo);

// Fills the letter `nome` and returns the merged copy; the previous copy
// stays when it fails (office::OfficeError).
QString mescla(const QString &pasta, const QString &nome, const DadosDoMembro &dados);

// The register's merge: fills the letter, asks "Deseja Imprimir este
// documento ?", prints it on Yes, and opens it with the desktop's program
// either way. A failed merge or print is shown after the fixed prefix of the
// letters' messages; the letter is still opened when only printing failed.
// When only opening fails the message says what was done (saved, printed)
// and why it could not be opened.
void ImprimeCarta(QWidget *janela, const QString &nome, const DadosDoMembro &dados);

} // namespace CartasMembro
