/*
 * Tests UTF8File on real files in a temporary folder that is made and removed for each test.
 * Writing opens the file only on the first write, truncates it, puts the UTF-8 mark first and
 * turns each \n into CR LF. Reading skips an optional mark and hands out one line for each
 * readLine call. A failure from an empty path, a missing file or a missing grandparent folder is
 * logged once and sticks, and the static converters are checked on their own.
 */
#include "helper/UTF8File.h"
#include "tests/common/TestFiles.h"
#include "tests/common/TestLog.h"

#include <gtest/gtest.h>
#include <utility>

namespace {

const std::string bom = "\xEF\xBB\xBF";

std::wstring wide(const std::string& s) {
    // Widens each byte to one wide character, which matches real decoding only for ASCII.
    return std::wstring(s.begin(), s.end());
}

class UTF8FileOnDisk : public ::testing::Test {
protected:
    void SetUp() override { dir = TestFiles::makeTempFolder("utf8file"); }
    void TearDown() override { TestFiles::removeTree(dir); }
    FilePath at(const std::string& name) const { return FilePath(wide(dir + name)); }

    // Every readLine result until the end, the one delivered with it included.
    std::vector<std::pair<std::wstring, bool>> readAll(const std::string& bytes) {
        TestFiles::writeBytes(dir + "/in.txt", bytes);
        UTF8File file(at("/in.txt"));
        std::vector<std::pair<std::wstring, bool>> lines;
        bool atEnd = false;
        // The cap of 100 ends the loop if readLine never reports the end. The line starts as stale
        // so that a call which leaves it untouched shows up.
        while (!atEnd && lines.size() < 100) {
            std::wstring line = L"stale";
            atEnd = file.readLine(line);
            lines.emplace_back(line, atEnd);
        }
        return lines;
    }

    std::string dir;
};

using Lines = std::vector<std::pair<std::wstring, bool>>;

} // namespace

TEST_F(UTF8FileOnDisk, WritesTheMarkAndCrLfLineEnds) {
    {
        UTF8File file(at("/out.txt"));
        EXPECT_FALSE(TestFiles::exists(dir + "/out.txt")) << "nothing is opened before a write";
        file.write(L"a b\n");
    }
    // The mark EF BB BF comes first, then a b, then CR LF in place of the \n.
    EXPECT_EQ(TestFiles::readBytes(dir + "/out.txt"), "\xEF\xBB\xBF\x61\x20\x62\x0D\x0A");

    {
        UTF8File file(at("/out2.txt"));
        // Passing true asks for a flush after this write, and each \n, the empty line's included,
        // becomes CR LF.
        file.write(L"\xE9t\xE9\n\n", true);
        // The flushed text is on disk while the file is still open.
        EXPECT_EQ(TestFiles::readBytes(dir + "/out2.txt"), bom + "\xC3\xA9t\xC3\xA9\r\n\r\n");
        // Text with no line end is written as it is and reaches the disk when the file closes at
        // the end of the scope.
        file.write(L"no line end");
    }
    EXPECT_EQ(TestFiles::readBytes(dir + "/out2.txt"),
              bom + "\xC3\xA9t\xC3\xA9\r\n\r\nno line end");
}

TEST_F(UTF8FileOnDisk, TheFirstWriteTruncatesAnOldFile) {
    TestFiles::writeBytes(dir + "/old.txt", bom + "a much longer old text\r\n");
    {
        UTF8File file(at("/old.txt"));
        file.write(L"new\n");
    }
    EXPECT_EQ(TestFiles::readBytes(dir + "/old.txt"), bom + "new\r\n");
}

