#include "EnvioSms.h"

EnvioSms::EnvioSms(QObject *parent)
    : QObject(parent)
{ }

EnvioSms::~EnvioSms()
{
    if (m_thread) {
        m_cancelamento->cancel();
        m_thread->wait();
    }
}

bool EnvioSms::inicia(const QList<HttpRequest> &pedidos)
{
    if (m_thread)
        return false;
    m_cancelamento = std::make_shared<CancelFlag>();
    // One thread for the whole run: a request costs the request, not a
    // thread's start and end.
    m_thread.reset(
        QThread::create([this, pedidos, cancelamento = m_cancelamento] { envia(pedidos, *cancelamento); }));
    m_thread->start();
    return true;
}

void EnvioSms::cancela()
{
    if (m_cancelamento)
        m_cancelamento->cancel();
}

// Runs on the run's thread; every report is queued to the owner's thread.
void EnvioSms::envia(const QList<HttpRequest> &pedidos, const CancelFlag &cancelamento)
{
    const NetError cancelado{
        NetError::Kind::Cancelled, QStringLiteral("Operação cancelada pelo usuário."), {}};
    QList<NetError> erros;
    erros.reserve(pedidos.size());
    for (const HttpRequest &pedido : pedidos) {
        // What was not asked for is not sent: it gets the cancel as its result.
        const NetError erro = cancelamento.isCancelled() ? cancelado : httpGet(pedido, &cancelamento).error;
        erros.append(erro);
        QMetaObject::invokeMethod(
            this, [this, indice = erros.size() - 1, erro] { emit pedidoConcluido(indice, erro); },
            Qt::QueuedConnection);
    }
    // The thread is joined before anyone hears the run is over, so a slot
    // may start the next one.
    QMetaObject::invokeMethod(
        this,
        [this, erros] {
            m_thread->wait();
            m_thread.reset();
            emit concluido(erros);
        },
        Qt::QueuedConnection);
}
