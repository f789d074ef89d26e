#include "ormbib32.h"

#include "FileHandle.h"

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace {

// 1899-12-30 is 25569 days before 1970-01-01.
constexpr double OleUnixEpochDays = 25569.0;
constexpr double SecondsPerDay = 86400.0;

std::string FormatNumber(const char *format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Local broken-down time as if it were UTC: the count of local seconds since
// 1970, which is what OLE and DOS dates count.
std::int64_t LocalSeconds(std::time_t t)
{
    std::tm tm{};
    localtime_r(&t, &tm);
    return std::int64_t(t) + tm.tm_gmtoff;
}

// The local calendar fields of t match tm's (as normalized by timegm).
bool IsLocalTime(std::time_t t, const std::tm &tm)
{
    std::tm local{};
    return localtime_r(&t, &local) != nullptr && local.tm_year == tm.tm_year && local.tm_mon == tm.tm_mon
        && local.tm_mday == tm.tm_mday && local.tm_hour == tm.tm_hour && local.tm_min == tm.tm_min
        && local.tm_sec == tm.tm_sec;
}

long LocalOffset(std::time_t t)
{
    std::tm local{};
    return localtime_r(&t, &local) != nullptr ? local.tm_gmtoff : 0;
}

// What mktime gives for a local time, without its cost: mktime reads the
// zone's file again on every call (a system call for each restored file),
// localtime_r only once. The time is found from localtime_r's offsets, and
// left to mktime where the clocks were changed around it, so that a local
// time that never was, or was twice, comes out as mktime has it.
std::time_t FromLocalTm(std::tm tm)
{
    tm.tm_isdst = -1;
    std::tm fields = tm;
    const std::time_t asUtc = timegm(&fields);
    const std::time_t t = asUtc - LocalOffset(asUtc - LocalOffset(asUtc));
    bool unique = IsLocalTime(t, fields);
    // Another time with the same local fields lies across a change of the
    // offset, never more than a few hours away.
    for (const std::time_t near : {t - 3 * 3600, t + 3 * 3600}) {
        const long offset = LocalOffset(near);
        if (unique && offset != LocalOffset(t) && IsLocalTime(asUtc - offset, fields))
            unique = false;
    }
    return unique ? t : std::mktime(&tm);
}

// The date's local calendar fields. Dates come from archives, which may be
// damaged: only the years 100 to 9999 are dates at all.
bool BrokenDownOleDate(TDateTime date, std::tm &tm)
{
    constexpr double FirstDay = -657434.0; // 0100-01-01
    constexpr double LastDay = 2958466.0; // 10000-01-01
    if (!(date >= FirstDay && date < LastDay))
        return false;
    const std::time_t asUtc = std::time_t(std::llround((date - OleUnixEpochDays) * SecondsPerDay));
    return gmtime_r(&asUtc, &tm) != nullptr;
}

} // namespace

std::string FormatByteCount(std::int64_t n)
{
    if (n < 2048)
        return FormatNumber("%6.0f", double(n));
    if (n < 2097152)
        return FormatNumber("%6.1f", double(n) / 1024.0) + "k";
    return FormatNumber("%6.1f", double(n) / 1048576.0) + "M";
}

std::uint32_t Crc32Update(std::uint32_t crc, const void *data, std::size_t length)
{
    // zlib keeps the register complemented between calls; undo that on the way
    // in and out so the running value is the uncomplemented register.
    uLong value = ~crc & 0xFFFFFFFFu;
    const auto *bytes = static_cast<const Bytef *>(data);
    while (length > 0) {
        const uInt piece = length > 0x40000000u ? 0x40000000u : uInt(length);
        value = crc32(value, bytes, piece);
        bytes += piece;
        length -= piece;
    }
    return ~std::uint32_t(value);
}

std::uint32_t Crc32Combine(std::uint32_t first, std::uint32_t second, std::int64_t secondLength)
{
    return ~std::uint32_t(crc32_combine(~first & 0xFFFFFFFFu, ~second & 0xFFFFFFFFu, z_off_t(secondLength)));
}

std::uint32_t FileCrc32(const std::string &name)
{
    // Regular files only: a FIFO put under the name since the scan must not
    // stall the run.
    const TFileHandle file(KeepIfRegular(OpenForReading(name), nullptr));
    std::uint32_t crc = Crc32Start;
    if (!file.valid())
        return crc;
    unsigned char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(file.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        crc = Crc32Update(crc, buffer, std::size_t(n));
    }
    return crc;
}

bool CopyFileBlocks(const std::string &source, const std::string &destination)
{
    const TFileHandle in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (!in.valid())
        return false;
    TFileHandle out(::open(destination.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (!out.valid())
        return false;
    char buffer[32768];
    for (;;) {
        const ssize_t n = ::read(in.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        if (::write(out.get(), buffer, std::size_t(n)) != n)
            return false;
    }
    return out.Close();
}

int DeleteFilesByMask(const std::string &mask)
{
    if (mask.empty())
        return 0;
    const auto slash = mask.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : mask.substr(0, slash + 1);
    std::string pattern = slash == std::string::npos ? mask : mask.substr(slash + 1);
    if (pattern == "*.*") // the shell's "every file", names without a dot included
        pattern = "*";
    DIR *dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return 0;
    int found = 0;
    while (const dirent *entry = ::readdir(dir)) {
        if (::fnmatch(pattern.c_str(), entry->d_name, 0) != 0)
            continue;
        const std::string path = folder + entry->d_name;
        struct stat info
        {
        };
        if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        ++found;
        ::unlink(path.c_str());
    }
    ::closedir(dir);
    return found;
}

std::string LeftChars(const std::string &text, std::size_t n)
{
    return text.size() <= n ? text : text.substr(0, n);
}

std::string RightChars(const std::string &text, std::size_t n)
{
    return text.size() <= n ? text : text.substr(text.size() - n);
}

void SetFileDosDate(const std::string &name, std::uint32_t dosDateTime)
{
    const std::time_t t = UnixFromDosDateTime(dosDateTime);
    if (t == std::time_t(-1))
        return;
    const timespec times[2] = {{t, 0}, {t, 0}};
    ::utimensat(AT_FDCWD, name.c_str(), times, 0);
}

std::uint32_t GetFileDosDate(const std::string &name)
{
    struct stat info
    {
    };
    if (::stat(name.c_str(), &info) != 0)
        return 0;
    return DosDateTimeFromUnix(info.st_mtim.tv_sec);
}

int CountTextLines(const std::string &name)
{
    std::FILE *file = std::fopen(name.c_str(), "rb");
    if (!file)
        return 0;
    int lines = 0;
    int last = '\n';
    for (int c; (c = std::fgetc(file)) != EOF; last = c)
        if (c == '\n')
            ++lines;
    if (last != '\n')
        ++lines;
    std::fclose(file);
    return lines;
}

std::string ZeroPad(std::int64_t number, std::size_t width, const std::string &fill)
{
    std::string text = std::to_string(number);
    if (fill.empty())
        return text;
    while (text.size() < width)
        text.insert(0, fill);
    return text;
}

unsigned CreationMode(unsigned mode)
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mode & ~unsigned(mask);
}

bool ForceDirectories(const std::string &folder, unsigned mode)
{
    if (folder.empty())
        return false;
    for (std::size_t at = folder.find('/', 1);; at = folder.find('/', at + 1)) {
        const std::string part = folder.substr(0, at);
        if (!part.empty() && ::mkdir(part.c_str(), mode_t(mode)) != 0 && errno != EEXIST)
            return false;
        if (at == std::string::npos)
            break;
    }
    struct stat info
    {
    };
    return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string AddTrailingBackslash(const std::string &path)
{
    if (path.empty() || path.back() == '/')
        return path;
    return path + '/';
}

TDateTime OleDateFromUnix(std::time_t t)
{
    std::int64_t local = LocalSeconds(t);
    local -= ((local % 2) + 2) % 2; // DOS resolution
    return double(local) / SecondsPerDay + OleUnixEpochDays;
}

std::time_t UnixFromOleDate(TDateTime date)
{
    std::tm tm{};
    if (!BrokenDownOleDate(date, tm))
        return std::time_t(-1);
    return FromLocalTm(tm);
}

std::uint32_t DosDateTimeFromUnix(std::time_t t)
{
    std::tm tm{};
    localtime_r(&t, &tm);
    if (tm.tm_year < 80 || tm.tm_year > 80 + 127)
        return 0xFFFFFFFFu;
    const std::uint32_t date =
        std::uint32_t(tm.tm_year - 80) << 9 | std::uint32_t(tm.tm_mon + 1) << 5 | std::uint32_t(tm.tm_mday);
    const std::uint32_t time =
        std::uint32_t(tm.tm_hour) << 11 | std::uint32_t(tm.tm_min) << 5 | std::uint32_t(tm.tm_sec / 2);
    return date << 16 | time;
}

std::time_t UnixFromDosDateTime(std::uint32_t dos)
{
    std::tm tm{};
    const std::uint32_t date = dos >> 16;
    const std::uint32_t time = dos & 0xFFFF;
    tm.tm_year = int(date >> 9) + 80;
    tm.tm_mon = int((date >> 5) & 0x0F) - 1;
    tm.tm_mday = int(date & 0x1F);
    tm.tm_hour = int(time >> 11);
    tm.tm_min = int((time >> 5) & 0x3F);
    tm.tm_sec = int(time & 0x1F) * 2;
    if (tm.tm_mon < 0 || tm.tm_mon > 11 || tm.tm_mday == 0)
        return std::time_t(-1);
    return FromLocalTm(tm);
}

std::string FormatDateTime(TDateTime date)
{
    std::tm tm{};
    if (!BrokenDownOleDate(date, tm))
        return "?";
    char text[96];
    const bool midnight = tm.tm_hour == 0 && tm.tm_min == 0 && tm.tm_sec == 0;
    std::strftime(text, sizeof text, midnight ? "%x" : "%x %X", &tm);
    return text;
}

TDateTime NowAsDateTime()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const double local = double(LocalSeconds(now.tv_sec)) + now.tv_nsec / 1e9;
    return local / SecondsPerDay + OleUnixEpochDays;
}
