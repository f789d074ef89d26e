/*
 * Turns a run result into its English text; any code without a case of its own gets a generic text
 * carrying the number.
 */
#include "tsnerrors.h"

std::string TsnErrorText(int code)
{
    // Codes 1 to 15, 98 and 99 match the Code() values of the exception classes in tsnerrors.h;
    // every other value, including TsnSuccess (0) and negatives, reaches default.
    switch (code) {
    case 1:
        return "Error due to illegal values of parameters";
    case 2:
        return "Error due to a full disk";
    case 3:
        return "Internal error compressing the data";
    case 4:
        return "Error due to a file which was held open by another process";
    case 5:
        return "Error during read of a file";
    case 6:
        return "Error during writing data to the backup archive";
    case 7:
        return "Error creating the backup archive";
    case 8:
        return "Error because backup archive contained no valid header and is probably no or a damaged "
               "archive";
    case 9:
        return "Error during read of a backup archive";
    case 10:
        return "Error using the tape device";
    case 11:
        return "Error during creation of a temporary file";
    case 12:
        return "Abortion by the calling application / user";
    case 13:
        return "Failed to detect first medium";
    case 14:
        return "Password provided incorrect or too short";
    case 15:
        return "Error during FTP communication occured";
    // 98 is both TsnVerificationFailed and ETsn_VerificationFailed's code, so both give this text.
    case 98:
        return "Error during verification of files";
    // 99 is both TsnOtherError and ETsn_CRCError's code, so a checksum error outside a restore
    // reads as this text.
    case 99:
        return "Other error with no specific reason";
    // std::to_string writes the number in decimal, e.g. 42 gives "Other error (Error code 42)".
    default:
        return "Other error (Error code " + std::to_string(code) + ")";
    }
}
