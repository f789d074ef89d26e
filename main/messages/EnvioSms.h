#pragma once

#include "HttpClient.h"
#include "NetWorker.h"

#include <QList>
#include <QObject>

// Sends the SMS requests one after the other off the GUI thread and reports
// each result on the thread that owns it. A reply of 2xx counts as accepted
// (its body is not read); a failure is recorded and the next request goes
// on. cancela() stops the run: the request in progress ends within about a
// second and every request not made gets the cancel as its result.
// Destroying the object cancels and waits for the request in progress.
class EnvioSms : public QObject
{
    Q_OBJECT

public:
    explicit EnvioSms(QObject *parent = nullptr);

    // False, and nothing started, while a run is going on.
    bool inicia(const QList<HttpRequest> &pedidos);
    void cancela();
    bool emAndamento() const { return m_emAndamento; }

signals:
    // After each request, in order; `erro.ok()` when the gateway accepted it.
    void pedidoConcluido(qsizetype indice, const NetError &erro);
    // Once per run, with one result per request.
    void concluido(const QList<NetError> &erros);

private:
    void proximo();
    void respostaRecebida(const HttpReply &resposta);

    NetWorker m_worker;
    QList<HttpRequest> m_pedidos;
    QList<NetError> m_erros;
    bool m_emAndamento = false;
    bool m_cancelado = false;
};