TEST_F(UTF8FileOnDisk, ReadsLinesWithAndWithoutTheMark) {
    struct Case {
        const char* what;
        std::string bytes;
        Lines lines;
    };
    // readLine returns true together with the last line, so a file ending in CR LF gives one more
    // empty line marked as the end, while text with no final line end is itself the last line. Two
    // bytes of a mark are decoded, not skipped, and give one U+FFFD. A NUL cuts off the rest of
    // its line, but reading goes on with the next one.
    const Case cases[] = {
        {"mark and CR LF",
         "\xEF\xBB\xBF\x78\x0D\x0A\x79\x0D\x0A",
         {{L"x", false}, {L"y", false}, {L"", true}}},
        {"no mark, LF, no last line end", "\x78\x0A\x79", {{L"x", false}, {L"y", true}}},
        {"mark only", bom, {{L"", true}}},
        {"empty file", "", {{L"", true}}},
        {"one byte", "a", {{L"a", true}}},
        {"two bytes", "ab", {{L"ab", true}}},
        {"part of a mark", "\xEF\xBB", {{L"\xFFFD", true}}},
        {"an empty line in between",
         bom + "a\r\n\r\nb\r\n",
         {{L"a", false}, {L"", false}, {L"b", false}, {L"", true}}},
        {"UTF-8 text", bom + "\xC3\xA9\xE2\x82\xAC\r\n", {{L"\xE9\x20AC", false}, {L"", true}}},
        {"a NUL ends the delivered text",
         std::string("ab\0cd\r\nz", 8),
         {{L"ab", false}, {L"z", true}}},
        {"CR inside a line stays", "a\rb\r\n", {{L"a\rb", false}, {L"", true}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(readAll(c.bytes), c.lines) << c.what;
    }
}

TEST_F(UTF8FileOnDisk, AnExistingShortFileOpensWithoutComplaint) {
    LogWatch log;
    // Files shorter than the three-byte mark, the empty one included, open with no log line and
    // give their bytes as one last line.
    for (const char* bytes : {"", "a", "ab"}) {
        TestFiles::writeBytes(dir + "/short.txt", bytes);
        UTF8File file(at("/short.txt"));
        std::wstring line;
        EXPECT_TRUE(file.readLine(line));
        EXPECT_EQ(line, wide(bytes));
        EXPECT_FALSE(file.hasFailed());
    }
    EXPECT_FALSE(log.contains("Could not open file"));
}

TEST_F(UTF8FileOnDisk, AfterTheEndEveryReadIsTheEndWithAnEmptyLine) {
    TestFiles::writeBytes(dir + "/in.txt", bom + "x\r\n");
    UTF8File file(at("/in.txt"));
    std::wstring line;
    EXPECT_FALSE(file.readLine(line));
    // Past the end, each further call again returns true and empties the line.
    for (int i = 0; i < 3; ++i) {
        line = L"stale";
        EXPECT_TRUE(file.readLine(line));
        EXPECT_EQ(line, L"");
    }
}

TEST_F(UTF8FileOnDisk, ALineLongerThanTheBufferIsCutAndEndsTheReading) {
    const std::string exact(UTF8File::maxLineBytes, 'e');
    const std::wstring cut(UTF8File::maxLineBytes, L'l');
    // The limit counts the line's text, not its CR LF.
    EXPECT_EQ(readAll(exact + "\r\n" + exact + "\n" + exact),
              (Lines{{wide(exact), false}, {wide(exact), false}, {wide(exact), true}}));
    // Each line below holds more than maxLineBytes of text before its LF. A lone CR counts as
    // text, so maxLineBytes l's followed by CR x is over the limit too. Each line is cut to
    // maxLineBytes and returned as the end, and the never line after it is not read.
    const std::string longer[] = {std::string(UTF8File::maxLineBytes + 1, 'l') + "\r\n",
                                  std::string(UTF8File::maxLineBytes + 1, 'l') + "\n",
                                  std::string(UTF8File::maxLineBytes, 'l') + "\rx\r\n",
                                  std::string(UTF8File::maxLineBytes + 500, 'l') + "\r\n",
                                  std::string(UTF8File::maxLineBytes + 1, 'l')};
    for (const std::string& line : longer) {
        EXPECT_EQ(readAll("a\r\n" + line + "never\r\n"), (Lines{{L"a", false}, {cut, true}}))
            << line.size();
    }
}

TEST_F(UTF8FileOnDisk, WritingCreatesAMissingParentOneLevelDeep) {
    LogWatch log;
    {
        UTF8File file(at("/new/out.txt"));
        file.write(L"x\n");
    }
    EXPECT_EQ(TestFiles::readBytes(dir + "/new/out.txt"), bom + "x\r\n");
    // A missing parent is logged and created, and the write goes on.
    EXPECT_TRUE(log.contains("UTF8File: !filePath.getParent().exists()\r\n"));
    EXPECT_TRUE(log.contains("UTF8File: Created parent dir: " + dir + "/new\r\n"));
}

TEST_F(UTF8FileOnDisk, AMissingGrandparentFailsTheFileForGood) {
    LogWatch log;
    UTF8File file(at("/a/b/out.txt"));
    file.write(L"x\n");
    EXPECT_TRUE(file.hasFailed());
    EXPECT_TRUE(log.contains("UTF8File: checkParentDir() could not create parent dir: " + dir +
                             "/a/b\r\n"));
    EXPECT_TRUE(log.contains("UTF8File: Could not open file: " + dir + "/a/b/out.txt\r\n"));
    file.write(L"y\n");
    // Once the file has failed, later writes do not try to open it again, and the missing a folder
    // is never made.
    EXPECT_EQ(log.count("Could not open file"), 1) << "no second attempt";
    EXPECT_FALSE(TestFiles::exists(dir + "/a"));
}

TEST_F(UTF8FileOnDisk, AMissingFileCannotBeRead) {
    LogWatch log;
    UTF8File file(at("/none.txt"));
    std::wstring line = L"stale";
    // A missing file reads as the end with an empty line, fails the object and is logged once; a
    // second read does not try again.
    EXPECT_TRUE(file.readLine(line));
    EXPECT_EQ(line, L"");
    EXPECT_TRUE(file.hasFailed());
    EXPECT_EQ(log.count("UTF8File: Could not open file: " + dir + "/none.txt"), 1);
    EXPECT_TRUE(file.readLine(line));
    EXPECT_EQ(log.count("Could not open file"), 1);
}

TEST_F(UTF8FileOnDisk, AnEmptyPathFails) {
    LogWatch log;
    UTF8File file;
    file.write(L"x\n");
    EXPECT_TRUE(file.hasFailed());
    EXPECT_TRUE(log.contains("UTF8File: initStream(), filePath is empty\r\n"));
    std::wstring line;
    EXPECT_TRUE(file.readLine(line));
}

TEST_F(UTF8FileOnDisk, WritingAnEmptyTextReportsItAndWritesNothing) {
    LogWatch log;
    {
        UTF8File file(at("/empty.txt"));
        file.write(L"");
    }
    EXPECT_EQ(log.count("UTF8File: wstringToChar(); string is empty"), 1);
    // The file is still opened and gets the mark, even though no text follows.
    EXPECT_EQ(TestFiles::readBytes(dir + "/empty.txt"), bom);
}

TEST_F(UTF8FileOnDisk, SetFilePathWarnsWhenAPathIsThereAndTakesTheNewOne) {
    LogWatch log;
    UTF8File file;
    file.setFilePath(at("/first.txt"));
    EXPECT_FALSE(log.contains("setFilePath"));
    file.setFilePath(at("/second.txt"));
    EXPECT_TRUE(log.contains("UTF8File::setFilePath(): filePath is not empty. Are you sure you "
                             "haven't already started writing to a file?\r\n"));
    file.write(L"2\n", true);
    EXPECT_FALSE(TestFiles::exists(dir + "/first.txt"));
    EXPECT_EQ(TestFiles::readBytes(dir + "/second.txt"), bom + "2\r\n");
}

TEST(UTF8FileConversion, WstringToCharKeepsOutForAnEmptyInput) {
    LogWatch log;
    std::string out = "kept";
    // With true, an empty input is dropped silently; with false, it is logged. Either way out is
    // left as it was, not cleared.
    UTF8File::wstringToChar(L"", out, true);
    EXPECT_EQ(out, "kept");
    EXPECT_EQ(log.text(), "");
    UTF8File::wstringToChar(L"", out, false);
    EXPECT_EQ(out, "kept");
    EXPECT_EQ(log.count("UTF8File: wstringToChar(); string is empty"), 1);
    UTF8File::wstringToChar(std::wstring(L"a\0\x20AC", 3), out);
    EXPECT_EQ(out, std::string("a\0\xE2\x82\xAC", 5)) << "all characters, NULs included";
}

TEST(UTF8FileConversion, CharToWstringStopsAtTheFirstNul) {
    std::wstring out = L"stale";
    // Unlike wstringToChar, decoding stops at the first NUL.
    UTF8File::charToWstring(std::string("ab\0cd", 5), out);
    EXPECT_EQ(out, L"ab");
    UTF8File::charToWstring("", out);
    EXPECT_EQ(out, L"");
    // FF can never appear in UTF-8, so it becomes U+FFFD after the decoded é.
    UTF8File::charToWstring("\xC3\xA9\xFF", out);
    EXPECT_EQ(out, L"\xE9\xFFFD");
}
