// Gives the platform layer Vesmar's file names and church database format
// before any test of Vesmar's programs runs, as each program's main() does.
// Linked into those tests as an object file, so it runs whichever main()
// the test uses.
#include "VesmarFiles.h"

namespace {

const bool configured = [] {
    VesmarFiles::configurePlatform();
    return true;
}();

} // namespace
