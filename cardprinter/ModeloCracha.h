#pragma once
// Which card layout the designer shows at start, and where layouts live.
//
// The layout last saved from the designer comes back at the next start (its
// path is kept in the designer's settings file, RBuilder.ini); before any
// save, the default template file when there is one; otherwise the layout
// the program brings. A layout file that cannot be read is refused with its
// reason and the program's own layout is shown instead.
#include <ReportDefinition.h>

#include <QString>

namespace ModeloCracha {

// The default template file: Vozodezivedu/modelos/modelo02.rtm of the data folder.
QString arquivoPadrao();
// The designer's settings file (RBuilder.ini of the data folder).
QString arquivoConfiguracoes();

struct Inicial
{
    report::ReportDefinition layout;
    QString arquivo; // the file it came from; empty for the program's own layout
    QString erro; // why a saved layout was not used; empty when none
};
Inicial carregaAoIniciar();

// Remembers `arquivo` as the layout to show at the next start.
void lembraGravado(const QString &arquivo);

} // namespace ModeloCracha
