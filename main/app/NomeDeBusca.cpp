#include "NomeDeBusca.h"

#include <QHash>

namespace {

// The letters the stored form changes, each above the letter it becomes:
// the same two lists as the server's translate() (resources/postgresql).
const char16_t kDe[] =
    u"ABCDEFGHIJKLMNOPQRSTUVWXYZÀÁÂÃÄÅàáâãäåÇçÈÉÊËèéêëÌÍÎÏìíîïÑñÒÓÔÕÖòóôõöŠšÆÐØÞŒÙÚÛÜùúûüÝýÿŸŽž";
const char16_t kPara[] =
    u"abcdefghijklmnopqrstuvwxyzaaaaaaaaaaaacceeeeeeeeiiiiiiiinnoooooooooossæðøþœuuuuuuuuyyyyzz";
static_assert(sizeof kDe == sizeof kPara, "each letter needs the letter it becomes");

const QHash<QChar, QChar> &troca()
{
    static const QHash<QChar, QChar> letras = [] {
        QHash<QChar, QChar> h;
        for (std::size_t i = 0; kDe[i] != 0; ++i)
            h.insert(QChar(kDe[i]), QChar(kPara[i]));
        return h;
    }();
    return letras;
}

} // namespace

QString nomeDeBusca(const QString &texto)
{
    QString dobrado = texto;
    for (QChar &c : dobrado)
        c = troca().value(c, c);
    return dobrado;
}
