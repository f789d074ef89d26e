#pragma once

#include "NetError.h"

#include <QList>
#include <QString>
#include <QStringList>

// What a send did, told to the user at its end: "Enviados: N; falharam: M",
// then who failed and why, then the members skipped (no mobile number).
// A recipient counts as sent only when the server accepted its message.
struct ResultadoEnvio
{
    QString destinatario; // as the user knows them: "Nome <email>", "Nome (celular)"
    NetError erro;
};

struct ResumoEnvio
{
    int enviados = 0;
    int falharam = 0;
    int ignorados = 0;
    QString texto; // for the message box: the counts, the first failures and skipped members
    QString detalhes; // every failure and skipped member, one a line, when `texto` had no room for all

    // Nothing failed and nobody was skipped.
    bool completo() const { return falharam == 0 && ignorados == 0; }
};

ResumoEnvio resumeEnvio(const QList<ResultadoEnvio> &resultados, const QStringList &ignorados = {},
                        const QString &motivoIgnorados = {});
