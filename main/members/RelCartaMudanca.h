#pragma once
// The transfer or recommendation letter ("Carta Mudança/Recomendação"): one
// page per member on the decorated letter paper, presenting the member to
// the receiving church, with the member's photo, office, the secretary's and
// the pastor's signature lines and a part for the receiving church to fill.
#include <ReportDefinition.h>
#include <ReportDocument.h>

#include <QImage>

class Dataset;

namespace RelCartaMudanca {

// "CARGO QUE EXERCE(IA): " and the member's form of address.
QString cargo(const QString &tratamento);

// The layout `ppReport_Carta01` on its background; the photo frame
// (`ppImage2`) is empty and the office line (`ppLabel12`) holds no form of
// address until filled.
report::ReportDefinition ppReport_Carta01();

// The letter over the member the query selected (see ImpressaoDoMembro),
// with the photo (null: empty frame) and the form of address the register
// shows.
report::ReportDocument imprime(Dataset &Query_SelecionaMembro, const QImage &foto, const QString &tratamento);

} // namespace RelCartaMudanca
