#pragma once

#include <QString>

// Users' passwords are kept only as salted PBKDF2-HMAC-SHA256 hashes in a
// self-describing text, "pbkdf2-sha256$<iterations>$<salt>$<hash>" (salt and
// hash in Base64), so the iteration count can grow without breaking the
// hashes already stored. Checking happens here, in constant time, never by
// comparing texts inside SQL.
namespace PasswordHash {

constexpr int DefaultIterations = 600000;

// A fresh random salt every call; throws std::runtime_error when the
// system's random source or OpenSSL fails (never falls back to no salt).
QString hash(const QString &password, int iterations = DefaultIterations);

// False for a wrong password and for anything that is not such a hash
// (an empty or malformed stored value never lets anyone in).
[[nodiscard]] bool verify(const QString &password, const QString &encoded);

// The work of verify() for a user name that does not exist, so that a
// login with an unknown name takes as long as one with a known name and a
// wrong password: `password` derived with the iteration count of `like`
// (a hash stored for some user), or DefaultIterations when `like` is not
// such a hash. Lets nobody in: there is nothing to compare with.
void verifyNobody(const QString &password, const QString &like);

} // namespace PasswordHash
