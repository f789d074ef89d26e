// tsn-archive: the backup engine from the command line.
//
//   tsn-archive backup  FOLDER ARCHIVE [options]   back up FOLDER and its subfolders
//   tsn-archive restore ARCHIVE TARGET [options]   restore every file below TARGET
//   tsn-archive verify  ARCHIVE [options]          compare the archive with the disk
//   tsn-archive list    ARCHIVE                    print the file table
//   tsn-archive scan    FOLDER [options]           only the backup's file scan: count the files
//
// ARCHIVE is the folder plus base name (no extension: volumes ARCHIVE.001 ...);
// to read, it may also name a first volume (ARCHIVE.001) or a single-file
// archive written without volumes.
// Options: --compress none|quick|max, --comment TEXT, --no-crc, --log FILE,
// --volume-size BYTES[k|M] (a backup in volumes of that size, rounded down to
// whole 4096-byte records, side by side in ARCHIVE's folder),
// --state FILE, --threads N (threads that encode and check the blocks; the
// default 0 is one per core, 1 runs everything on one thread).
// The encryption key is read from the file named by --key-file (its line end
// is not part of the key; an empty key is refused), or from the environment
// variable TSN_KEY, never from the command line (where any user could read
// it in the process list).
// A one-line summary goes to stderr. The exit status is the engine's result
// code; a restore or verify that returned 0 but could not check the password
// of an encrypted archive (no file CRCs, no compressed block) exits with
// PasswordNotCheckedStatus, whatever else went wrong: every file it wrote or
// compared is in doubt. Any other run that returned 0 but failed some files
// (unreadable, damaged, refused) or ended with a warning exits with
// FilesFailedStatus.
#include "tessarnpro.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Not an engine code: the run ended, some files (or the archive state) did not make it.
constexpr int FilesFailedStatus = 97;
// Not an engine code: the run ended, but nothing in it proved the password.
constexpr int PasswordNotCheckedStatus = 96;
constexpr unsigned long MaxThreads = 256;

int Usage()
{
    std::cerr << "usage: tsn-archive backup FOLDER ARCHIVE [options]\n"
                 "       tsn-archive restore ARCHIVE TARGET [options]\n"
                 "       tsn-archive verify ARCHIVE [options]\n"
                 "       tsn-archive list ARCHIVE\n"
                 "       tsn-archive scan FOLDER\n"
                 "options: --compress none|quick|max  --comment TEXT  --key-file FILE  --no-crc  --log FILE\n"
                 "         --state FILE  --threads N  --volume-size BYTES[k|M]\n"
                 "key: --key-file FILE or the environment variable TSN_KEY\n";
    return 1;
}

// The key is the file's first line without its line end (a file saved on
// Windows ends it with CR LF).
bool ReadKeyFile(const std::string &name, std::string &key)
{
    std::ifstream in(name, std::ios::binary);
    if (!in)
        return false;
    std::getline(in, key);
    while (!key.empty() && (key.back() == '\r' || key.back() == '\n'))
        key.pop_back();
    return true;
}

