#include "helper/DebugLog.h"
#include "tests/common/TestFiles.h"

#include <cstdlib>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // A fresh home for every test program, before any static facility (the
    // debug log, the folders) looks at the environment.
    std::string home = TestFiles::makeTempFolder("home");
    if (home.empty())
        return 1;
    setenv("HOME", home.c_str(), 1);
    std::string config = home + "/.config";
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    // The log settles its file name now, so every log line of the program
    // lands in this home even while a test points HOME elsewhere.
    DebugLog::getInstance();
    testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();
    if (std::getenv("SELVAR_KEEP_TEST_HOME") == nullptr)
        TestFiles::removeTree(home);
    return result;
}
