// Stand-ins for media whose implementation is not part of this build: the
// archive stream then fails with that medium's own error instead of the
// program failing to link.
#include "ArchiveMedium.h"

#include "tsnerrors.h"

#ifdef TSN_NO_TAPE_MEDIUM
std::unique_ptr<TArchiveMedium> CreateTapeMedium(TTessarnPro &, TStreamMode)
{
    throw ETsn_TapeError("ASPI-Manager not found");
}
#endif

#ifdef TSN_NO_FTP_MEDIUM
std::unique_ptr<TArchiveMedium> CreateFtpMedium(TTessarnPro &, TStreamMode, const std::string &)
{
    throw ETsn_FTPError(TsnText::FtpConnection);
}
#endif
