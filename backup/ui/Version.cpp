/*
 * Holds one process-wide copy of the version strings, filled from compile-time macros by
 * ReadVersionInfo and handed out by reference through VersionInfo.
 */
#include "Version.h"

#include "TesDemoVersion.h"

namespace {

constexpr int VersionTextCapacity = 50;

TVersionInfo g_versionInfo;

QString fixedBuffer(const char *text)
{
    // The limit counts UTF-16 units after UTF-8 decoding.
    return QString::fromUtf8(text).left(VersionTextCapacity);
}

} // namespace

void ReadVersionInfo()
{
    g_versionInfo = TVersionInfo{};
    g_versionInfo.CompanyName = fixedBuffer(TESDEMO_COMPANY_NAME);
    g_versionInfo.FileDescription = fixedBuffer(TESDEMO_FILE_DESCRIPTION);
    g_versionInfo.FileVersion = fixedBuffer(TESDEMO_FILE_VERSION);
    g_versionInfo.InternalName = fixedBuffer(TESDEMO_INTERNAL_NAME);
    g_versionInfo.LegalCopyright = fixedBuffer(TESDEMO_LEGAL_COPYRIGHT);
    g_versionInfo.ProductName = fixedBuffer(TESDEMO_PRODUCT_NAME);
}

const TVersionInfo &VersionInfo()
{
    return g_versionInfo;
}
