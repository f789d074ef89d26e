// libFuzzer target: any bytes as a one-file archive, read for its table,
// restored into a scratch folder and verified. Nothing may crash, hang, leak
// (memory or descriptors) or write outside the scratch folder, and verify
// leaves no extracted copy behind.
#include "tessarnpro.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const fs::path scratch = [] {
        std::string pattern = (fs::temp_directory_path() / "fuzz-archive-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        return fs::path(pattern);
    }();
    {
        std::ofstream out(scratch / "archive", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char *>(data), std::streamsize(size));
    }
    TTessarnPro engine;
    engine.BackupDestination = scratch.string();
    engine.ArchiveBaseName = "archive";
    try {
        engine.ReadArchiveInfo();
        engine.IncludeNames = {"*"};
        engine.RecurseSubDir = true;
        engine.RedirectRestore = true;
        engine.RestoreTo = (scratch / "out").string();
        engine.Restore();
    } catch (const ETsn_Error &) {
        // Parameter errors pass on as exceptions by design.
    }
    const fs::path tmp = scratch / "tmp";
    fs::create_directories(tmp);
    setenv("TMP", tmp.c_str(), 1);
    const auto descriptors = std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator());
    try {
        engine.Verify();
    } catch (const ETsn_Error &) { }
    if (!fs::is_empty(tmp)
        || std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()) != descriptors)
        std::abort(); // an extracted copy or a descriptor left behind
    std::error_code ignored;
    fs::remove_all(scratch / "out", ignored);
    return 0;
}
