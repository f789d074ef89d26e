/*
 * Hashes and checks passwords as "scheme$iterations$salt$hash" text with OpenSSL's
 * PBKDF2-HMAC-SHA256. hash and verify share derive and the same iteration bounds, so a stored
 * count outside 1 to MaxIterations is refused. verifyNobody spends the same derivation cost for a
 * user who does not exist.
 */
#include "PasswordHash.h"

#include <QByteArray>
#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>

namespace PasswordHash {

namespace {

constexpr auto Scheme = "pbkdf2-sha256";
constexpr int SaltBytes = 16;
constexpr int HashBytes = 32;
// Bounds a stored count so a damaged row cannot stall the login for hours.
constexpr int MaxIterations = 10000000;

QByteArray derive(const QString &password, const QByteArray &salt, int iterations)
{
    const QByteArray secret = password.toUtf8();
    QByteArray out(HashBytes, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(secret.constData(), int(secret.size()),
                          reinterpret_cast<const unsigned char *>(salt.constData()), int(salt.size()),
                          iterations, EVP_sha256(), HashBytes, reinterpret_cast<unsigned char *>(out.data()))
        != 1)
        throw std::runtime_error("PBKDF2 failed");
    return out;
}

// The iteration count of a hash split at "$", or 0 when it is not one.
int iterationsOf(const QStringList &parts)
{
    bool ok = false;
    const int iterations = parts.value(1).toInt(&ok);
    // A count that is not a number, or lies outside 1 to MaxIterations, reads as 0, which verify
    // refuses and verifyNobody replaces with DefaultIterations.
    return ok && iterations >= 1 && iterations <= MaxIterations ? iterations : 0;
}

} // namespace

QString hash(const QString &password, int iterations)
{
    if (iterations < 1 || iterations > MaxIterations)
        throw std::invalid_argument("PBKDF2 iteration count out of range");
    QByteArray salt(SaltBytes, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char *>(salt.data()), SaltBytes) != 1)
        throw std::runtime_error("no random bytes for the password salt");
    // Base64 never uses "$", so verify can split this text back into exactly four parts.
    return QStringLiteral("%1$%2$%3$%4")
        .arg(QLatin1String(Scheme))
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toBase64()),
             QString::fromLatin1(derive(password, salt, iterations).toBase64()));
}

bool verify(const QString &password, const QString &encoded)
{
    const QStringList parts = encoded.split(u'$');
    if (parts.size() != 4 || parts[0] != QLatin1String(Scheme))
        return false;
    const int iterations = iterationsOf(parts);
    if (iterations == 0)
        return false;
    const auto salt =
        QByteArray::fromBase64Encoding(parts[2].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto expected =
        QByteArray::fromBase64Encoding(parts[3].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // Aborting on bad Base64 and demanding exactly HashBytes decoded bytes rejects a truncated or
    // padded stored hash before any derivation runs.
    if (!salt || !expected || salt.decoded.isEmpty() || expected.decoded.size() != HashBytes)
        return false;
    const QByteArray actual = derive(password, salt.decoded, iterations);
    // CRYPTO_memcmp takes the same time wherever the bytes differ, so timing does not show how
    // much of the hash matched.
    return CRYPTO_memcmp(actual.constData(), expected.decoded.constData(), HashBytes) == 0;
}

void verifyNobody(const QString &password, const QString &like)
{
    const QStringList parts = like.split(u'$');
    const int stored = parts.value(0) == QLatin1String(Scheme) ? iterationsOf(parts) : 0;
    // The result is discarded; only the time spent counts.
    derive(password, QByteArray(SaltBytes, '\0'), stored > 0 ? stored : DefaultIterations);
}

} // namespace PasswordHash