bool IsRegularFile(const std::string &path)
{
    struct stat info
    {
    };
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// forReading: ARCHIVE may name the first volume or a single-file archive.
void SetArchive(TTessarnPro &engine, std::string archive, bool forReading)
{
    engine.SpanDisks = true;
    if (forReading && archive.size() > 4 && archive.ends_with(".001"))
        archive.resize(archive.size() - 4);
    else if (forReading && IsRegularFile(archive) && !IsRegularFile(archive + ".001"))
        engine.SpanDisks = false;
    const auto slash = archive.rfind('/');
    engine.BackupDestination = slash == std::string::npos ? "." : archive.substr(0, slash);
    engine.ArchiveBaseName = slash == std::string::npos ? archive : archive.substr(slash + 1);
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() < 2)
        return Usage();
    const std::string command = args[0];
    std::vector<std::string> positional;
    TTessarnPro engine;
    std::string keyFile;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string &a = args[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= args.size()) {
                std::cerr << a << " needs a value\n";
                std::exit(Usage());
            }
            return args[++i];
        };
        if (a == "--compress") {
            const std::string level = value();
            if (level == "none")
                engine.CompressData = CDM_NoCompression;
            else if (level == "quick")
                engine.CompressData = CDM_QuickCompression;
            else if (level == "max")
                engine.CompressData = CDM_MaxCompression;
            else
                return Usage();
        } else if (a == "--key-file") {
            keyFile = value();
        } else if (a == "--comment") {
            engine.Comment = value();
        } else if (a == "--no-crc") {
            engine.NoFileCRCs = true;
        } else if (a == "--log") {
            engine.LogFileMode = LFM_CreateNew;
            engine.LogFileName = value();
        } else if (a == "--state") {
            engine.ArchiveStateFile = value();
        } else if (a == "--volume-size") {
            const std::string size = value();
            char *end = nullptr;
            const long long bytes = std::strtoll(size.c_str(), &end, 10);
            const std::string unit = end;
            const long long scale = unit.empty() ? 1 : unit == "k" ? 1024 : unit == "M" ? 1024 * 1024 : 0;
            if (end == size.c_str() || bytes <= 0 || scale == 0) {
                std::cerr << "--volume-size takes a number of bytes, with k or M after it if wanted\n";
                return Usage();
            }
            engine.VolumeSize = bytes * scale;
        } else if (a == "--threads") {
            const std::string count = value();
            char *end = nullptr;
            const unsigned long threads = std::strtoul(count.c_str(), &end, 10);
            if (count.empty() || *end != '\0' || count[0] == '-' || threads > MaxThreads) {
                std::cerr << "--threads takes a number from 0 (one per core) to " << MaxThreads << "\n";
                return Usage();
            }
            engine.Threads = unsigned(threads);
        } else if (a.rfind("--", 0) == 0) {
            std::cerr << "unknown option " << a << "\n";
            return Usage();
        } else {
            positional.push_back(a);
        }
    }
    std::string key;
    if (!keyFile.empty() && !ReadKeyFile(keyFile, key)) {
        std::cerr << "cannot read " << keyFile << "\n";
        return 1;
    }
    // An empty key would quietly make an archive anyone can read.
    if (!keyFile.empty() && key.empty()) {
        std::cerr << "the key file " << keyFile << " holds no key\n";
        return 1;
    }
    if (keyFile.empty())
        if (const char *env = std::getenv("TSN_KEY"))
            key = env;
    engine.EncryptData = !key.empty();
    engine.EncryptKey = key;
    // Nobody changes disks here: a backup asks for the next disk only when
    // the destination is full, a reading run when a volume is not there.
    std::int32_t diskFullAt = 0;
    engine.OnNextDisk = [&](std::int32_t disk, TReaction &reaction) {
        if (command == "backup")
            diskFullAt = disk;
        else
            std::cerr << "tsn-archive: volume " << disk << " is missing\n";
        reaction = AW_ABORT;
    };

    int code = 0;
    try {
        if (command == "backup" && positional.size() == 2) {
            engine.IncludeNames = {positional[0] + "/*.* /S"};
            engine.BackupHiddenSysFiles = true;
            engine.KeepArchiveFlags = true;
            SetArchive(engine, positional[1], false);
            code = engine.Backup();
        } else if (command == "scan" && positional.size() == 1) {
            engine.IncludeNames = {positional[0] + "/*.* /S"};
            engine.BackupHiddenSysFiles = true;
            engine.KeepArchiveFlags = true;
            SetArchive(engine, "/nonexistent/scan", false);
            std::size_t found = 0;
            engine.OnEndFileScan = [&](const std::string &, TReaction &reaction) {
                found = engine.FileEntries().size();
                reaction = AW_ABORT;
            };
            engine.Backup();
            std::printf("%zu files\n", found);
            return found > 0 ? 0 : 1;
        } else if (command == "restore" && positional.size() == 2) {
            SetArchive(engine, positional[0], true);
            engine.IncludeNames = {"*"};
            engine.RecurseSubDir = true;
            engine.RedirectRestore = true;
            engine.RestoreTo = positional[1];
            engine.RestoreAttributes = true;
            code = engine.Restore();
        } else if (command == "verify" && positional.size() == 1) {
            SetArchive(engine, positional[0], true);
            code = engine.Verify();
        } else if (command == "list" && positional.size() == 1) {
            SetArchive(engine, positional[0], true);
            code = engine.ReadArchiveInfo();
            for (const auto &entry : engine.FileEntries())
                std::printf("%10u %08X %s\n", entry.Size, entry.Crc, entry.Path.c_str());
        } else {
            return Usage();
        }
    } catch (const std::exception &error) {
        std::cerr << "tsn-archive: " << error.what() << "\n";
        return TsnOtherError;
    }
    const auto failed = engine.FailedFiles().size();
    std::string reason = code != 0 ? TTessarnPro::ErrorText(code) : std::string();
    if (code == 12 && diskFullAt > 0) {
        // The run stopped because the destination is full, not by anyone's wish.
        reason =
            "disk full: no room for volume " + std::to_string(diskFullAt) + " in " + engine.BackupDestination;
        code = 2;
    } else if (code == 3 && engine.ArchiveEncrypted()) {
        reason = "the data could not be decompressed: the password is probably wrong";
    }
    if (command != "list")
        std::cerr << "tsn-archive: " << command << ": " << engine.Statistic().FilesDone << " file(s) done, "
                  << failed << " failed" << (reason.empty() ? std::string() : ": " + reason) << "\n";
    else if (code != 0)
        std::cerr << "tsn-archive: " << reason << "\n";
    const auto unchecked = std::count_if(
        engine.FailedFiles().begin(), engine.FailedFiles().end(),
        [](const TFailedFile &failure) { return failure.Reason == TFileFailure::PasswordUnchecked; });
    if (unchecked > 0)
        std::cerr
            << "tsn-archive: the archive holds no file checksums and the password could not be checked: "
            << unchecked << " existing file(s) not replaced, restored beside them as <name>.restaurado\n";
    if (std::ranges::find(engine.Warnings(), TRunWarning::ArchiveStateNotSaved) != engine.Warnings().end())
        std::cerr << "tsn-archive: warning: the archive state could not be written: the next incremental or "
                     "differential backup takes every file again\n";
    if (std::ranges::find(engine.Warnings(), TRunWarning::AttributesNotSet) != engine.Warnings().end())
        std::cerr << "tsn-archive: warning: some restored files did not take their attributes, date or "
                     "permissions (see the log)\n";
    const bool passwordNotChecked =
        std::ranges::find(engine.Warnings(), TRunWarning::PasswordNotChecked) != engine.Warnings().end();
    if (passwordNotChecked)
        std::cerr << "tsn-archive: warning: the password could not be checked (no file checksums, no "
                     "compressed block): "
                  << (command == "restore"
                          ? "look at the restored files before trusting them\n"
                          : "a file that verified ok only matches what this password decrypts\n");
    if (code == 0 && passwordNotChecked)
        return PasswordNotCheckedStatus;
    if (code == 0 && (failed > 0 || !engine.Warnings().empty()))
        return FilesFailedStatus;
    return code;
}
