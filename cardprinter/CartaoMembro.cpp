/*
 * Builds the membership card report. `ppReport1` gives the default layout: the background picture,
 * the photo frame and the field boxes, all in band millimetres. `imprime` copies a layout and sets
 * the text of each field-sourced image to the photo folder. It then opens the queue query, adds a
 * notice to the summary band when the queue is empty, and lays the cards out. The rows are read
 * through `LinhasDoCartao`, which wraps the dataset and rewrites two fields as they are read.
 */
#include "CartaoMembro.h"
#include "FundoCracha.h"

#include <DatasetRowSource.h>
#include <DisplayFormat.h>
#include <ReportLayout.h>

#include "Dataset.h"

#include <QFileInfo>

namespace CartaoMembro {
namespace {

using namespace report;

const QString kValidade = QStringLiteral("VALIDADE_CARTEIRA");
const QString kFoto = QStringLiteral("FOTO");

// The queue's rows as the card prints them: the validity box follows its
// rule, and a photo name is only ever a file of the photo folder.
class LinhasDoCartao : public RowSource
{
public:
    explicit LinhasDoCartao(Dataset &dataset)
        : m_rows(dataset)
    { }

    void open() override { m_rows.open(); }
    bool first() override { return m_rows.first(); }
    bool next() override { return m_rows.next(); }
    // VALIDADE_CARTEIRA is worked out by `validadeDoCartao` from the raw column and CAMPO15. FOTO
    // is cut to its file name, so a stored "a/b/x.jpg" reads as "x.jpg" and can only name a file
    // of the folder `imprime` sets. Every other field passes through unchanged.
    QVariant value(const QString &field) const override
    {
        if (field == kValidade)
            return validadeDoCartao(m_rows.value(kValidade), m_rows.value(QStringLiteral("CAMPO15")));
        if (field == kFoto)
            return QFileInfo(m_rows.value(kFoto).toString()).fileName();
        return m_rows.value(field);
    }

private:
    DatasetRowSource m_rows;
};

// Every field box is 4.763 mm tall in Arial at the given size. Left, top and width are band
// millimetres that repeat the box coordinates `FundoCracha::imagem` draws, so changing one means
// changing the other.
Element campo(const char *field, double left, double top, double width, double pointSize)
{
    Element e;
    e.kind = ElementKind::Field;
    e.field = QString::fromLatin1(field);
    e.rect = QRectF(left, top, width, 4.763);
    e.font = FontSpec{QStringLiteral("Arial"), pointSize};
    return e;
}

} // namespace

QStringList camposDoCartao()
{
    // The list offers kValidade, the computed field, but not CAMPO15, its raw fallback.
    return {QStringLiteral("ID"),
            QStringLiteral("NOME"),
            QStringLiteral("TBL_CRACHAS.TRATAMENTO"),
            QStringLiteral("TBL_TRATAMENTOS.TRATAMENTO"),
            QStringLiteral("FOTO"),
            QStringLiteral("DATA_NASC"),
            QStringLiteral("SEXO"),
            QStringLiteral("ESTADO_CIVIL"),
            QStringLiteral("MINISTERIO"),
            QStringLiteral("RG"),
            QStringLiteral("CPF"),
            QStringLiteral("NOME_PAI"),
            QStringLiteral("NOME_MAE"),
            QStringLiteral("DATA_BATISMO"),
            QStringLiteral("DATA_ADMISSAO"),
            QStringLiteral("CAMPO8"),
            QStringLiteral("CAMPO9"),
            QStringLiteral("CAMPO4"),
            QStringLiteral("PAIS_ORIGEM"),
            kValidade};
}

ReportDefinition ppReport1()
{
    ReportDefinition def;
    def.name = QStringLiteral("Crachás");
    // Each card takes 65.617 mm of band height.
    def.detail.height = 65.617;

    Element fundo;
    fundo.kind = ElementKind::Image;
    fundo.name = QStringLiteral("ImageFundo");
    fundo.imageSource = ImageSource::Embedded;
    fundo.rect = FundoCracha::kMoldura;
    fundo.image = FundoCracha::imagem();

    Element foto;
    foto.kind = ElementKind::Image;
    foto.name = QStringLiteral("ImageFoto");
    foto.imageSource = ImageSource::Field;
    foto.field = kFoto;
    // This is the same rectangle as the white photo frame drawn in the background picture.
    foto.rect = QRectF(78.317, 33.602, 15.875, 25.617);

    Element validade = campo("VALIDADE_CARTEIRA", 97.706, 55.020, 13.352, 10);
    validade.hAlign = HAlign::Center;

    // NOME_PAI and NOME_MAE both sit inside the single 8.467 mm FILIAÇÃO box, one under the other.
    def.detail.elements = {
        fundo,
        foto,
        campo("NOME", 78.785, 28.514, 67.391, 10),
        campo("NOME_PAI", 8.202, 10.848, 64.558, 8),
        campo("NOME_MAE", 8.202, 14.552, 64.558, 8),
        campo("DATA_BATISMO", 11.908, 24.343, 25.400, 9),
        campo("DATA_ADMISSAO", 44.981, 24.607, 23.548, 9),
        campo("ESTADO_CIVIL", 8.202, 32.279, 20.638, 8),
        campo("CAMPO9", 30.427, 32.279, 39.952, 12),
        campo("ID", 133.025, 19.423, 11.436, 12),
        campo("DATA_NASC", 97.849, 37.618, 16.809, 9),
        campo("CAMPO4", 118.486, 37.727, 26.741, 9),
        campo("RG", 97.102, 46.302, 17.587, 9),
        campo("CPF", 118.798, 46.302, 25.400, 9),
        validade,
        campo("MINISTERIO", 115.094, 55.345, 25.400, 7),
    };
    return def;
}

QString validadeDoCartao(const QVariant &validadeCarteira, const QVariant &campo15)
{
    // Text that is only whitespace counts as empty here, so the CAMPO15 fallback is used for it.
    QString validade = validadeCarteira.toString().trimmed();
    if (!validade.isEmpty())
        return validade;
    const QDateTime data = dateTimeOf(campo15);
    // When CAMPO15 holds no valid date, the box prints blank.
    return data.isValid() ? formatDateTime(data, QStringLiteral("mm/yyyy")) : QString();
}

ReportDocument imprime(const ReportDefinition &layout, Dataset &Query_Crachas, const QString &caminhoFotos)
{
    ReportDefinition def = layout;
    // A trailing slash is added so that "fotos" followed by "x.jpg" gives "fotos/x.jpg". An empty
    // folder stays empty, and the FOTO name is then used alone.
    QString pasta = caminhoFotos;
    if (!pasta.isEmpty() && !pasta.endsWith(u'/'))
        pasta += u'/';
    // Only images taken from a field get the folder; the embedded background is left as it is.
    for (Element &e : def.detail.elements)
        if (e.kind == ElementKind::Image && e.imageSource == ImageSource::Field)
            e.text = pasta;

    // The query is opened before `isEmpty` is asked. The notice for an empty queue goes in an 8 mm
    // summary band across the whole printable width.
    Query_Crachas.open();
    if (Query_Crachas.isEmpty()) {
        Element aviso;
        aviso.text = QStringLiteral("Não há crachás na fila de impressão.");
        aviso.rect = QRectF(0, 0, def.page.printableWidth(), 8);
        aviso.font.pointSize = 12;
        def.summary.height = 8;
        def.summary.elements = {aviso};
    }
    // `linhas` lives only for this call, so `layoutReport` must read every row before it returns.
    LinhasDoCartao linhas(Query_Crachas);
    return layoutReport(def, {&linhas, {}});
}

} // namespace CartaoMembro
