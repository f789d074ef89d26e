#include "ResumoEnvio.h"

namespace {

// A message box stays readable; the full lists go to its details.
constexpr int kLinhasNoTexto = 10;

// `titulo` and the first lines of `linhas` go to `texto`, all of them to
// `detalhes`; true when some were left out of `texto`.
bool lista(QStringList &texto, QStringList &detalhes, const QString &titulo, const QStringList &linhas)
{
    if (linhas.isEmpty())
        return false;
    texto << QString() << titulo << linhas.mid(0, kLinhasNoTexto);
    if (!detalhes.isEmpty())
        detalhes << QString();
    detalhes << titulo << linhas;
    if (linhas.size() <= kLinhasNoTexto)
        return false;
    texto << QStringLiteral("... e mais %1 (veja os detalhes).").arg(linhas.size() - kLinhasNoTexto);
    return true;
}

} // namespace

ResumoEnvio resumeEnvio(const QList<ResultadoEnvio> &resultados, const QStringList &ignorados,
                        const QString &motivoIgnorados)
{
    ResumoEnvio resumo;
    QStringList falhas;
    for (const ResultadoEnvio &resultado : resultados) {
        if (resultado.erro.ok()) {
            ++resumo.enviados;
        } else {
            ++resumo.falharam;
            falhas.append(QStringLiteral("%1: %2").arg(resultado.destinatario, resultado.erro.message));
        }
    }
    resumo.ignorados = int(ignorados.size());

    QStringList texto{QStringLiteral("Enviados: %1; falharam: %2").arg(resumo.enviados).arg(resumo.falharam)};
    QStringList detalhes;
    bool cortado = lista(texto, detalhes, QStringLiteral("Falharam:"), falhas);
    cortado |= lista(texto, detalhes, QStringLiteral("%1 (%2):").arg(motivoIgnorados).arg(ignorados.size()),
                     ignorados);
    resumo.texto = texto.join(QLatin1Char('\n'));
    if (cortado)
        resumo.detalhes = detalhes.join(QLatin1Char('\n'));
    return resumo;
}
