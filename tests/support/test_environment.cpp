// Sets up every test process before main() runs, whichever main() the test
// uses (linked into each test executable as an object file):
// - the folders of this build, unless the caller already set them;
// - the offscreen platform;
// - a home of its own: HOME and the XDG folders point into a new empty
//   temporary folder, removed when the process ends, so no test reads or
//   writes the user's files, and no test sees what another one left there
//   (a Documents folder, a settings file). The programs a test starts
//   inherit it. The runtime folder is there too: without one, Qt and the
//   sound library make theirs in the top of the shared temporary folder
//   ("runtime-<user>", "pulse-...") and leave them there.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <sys/stat.h>

namespace {

class TestEnvironment
{
public:
    TestEnvironment()
    {
        setenv("VESMAR_SOURCE_DIR", VESMAR_TEST_SOURCE_DIR, 0);
        setenv("VESMAR_BIN_DIR", VESMAR_TEST_BIN_DIR, 0);
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        makeHome();
    }

    ~TestEnvironment()
    {
        if (m_home.empty())
            return;
        std::error_code ignored;
        std::filesystem::remove_all(m_home, ignored);
    }

    TestEnvironment(const TestEnvironment &) = delete;
    TestEnvironment &operator=(const TestEnvironment &) = delete;

private:
    void makeHome()
    {
        const char *tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vesmar-test-home-XXXXXX";
        if (!mkdtemp(pattern.data())) {
            std::perror("test environment: no temporary home folder");
            std::exit(EXIT_FAILURE);
        }
        m_home = pattern;
        setenv("HOME", m_home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (m_home + "/.config").c_str(), 1);
        setenv("XDG_DATA_HOME", (m_home + "/.local/share").c_str(), 1);
        setenv("XDG_STATE_HOME", (m_home + "/.local/state").c_str(), 1);
        setenv("XDG_CACHE_HOME", (m_home + "/.cache").c_str(), 1);
        // Private to the user, as the runtime folder must be.
        const std::string runtime = m_home + "/.runtime";
        if (mkdir(runtime.c_str(), 0700) != 0) {
            std::perror("test environment: no runtime folder");
            std::exit(EXIT_FAILURE);
        }
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    }

    std::string m_home;
};

const TestEnvironment environment;

} // namespace
