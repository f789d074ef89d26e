#pragma once
// The member sheet ("Imprimir Ficha de Membro"): the church logo, the
// member's congregation, form of address and photo over a rule, then every
// personal field of the member, one member row per sheet. The same layout
// prints on a whole A4 page or on an A5 landscape half sheet, which it fits.
#include <ReportDefinition.h>
#include <ReportDocument.h>

#include <QImage>

class Dataset;

namespace RelFichaMembro {

enum class Folha { Inteira, Meia };

// The layout `ppReport_Ficha` on the given paper; the logo and the photo
// frames (`ppImageLogo`, `ppImageFoto`) are empty until filled.
report::ReportDefinition ppReport_Ficha(Folha folha = Folha::Inteira);

// The church logo "logo.bmp" of the data folder; a null picture when the
// file is missing or is not a picture, so the sheet prints without it.
QImage carregaLogo();

// The sheet over the member the query selected (see ImpressaoDoMembro),
// with the logo and the photo in their frames (null: empty frame).
report::ReportDocument imprime(Dataset &Query_SelecionaMembro, const QImage &logo, const QImage &foto,
                               Folha folha = Folha::Inteira);

} // namespace RelFichaMembro
