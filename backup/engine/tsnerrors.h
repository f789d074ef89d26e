// Exception classes of the backup engine and the numeric codes its runs
// return for them. The English texts are the engine's own and are shown to
// the user by the windows that run it, so they are kept word for word.
#pragma once

#include <stdexcept>
#include <string>

class ETsn_Error : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
    // The run result this exception turns into (ErrorText gives its text).
    virtual int Code() const = 0;
};

// Name is the name of the class declared: it cannot stand in parentheses.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define TSN_DECLARE_ERROR(Name, code)                                                                        \
    class Name : public ETsn_Error                                                                           \
    {                                                                                                        \
    public:                                                                                                  \
        using ETsn_Error::ETsn_Error;                                                                        \
        int Code() const override { return code; }                                                           \
    };
// NOLINTEND(bugprone-macro-parentheses)

TSN_DECLARE_ERROR(ETsn_ParameterError, 1)
TSN_DECLARE_ERROR(ETsn_DiskFullError, 2)
TSN_DECLARE_ERROR(ETsn_ZipError, 3)
TSN_DECLARE_ERROR(ETsn_FileOpenError, 4)
TSN_DECLARE_ERROR(ETsn_FileReadError, 5)
TSN_DECLARE_ERROR(ETsn_BackupWriteError, 6)
TSN_DECLARE_ERROR(ETsn_CreateStreamError, 7)
TSN_DECLARE_ERROR(ETsn_NoProperBackup, 8)
TSN_DECLARE_ERROR(ETsn_BackupReadError, 9)
TSN_DECLARE_ERROR(ETsn_TapeError, 10)
TSN_DECLARE_ERROR(ETsn_FileWriteError, 11)
TSN_DECLARE_ERROR(ETsn_UserAbortion, 12)
TSN_DECLARE_ERROR(ETsn_WrongMedium, 13)
TSN_DECLARE_ERROR(ETsn_WrongPassword, 14)
TSN_DECLARE_ERROR(ETsn_FTPError, 15)
TSN_DECLARE_ERROR(ETsn_VerificationFailed, 98)
// Caught per file by the restore run; elsewhere it is "any other error".
TSN_DECLARE_ERROR(ETsn_CRCError, 99)

#undef TSN_DECLARE_ERROR

// Run results that are not exceptions.
inline constexpr int TsnSuccess = 0;
inline constexpr int TsnVerificationFailed = 98;
inline constexpr int TsnOtherError = 99;

// The English text of a run result; unknown codes (and 0) give
// "Other error (Error code N)".
std::string TsnErrorText(int code);

// Texts raised by more than one module.
namespace TsnText {
inline constexpr const char *BlockHeaderDamaged = "Blockheader damaged";
inline constexpr const char *EarlyEndOfFile = "Early end of file detected";
inline constexpr const char *ArchiveReadIo = "File I/O error during read of backup archive";
inline constexpr const char *DiskFull = "Disk full during write of archive";
inline constexpr const char *CreateStream = "Backup file could not be created/accessed";
inline constexpr const char *DiskChangeAbort = "Terminated by user during disk change";
inline constexpr const char *FtpConnection = "Cannot create a FTP connection";
inline constexpr const char *FtpConnectionLost = "Connection to the FTP server lost during write of archive";
inline constexpr const char *FilemarkWrite = "Tape error during write of filemark";
} // namespace TsnText
