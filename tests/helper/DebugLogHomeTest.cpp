// The debug log when the home folder is missing: run as
//   debug_log_home_tests missing-home   (the home's parent exists)
//   debug_log_home_tests no-parent      (neither the home nor its parent)
// The log settles its path when it is first used, so each case is a
// program run of its own.

#include "helper/DebugLog.h"
#include "tests/common/TestFiles.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>

namespace {
std::string base;
std::string home;
bool parentExists = true;
} // namespace

TEST(DebugLogHome, MessagesOfTheLogsOwnFileOpeningAreDropped) {
    if (!parentExists)
        GTEST_SKIP();
    DebugLog* log = DebugLog::getInstance();
    log->setEnabled(true);
    const int line = __LINE__ + 1;
    DEBUG_LOG(L"Test: first");
    // Opening the file made the missing home and reported it through the
    // log; those reports must neither re-enter the file nor stay behind.
    EXPECT_TRUE(TestFiles::isFolder(home));
    EXPECT_EQ(TestFiles::readBytes(log->getFilePath().getUTF8Path()),
              "\xEF\xBB\xBFTest: first\r\n" + std::string(10, '\t') + "(" + __FILE__ +
                  "  line:" + std::to_string(line) + ")\r\n\r\n");
    EXPECT_EQ(log->stream.str(), L"");
}

TEST(DebugLogHome, ALogThatCannotBeOpenedWritesNothingMore) {
    if (parentExists)
        GTEST_SKIP();
    DebugLog* log = DebugLog::getInstance();
    log->setEnabled(true);
    for (int i = 0; i < 3; ++i) {
        DEBUG_LOG(L"Test: lost " << i);
        EXPECT_EQ(log->stream.str(), L"");
    }
    EXPECT_FALSE(TestFiles::exists(home));
    EXPECT_EQ(TestFiles::listFolder(base), std::vector<std::string>{});
}

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    parentExists = !(argc > 1 && std::strcmp(argv[1], "no-parent") == 0);
    base = TestFiles::makeTempFolder("loghome");
    if (base.empty())
        return 1;
    home = parentExists ? base + "/home" : base + "/gone/home";
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (base + "/config").c_str(), 1);
    int result = RUN_ALL_TESTS();
    TestFiles::removeTree(base);
    return result;
}
