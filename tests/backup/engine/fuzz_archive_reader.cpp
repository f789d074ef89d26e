// libFuzzer target: any bytes as a one-file archive, read for its table and
// restored into a scratch folder. Nothing may crash, hang, leak or write
// outside the scratch folder.
#include "tessarnpro.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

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
    std::error_code ignored;
    fs::remove_all(scratch / "out", ignored);
    return 0;
}
