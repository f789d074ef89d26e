// Gives every test process the folders of this build, unless the caller
// already set them. Linked into each test executable as an object file, so
// it runs before main() whichever main() the test uses.
#include <cstdlib>

namespace {

struct TestEnvironment
{
    TestEnvironment()
    {
        setenv("VESMAR_SOURCE_DIR", VESMAR_TEST_SOURCE_DIR, 0);
        setenv("VESMAR_BIN_DIR", VESMAR_TEST_BIN_DIR, 0);
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    }
};

const TestEnvironment environment;

} // namespace
