#pragma once
#include <QByteArray>
#include <QString>

#include <functional>

namespace office {

// Writes `bytes` to a new file beside `path`, flushes it to disk and renames
// it over `path`. On failure `path` is untouched and no temporary file stays.
void writeFileAtomically(const QString &path, const QByteArray &bytes);

// For writers that need a file name of their own (libxlsxwriter): `write` is
// given a fresh temporary path beside `path`; when it returns, the file there
// is flushed and renamed over `path`. If `write` throws, the temporary file is
// removed and `path` is untouched.
void produceFileAtomically(const QString &path,
                           const std::function<void(const QString &temporaryPath)> &write);

} // namespace office
