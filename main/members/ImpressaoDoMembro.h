#pragma once
// Printing the member the register shows: the whole sheet, the half sheet
// and the transfer letter. The register hands over what it shows (code,
// photo name, form of address); the printed data are the member's stored
// row, read through the data module's member selection.
#include <QImage>
#include <QString>

class Dataset;
class PhotoStore;
class QWidget;

namespace ImpressaoDoMembro {

inline const QString kGraveAntes = QStringLiteral("Grave o membro antes de imprimir.");

// What the register shows of the member.
struct MembroNaTela
{
    QString codigo; // the code edit's text
    QString foto; // the FOTO edit's text (a bare file name)
    QString tratamento; // the text of the form-of-address box
};

// Selects the member of `codigo` in the query (closed, parameter wID set,
// opened). False, with the query left closed, when the code is not a whole
// number or no stored member has it: a member not yet saved.
bool selecionaMembro(Dataset &Query_SelecionaMembro, const QString &codigo);

// The member's photo from the photo store; a null picture when the name is
// empty, the file is missing or is not a picture: the frame stays empty and
// the report still prints.
QImage fotoDoMembro(const PhotoStore &fotos, const QString &nome);

// The register's buttons: select the member and show the report's preview,
// or tell the user to save the member first.
void fichaInteira(QWidget *owner, const PhotoStore &fotos, const MembroNaTela &membro);
void fichaMeiaFolha(QWidget *owner, const PhotoStore &fotos, const MembroNaTela &membro);
void cartaMudanca(QWidget *owner, const PhotoStore &fotos, const MembroNaTela &membro);

} // namespace ImpressaoDoMembro
