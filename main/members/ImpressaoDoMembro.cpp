/*
 * Turns the register's print buttons into report previews. Each public entry point passes the
 * shown member to mostra, which selects the stored row by code through the data module's member
 * query. When that succeeds, mostra gives the open query to the report builder, and fotoDoMembro
 * supplies the photo. A code that selects no row gets a message instead of a preview.
 */
#include "ImpressaoDoMembro.h"

#include "FrmDM.h"
#include "PhotoStore.h"
#include "RelCartaMudanca.h"
#include "RelFichaMembro.h"

#include <ReportPreview.h>

#include <QImageReader>
#include <QMessageBox>

namespace ImpressaoDoMembro {
namespace {

// Runs `relatorio` over the selected member and shows it, or asks for the
// member to be saved first.
template<class Relatorio> void mostra(QWidget *owner, const MembroNaTela &membro, Relatorio relatorio)
{
    // The data module's shared member query is reused, so the report reads whatever row this
    // selection leaves open.
    Dataset &consulta = *DM->Query_SelecionaMembro;
    if (!selecionaMembro(consulta, membro.codigo)) {
        QMessageBox::information(owner, QString(), kGraveAntes);
        return;
    }
    // The builder runs only after the selection succeeded, so the report is laid out over an open,
    // non-empty query.
    report::previewReport(relatorio(consulta), owner);
}

void ficha(QWidget *owner, const PhotoStore &fotos, const MembroNaTela &membro, RelFichaMembro::Folha folha)
{
    mostra(owner, membro, [&](Dataset &consulta) {
        return RelFichaMembro::imprime(consulta, RelFichaMembro::carregaLogo(),
                                       fotoDoMembro(fotos, membro.foto), folha);
    });
}

} // namespace

bool selecionaMembro(Dataset &Query_SelecionaMembro, const QString &codigo)
{
    Query_SelecionaMembro.close();
    bool numero = false;
    // Trimmed first, so " 42 " selects member 42; an empty code, as for a member not yet saved,
    // fails the number check here.
    const qint64 id = codigo.trimmed().toLongLong(&numero);
    if (!numero)
        return false;
    Query_SelecionaMembro.setParam(QStringLiteral("wID"), id);
    Query_SelecionaMembro.open();
    if (!Query_SelecionaMembro.isEmpty())
        return true;
    // Closed again, so a code with no stored row leaves the query as closed as a non-numeric code
    // does.
    Query_SelecionaMembro.close();
    return false;
}

QImage fotoDoMembro(const PhotoStore &fotos, const QString &nome)
{
    const QString arquivo = fotos.pathOf(nome);
    // A path that reads as no picture yields a null image, which leaves the report's frame empty.
    return arquivo.isEmpty() ? QImage() : QImageReader(arquivo).read();
}

void fichaInteira(QWidget *owner, const PhotoStore &fotos, const MembroNaTela &membro)
{
    ficha(owner, fotos, membro, RelFichaMembro::Folha::Inteira);
}

void fichaMeiaFolha(QWidget *owner, const PhotoStore &fotos, const MembroNaTela &membro)
{
    ficha(owner, fotos, membro, RelFichaMembro::Folha::Meia);
}

void cartaMudanca(QWidget *owner, const PhotoStore &fotos, const MembroNaTela &membro)
{
    mostra(owner, membro, [&](Dataset &consulta) {
        return RelCartaMudanca::imprime(consulta, fotoDoMembro(fotos, membro.foto), membro.tratamento);
    });
}

} // namespace ImpressaoDoMembro
