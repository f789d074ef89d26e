#include "EnvioSms.h"

EnvioSms::EnvioSms(QObject *parent)
    : QObject(parent)
{
    connect(&m_worker, &NetWorker::httpFinished, this, &EnvioSms::respostaRecebida);
}

bool EnvioSms::inicia(const QList<HttpRequest> &pedidos)
{
    if (m_emAndamento)
        return false;
    m_pedidos = pedidos;
    m_erros.clear();
    m_erros.reserve(pedidos.size());
    m_cancelado = false;
    m_emAndamento = true;
    proximo();
    return true;
}

void EnvioSms::cancela()
{
    if (!m_emAndamento)
        return;
    m_cancelado = true;
    m_worker.cancel();
}

void EnvioSms::proximo()
{
    if (m_erros.size() < m_pedidos.size() && !m_cancelado) {
        m_worker.startGet(m_pedidos.at(m_erros.size()));
        return;
    }
    // What was not asked for is not sent: each gets the cancel as its result.
    const NetError cancelado{NetError::Kind::Cancelled, QStringLiteral("Operação cancelada pelo usuário."), {}};
    while (m_erros.size() < m_pedidos.size()) {
        m_erros.append(cancelado);
        emit pedidoConcluido(m_erros.size() - 1, cancelado);
    }
    m_emAndamento = false;
    emit concluido(m_erros);
}

void EnvioSms::respostaRecebida(const HttpReply &resposta)
{
    m_erros.append(resposta.error);
    emit pedidoConcluido(m_erros.size() - 1, resposta.error);
    proximo();
}
