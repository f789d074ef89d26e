#include "BensPatrimoniais.h"

#include "Dataset.h"
#include "PhotoStore.h"

#include <QFileInfo>
#include <QImageReader>

#include <stdexcept>

namespace BensPatrimoniais {
namespace {

// The names of department, type and congregation beside each asset; the
// department and the type may be missing.
const QString kBensComNomes = QStringLiteral(
    "SELECT TBL_BENS_PATRIMONIAIS.*, TBL_DEPARTAMENTOS.DEPARTAMENTO, TBL_TIPOS.TIPO, "
    "TBL_MINISTERIOS.MINISTERIO "
    "FROM ((TBL_BENS_PATRIMONIAIS INNER JOIN TBL_MINISTERIOS "
    "ON TBL_BENS_PATRIMONIAIS.ID_MINISTERIO = TBL_MINISTERIOS.ID) "
    "LEFT JOIN TBL_DEPARTAMENTOS ON TBL_BENS_PATRIMONIAIS.ID_DEPARTAMENTO = TBL_DEPARTAMENTOS.ID) "
    "LEFT JOIN TBL_TIPOS ON TBL_BENS_PATRIMONIAIS.ID_TIPO = TBL_TIPOS.ID ");

bool soDigitos(const QString &texto)
{
    if (texto.isEmpty())
        return false;
    for (const QChar c : texto)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// Adds one to a number written in decimal digits, however long.
QString maisUm(QString numero)
{
    for (qsizetype i = numero.size() - 1; i >= 0; --i) {
        if (numero[i] != u'9') {
            numero[i] = QChar(numero[i].unicode() + 1);
            return numero;
        }
        numero[i] = u'0';
    }
    return QStringLiteral("1") + numero;
}

QString semZerosAEsquerda(const QString &numero)
{
    qsizetype inicio = 0;
    while (inicio < numero.size() - 1 && numero[inicio] == u'0')
        ++inicio;
    return numero.mid(inicio);
}

} // namespace

QString sqlBens()
{
    return QStringLiteral("SELECT * FROM TBL_BENS_PATRIMONIAIS ORDER BY NUMERO");
}

QString sqlBensPorIgreja()
{
    return kBensComNomes
        + QStringLiteral("WHERE TBL_BENS_PATRIMONIAIS.ID_MINISTERIO = :pIgreja ORDER BY NUMERO");
}

QString sqlBensDepto()
{
    return kBensComNomes
        + QStringLiteral("WHERE TBL_BENS_PATRIMONIAIS.ID_MINISTERIO = :pIgreja "
                         "AND TBL_BENS_PATRIMONIAIS.ID_DEPARTAMENTO = :pDepto ORDER BY NUMERO");
}

QString proximoNumero(const QStringList &numeros)
{
    // Compared as numbers: the longer one (without leading zeros) is larger,
    // and of two as long the one that comes later as text.
    QString maior;
    for (const QString &numero : numeros) {
        if (!soDigitos(numero))
            continue;
        const QString valor = semZerosAEsquerda(numero);
        if (maior.isNull() || valor.size() > maior.size() || (valor.size() == maior.size() && valor > maior))
            maior = valor;
    }
    return maior.isNull() ? QStringLiteral("1") : maisUm(maior);
}

QString sugereNumero(Dataset &ADOQueryUltimo)
{
    ADOQueryUltimo.close();
    // Numbers of digits only: nothing is left once the digits are trimmed
    // (trim() with the characters to take off reads alike on both back ends).
    ADOQueryUltimo.setSql(QStringLiteral("SELECT NUMERO FROM TBL_BENS_PATRIMONIAIS "
                                         "WHERE NUMERO <> '' AND trim(NUMERO, '0123456789') = ''"));
    ADOQueryUltimo.open();
    QStringList numeros;
    numeros.reserve(ADOQueryUltimo.recordCount());
    for (int linha = 0; linha < ADOQueryUltimo.recordCount(); ++linha)
        numeros.append(ADOQueryUltimo.valueAt(linha, QStringLiteral("NUMERO")).toString());
    ADOQueryUltimo.close();
    return proximoNumero(numeros);
}

QString obtemFoto(const PhotoStore &fotos, const QString &escolhido)
{
    if (!fotos.isConfigured())
        throw std::runtime_error(PhotoStore::notConfiguredText().toStdString());
    const QString nome = QFileInfo(escolhido).fileName();
    if (!isPictureFileName(escolhido) || QImageReader(escolhido).size().isEmpty())
        throw std::runtime_error(
            QStringLiteral("O arquivo \"%1\" não é uma foto (JPG ou PNG) que o programa consiga abrir.")
                .arg(nome)
                .toStdString());
    return fotos.store(escolhido, nome);
}

std::optional<Recusa> recusaRelatorioPorDepto(const QString &igreja, const QString &departamento)
{
    if (igreja.trimmed().isEmpty())
        return Recusa{Escolha::Igreja, QStringLiteral("Escolha alguma Igreja para a Consulta !!!")};
    if (departamento.trimmed().isEmpty())
        return Recusa{Escolha::Departamento,
                      QStringLiteral("Escolha algum Departamento para a Consulta !!!")};
    return std::nullopt;
}

} // namespace BensPatrimoniais
