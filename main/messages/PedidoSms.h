#pragma once

#include "HttpClient.h"

#include <QList>
#include <QString>
#include <QStringList>

class Dataset;

// The SMS gateway's requests: one HTTP GET per member, to
//   <gateway>/app/modulo/api/index.php?action=sendsms&lgn=<login>&pwd=<token>&msg=<message><digits>
// where the member's phone digits follow the encoded message directly: that
// is how the gateway reads the destination. Login, token and message go
// through the same encoder (CodificaURL), so a token holding "&" or "#"
// cannot cut the request short.
namespace PedidoSms {

// Percent-encodes `texto` the gateway's way: A-Z, a-z, 0-9, "-", "." and
// "_" as they are; a blank as "+" (espacoComoMais) or "%20"; any other
// character as "%" and its code in upper-case hexadecimal, at least two
// digits. Only codes up to 255 give an unambiguous result, which is why
// monta() refuses any text with a character above them.
QString CodificaURL(const QString &texto, bool espacoComoMais);

// The characters "0" to "9" of `texto`, in order.
QString SoNumero(const QString &texto);

// The distinct characters of `texto` above Latin-1 (code 255), in order of
// appearance, each once ("€", curly quotes, emoji); empty when there is none.
QStringList caracteresRecusados(const QString &texto);

// The statement the SMS page's "Consultar" runs on `QueryEnvioDeSMS`: name
// and mobile number of the active members of the group `:wGrupo`.
QString consulta();

// Every member of an open result of consulta(), from its first row
// whatever the current row (fields NOME and CELULAR).
struct Membro
{
    QString nome;
    QString celular;
};
QList<Membro> membrosDe(const Dataset &consulta);

struct Lote
{
    QList<HttpRequest> pedidos; // one per member with a mobile number
    QList<Membro> destinatarios; // the member of each request, same index
    QStringList semCelular; // names of the members skipped: no digits in CELULAR
};

// Builds every request before anything is sent. Raises std::runtime_error
// with the Portuguese reason when the gateway address is missing or not an
// http(s) address, when login or token are missing, or when login, token or
// message hold characters the encoding cannot carry (named, for the message).
// Line breaks of the message go as CR LF. Each request has a 10 s connect
// and a 30 s total time-out.
Lote monta(const QString &gateway, const QString &login, const QString &token, const QString &mensagem,
           const QList<Membro> &membros);

} // namespace PedidoSms
