#pragma once

#include "MailMessage.h"

#include <QList>
#include <QString>

class Dataset;

// Who gets the e-mail: the addresses gathered by each "Consultar" of the
// e-mail page, in the order found. Consulting another group adds its
// members to those already listed; an address already listed (in any case)
// is not added again, so nobody gets the message twice.
class ListaDeEmails
{
public:
    // The statement "Consultar" runs: the active members of the group
    // `:wGrupo` with an e-mail address that is not blank.
    static QString consulta();

    // Adds the members of an open result of consulta() (fields NOME and
    // EMAIL), the address trimmed, from its first row; the dataset's
    // current row is left where it was. Returns the addresses added.
    QList<MailAddress> acrescenta(const Dataset &membros);
    // Adds one member; false when the address is blank or already listed.
    [[nodiscard]] bool acrescenta(const MailAddress &membro);

    const QList<MailAddress> &destinatarios() const { return m_destinatarios; }
    bool isEmpty() const { return m_destinatarios.isEmpty(); }

private:
    QList<MailAddress> m_destinatarios;
};
