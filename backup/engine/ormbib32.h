// Small file and text routines shared by the engine, its archive stream and
// log, and the windows that show its statistics. No state, caller's thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>

#include "ArchiveFormat.h"

// Right-aligned size text of at least 6 characters: "  1500", "   3.0k", "   5.0M"
// (the decimal separator of the current C locale).
std::string FormatByteCount(std::int64_t n);

// The archive's checksum: the reflected CRC-32 (polynomial 0xEDB88320) started
// at 0xFFFFFFFF and not complemented at the end, i.e. the complement of the
// usual CRC-32. "abc" gives 0xCADBBE3D.
inline constexpr std::uint32_t Crc32Start = 0xFFFFFFFFu;
std::uint32_t Crc32Update(std::uint32_t crc, const void *data, std::size_t length);
// The checksum of two pieces one after the other, from the checksum of each
// (both taken from Crc32Start) and the length of the second.
std::uint32_t Crc32Combine(std::uint32_t first, std::uint32_t second, std::int64_t secondLength);
// A file that cannot be opened gives the start value, as an empty file does.
std::uint32_t FileCrc32(const std::string &name);

[[nodiscard]] bool CopyFileBlocks(const std::string &source, const std::string &destination);
// Deletes the regular files of one folder that match the mask's name part
// (shell wildcards); returns how many were found.
int DeleteFilesByMask(const std::string &mask);

std::string LeftChars(const std::string &text, std::size_t n);
std::string RightChars(const std::string &text, std::size_t n);

// DOS date-time: date in the high 16 bits, time (2-second steps) in the low.
void SetFileDosDate(const std::string &name, std::uint32_t dosDateTime);
// 0 when the file cannot be read, 0xFFFFFFFF when its date has no DOS form.
std::uint32_t GetFileDosDate(const std::string &name);

int CountTextLines(const std::string &name);
std::string ZeroPad(std::int64_t number, std::size_t width, const std::string &fill);
// The permission bits a file created now with the given mode gets (the mode
// less the process's umask), for files written under a private name and
// renamed into place once complete.
unsigned CreationMode(unsigned mode);
// Creates a folder and its missing parents; true when the folder exists after.
[[nodiscard]] bool ForceDirectories(const std::string &folder, unsigned mode = 0777);
// Ends a non-empty path with the path separator ("/" here).
std::string AddTrailingBackslash(const std::string &path);

// Local-time conversions between the file system's clock and the archive's
// date forms. Seconds are cut to the even second, as DOS file times are.
TDateTime OleDateFromUnix(std::time_t t);
std::time_t UnixFromOleDate(TDateTime date);
std::uint32_t DosDateTimeFromUnix(std::time_t t);
std::time_t UnixFromDosDateTime(std::uint32_t dos);
// The current locale's short date and long time forms ("14/12/2026 10:47:58"
// under pt_BR, "12/14/26 10:47:58" under C); the time is left out at exactly
// midnight.
std::string FormatDateTime(TDateTime date);
TDateTime NowAsDateTime();
