// Windows attribute bits as the archive stores them, derived from POSIX
// metadata: read-only from the owner's write permission, hidden from a leading
// dot, archive from the engine's own archive state (Linux has no such bit).
#pragma once

#include <cstdint>
#include <string>
#include <sys/stat.h>

inline constexpr std::uint32_t faReadOnly = 0x01;
inline constexpr std::uint32_t faHidden = 0x02;
inline constexpr std::uint32_t faSysFile = 0x04;
inline constexpr std::uint32_t faDirectory = 0x10;
inline constexpr std::uint32_t faArchive = 0x20;
inline constexpr std::uint32_t faNormal = 0x80;

std::uint32_t AttributesFromStat(const std::string &fileName, const struct stat &info, bool archiveBit);
// Gives a restored file the archived read-only state (the only bit a POSIX
// file can take back; hidden follows the name). Returns 0, or the errno of
// the call that failed (a file system without permissions refuses them).
[[nodiscard]] int ApplyAttributes(int fd, std::uint32_t attributes);
