#pragma once

#include "CancelFlag.h"
#include "HttpClient.h"

#include <QList>
#include <QObject>
#include <QThread>

#include <memory>

// Sends the SMS requests one after the other on a thread of its own and
// reports each result on the thread that owns it (the GUI thread). A reply
// of 2xx counts as accepted (its body is not read); a failure is recorded
// and the next request goes on. cancela() stops the run: the request in
// progress ends within about a second and every request not made gets the
// cancel as its result. Destroying the object cancels and waits for the
// request in progress; results not yet delivered are dropped.
class EnvioSms : public QObject
{
    Q_OBJECT

public:
    explicit EnvioSms(QObject *parent = nullptr);
    ~EnvioSms() override;

    // False, and nothing started, while a run is going on.
    bool inicia(const QList<HttpRequest> &pedidos);
    void cancela();
    bool emAndamento() const { return m_thread != nullptr; }

signals:
    // After each request, in order; `erro.ok()` when the gateway accepted it.
    void pedidoConcluido(qsizetype indice, const NetError &erro);
    // Once per run, with one result per request.
    void concluido(const QList<NetError> &erros);

private:
    void envia(const QList<HttpRequest> &pedidos, const CancelFlag &cancelamento);

    std::unique_ptr<QThread> m_thread;
    std::shared_ptr<CancelFlag> m_cancelamento;
};
