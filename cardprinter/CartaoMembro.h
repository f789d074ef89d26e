#pragma once
// The membership card report `ppReport1`: one card per queued member, four
// to an A4 page, the member's data in the boxes of the card's background
// picture and the member's photo in its frame.
#include <ReportDefinition.h>
#include <ReportDocument.h>

#include <QStringList>
#include <QVariant>

class Dataset;

namespace CartaoMembro {

// The card layout the program brings (the designer's "modelo padrão").
report::ReportDefinition ppReport1();

// The fields a card layout may print: the queue query's, except the raw
// validity date, which reaches the card through VALIDADE_CARTEIRA.
QStringList camposDoCartao();

// Text of the validity box: VALIDADE_CARTEIRA when the member has one;
// otherwise the member register's validity date (CAMPO15) as "MM/aaaa", so
// it fits the box; otherwise blank.
QString validadeDoCartao(const QVariant &validadeCarteira, const QVariant &campo15);

// The cards of the queue rows `Query_Crachas` holds (opened first when
// closed; an open query is printed as last read) through `layout`. Photos
// are read from `caminhoFotos` followed by the card's FOTO; a card whose
// photo is missing or unreadable keeps an empty frame. An empty queue gives
// one page that says so.
report::ReportDocument imprime(const report::ReportDefinition &layout, Dataset &Query_Crachas,
                               const QString &caminhoFotos);

} // namespace CartaoMembro
