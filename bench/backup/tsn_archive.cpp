// tsn-archive: the backup engine from the command line.
//
//   tsn-archive backup  FOLDER ARCHIVE [options]   back up FOLDER and its subfolders
//   tsn-archive restore ARCHIVE TARGET [options]   restore every file below TARGET
//   tsn-archive verify  ARCHIVE [options]          compare the archive with the disk
//   tsn-archive list    ARCHIVE                    print the file table
//
// ARCHIVE is the folder plus base name (no extension: volumes ARCHIVE.001 ...).
// Options: --compress none|quick|max, --no-crc, --log FILE, --state FILE.
// The encryption key is read from the file named by --key-file, or from the
// environment variable TSN_KEY, never from the command line (where any user
// could read it in the process list).
// The exit status is the engine's result code.
#include "tessarnpro.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

int Usage()
{
    std::cerr << "usage: tsn-archive backup FOLDER ARCHIVE [options]\n"
                 "       tsn-archive restore ARCHIVE TARGET [options]\n"
                 "       tsn-archive verify ARCHIVE [options]\n"
                 "       tsn-archive list ARCHIVE\n"
                 "options: --compress none|quick|max  --key-file FILE  --no-crc  --log FILE  --state FILE\n"
                 "key: --key-file FILE or the environment variable TSN_KEY\n";
    return 1;
}

bool ReadKeyFile(const std::string &name, std::string &key)
{
    std::ifstream in(name, std::ios::binary);
    if (!in)
        return false;
    std::getline(in, key);
    return true;
}

void SetArchive(TTessarnPro &engine, const std::string &archive)
{
    const auto slash = archive.rfind('/');
    engine.BackupDestination = slash == std::string::npos ? "." : archive.substr(0, slash);
    engine.ArchiveBaseName = slash == std::string::npos ? archive : archive.substr(slash + 1);
    engine.SpanDisks = true;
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
        } else if (a == "--no-crc") {
            engine.NoFileCRCs = true;
        } else if (a == "--log") {
            engine.LogFileMode = LFM_CreateNew;
            engine.LogFileName = value();
        } else if (a == "--state") {
            engine.ArchiveStateFile = value();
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
    if (keyFile.empty())
        if (const char *env = std::getenv("TSN_KEY"))
            key = env;
    engine.EncryptData = !key.empty();
    engine.EncryptKey = key;
    engine.OnNextDisk = [](std::int32_t disk, TReaction &reaction) {
        std::cerr << "volume " << disk << " is missing\n";
        reaction = AW_ABORT;
    };

    int code = 0;
    try {
        if (command == "backup" && positional.size() == 2) {
            engine.IncludeNames = {positional[0] + "/*.* /S"};
            engine.BackupHiddenSysFiles = true;
            engine.KeepArchiveFlags = true;
            SetArchive(engine, positional[1]);
            code = engine.Backup();
        } else if (command == "restore" && positional.size() == 2) {
            SetArchive(engine, positional[0]);
            engine.IncludeNames = {"*"};
            engine.RecurseSubDir = true;
            engine.RedirectRestore = true;
            engine.RestoreTo = positional[1];
            engine.RestoreAttributes = true;
            code = engine.Restore();
        } else if (command == "verify" && positional.size() == 1) {
            SetArchive(engine, positional[0]);
            code = engine.Verify();
        } else if (command == "list" && positional.size() == 1) {
            SetArchive(engine, positional[0]);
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
    if (code != 0)
        std::cerr << "tsn-archive: " << TTessarnPro::ErrorText(code) << "\n";
    return code;
}
