#pragma once

#include "HttpClient.h"

#include <QByteArray>
#include <QString>

#include <variant>

class Dataset;

// The postal-code (CEP) look-up of the member register: the request to the
// address service, the reading of its XML reply and the filling of the
// member's address.
namespace ConsultaCep {

// Where the service answers: [CEP] wservidor in Vesmar.ini, or the public
// service the program has always used.
QString servidor();

// GET <servidor>/web_cep.php?cep=<cep, percent-encoded>, with the request
// headers the service expects, a 5 s connect and a 10 s total time-out.
HttpRequest pedido(const QString &servidor, const QString &cep);

// The address read from a reply, each part as the service wrote it.
struct Endereco
{
    QString logradouro; // street type, one space, street name ("Rua das Flores")
    QString bairro;
    QString cidade;
    QString uf;
};

// Reads the reply body. Its encoding is the one its XML declaration names,
// else `charsetHttp` (from the Content-Type), else ISO-8859-1. The city and
// the state are required; the street and the neighbourhood may be empty
// (a town with one postal code). On failure gives the reason, in Portuguese.
std::variant<Endereco, QString> leResposta(const QByteArray &corpo, const QByteArray &charsetHttp);

// The text of the failure box: "CEP não encontrado, erro: " and the reason.
QString mensagemDeFalha(const QString &motivo);

// Writes the address into the member row (putting it into editing), upper
// case and cut to each column's width. Parts the reply left empty keep the
// member's text.
void preenche(Dataset &membro, const Endereco &endereco);

} // namespace ConsultaCep
