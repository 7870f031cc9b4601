#include "helper/DebugLog.h"
#include "tests/common/TestFiles.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // A fresh home for every test program, before any static facility (the
    // debug log, the folders) looks at the environment.
    TestFiles::FreshHome home;
    if (home.home().empty())
        return 1;
    // The log settles its file name now, so every log line of the program
    // lands in this home even while a test points HOME elsewhere.
    DebugLog::getInstance();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
