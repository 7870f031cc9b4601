/*
 * Checks the debug log singleton. Until it is switched on it writes nothing and creates no file.
 * Its file lives in the test home, under a name ending in digits and ".txt". Each entry is the
 * message, then a tab-indented source position and a blank line, with CR LF line ends, written to
 * the file at once. The tests share one instance and its file, so later tests compare only the
 * bytes appended after the size they read first.
 */
#include "helper/DebugLog.h"
#include "tests/common/TestFiles.h"

#include <gtest/gtest.h>

// These tests run in the order written: the first one needs the log still
// switched off, as it is at the start of every run.

namespace {

std::string logPath() {
    return DebugLog::getInstance()->getFilePath().getUTF8Path();
}

// Builds the expected text of one entry. line is the line of the DEBUG_LOG call, taken as __LINE__
// + 1 just above it.
std::string entry(const std::string& message, int line) {
    return message + "\r\n" + std::string(10, '\t') + "(" + __FILE__ +
           "  line:" + std::to_string(line) + ")\r\n\r\n";
}

} // namespace

TEST(DebugLog, IsOffUntilSwitchedOnAndThenWritesNoFile) {
    DebugLog* log = DebugLog::getInstance();
    ASSERT_FALSE(log->isEnabled());
    // A hundred messages while the log is disabled leave the stream empty and create no file in
    // the test home.
    for (int i = 0; i < 100; ++i)
        DEBUG_LOG(L"Test: message " << i);
    EXPECT_EQ(log->stream.str(), L"");
    EXPECT_EQ(TestFiles::listFolder(TestFiles::testHome()), std::vector<std::string>{});
}

TEST(DebugLog, TheFileIsNamedBySecondsAndLivesInTheHome) {
    std::string name = logPath();
    std::string prefix = TestFiles::testHome() + "/BramoDebugFile-";
    ASSERT_EQ(name.compare(0, prefix.size(), prefix), 0) << name;
    // The digits between the prefix and the four-character ".txt".
    std::string seconds = name.substr(prefix.size(), name.size() - prefix.size() - 4);
    EXPECT_EQ(name.substr(name.size() - 4), ".txt");
    ASSERT_FALSE(seconds.empty());
    EXPECT_EQ(seconds.find_first_not_of("0123456789"), std::string::npos) << seconds;
}

TEST(DebugLog, EntriesHaveTheMessageTheSourcePositionAndCrLfs) {
    DebugLog::getInstance()->setEnabled(true);
    const int first = __LINE__ + 1;
    DEBUG_LOG(L"SDL2.0Main: App started.");
    // The file begins with bytes written once when it opens, before the first entry.
    std::string expected = "\xEF\xBB\xBF" + entry("SDL2.0Main: App started.", first);
    EXPECT_EQ(TestFiles::readBytes(logPath()), expected);

    const int second = __LINE__ + 1;
    DEBUG_LOG(L"FilePath: Could not find SystemDrive environment variable.");
    expected += entry("FilePath: Could not find SystemDrive environment variable.", second);
    EXPECT_EQ(TestFiles::readBytes(logPath()), expected) << "each entry is flushed at once";
}

TEST(DebugLog, ValuesUseTheStreamsDefaultFormatting) {
    std::size_t before = TestFiles::readBytes(logPath()).size();
    const int line = __LINE__ + 1;
    // Floats use six significant digits, so 1/3 prints as 0.333333 and 1280.0f prints without a
    // point. Wide text reaches the file as UTF-8.
    DEBUG_LOG(L"Test: " << 42 << L" " << 0.5f << L" " << 1280.0f << L" " << 44100.0 << L" "
                        << 1.0f / 3.0f << L" " << 1e-7 << L" " << "narrow" << L" "
                        << std::wstring(L"caf\xE9") << L" " << -7LL);
    EXPECT_EQ(TestFiles::readBytes(logPath()).substr(before),
              entry("Test: 42 0.5 1280 44100 0.333333 1e-07 narrow caf\xC3\xA9 -7", line));
}

TEST(DebugLog, TextAfterANulIsDroppedAndTheStreamIsEmptiedEachTime) {
    DebugLog* log = DebugLog::getInstance();
    std::size_t before = TestFiles::readBytes(logPath()).size();
    // endMessage writes the stream only up to the NUL, with no source position or line ends, and
    // then empties the stream.
    log->stream << L"Test: before" << L'\0' << L"after";
    log->endMessage();
    EXPECT_EQ(log->stream.str(), L"");
    EXPECT_EQ(TestFiles::readBytes(logPath()).substr(before), "Test: before");
}
