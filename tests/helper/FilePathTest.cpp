/*
 * Checks FilePath in three areas. The first is string splitting and joining of names. The second
 * is queries against a temporary folder that FilePathOnDisk creates and removes around each test.
 * The third is special folders taken from the environment. LogWatch captures what FilePath
 * reports, so tests can check that empty paths report nothing and missing ones report an error.
 */
#include "helper/FilePath.h"
#include "tests/common/TestFiles.h"
#include "tests/common/TestLog.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Widens each byte to one wide character, so the result is exact only for ASCII text.
std::wstring wide(const std::string& s) {
    return std::wstring(s.begin(), s.end());
}

class FilePathOnDisk : public ::testing::Test {
protected:
    void SetUp() override { dir = TestFiles::makeTempFolder("filepath"); }
    void TearDown() override { TestFiles::removeTree(dir); }
    // Appends name to dir, so names begin with a slash and "" gives the folder itself.
    FilePath at(const std::string& name) const { return FilePath(wide(dir + name)); }
    std::string dir;
};

} // namespace

TEST(FilePathNames, SplitsOnlyAtTheLastSeparatorAndDot) {
    struct Case {
        std::wstring path, fileName, baseName, parent;
    };
    // A trailing separator gives an empty file name, and a dot counts only after the last
    // separator ("/d.e/f" has base name f). A name that is only an extension has an empty base
    // name. The root's child has parent "/", while a bare name has an empty parent.
    const Case cases[] = {
        {L"/a/b.c.txt", L"b.c.txt", L"b.c", L"/a"},
        {L"/a/.txt", L".txt", L"", L"/a"},
        {L"readme", L"readme", L"readme", L""},
        {L"b.txt", L"b.txt", L"b", L""},
        {L"/b.txt", L"b.txt", L"b", L"/"},
        {L"/home/u/.config/x/README", L"README", L"README", L"/home/u/.config/x"},
        {L"/a/b/", L"", L"", L"/a/b"},
        {L"/d.e/f", L"f", L"f", L"/d.e"},
    };
    for (const Case& c : cases) {
        FilePath path(c.path);
        EXPECT_EQ(path.getFileName(), c.fileName) << path.getUTF8Path();
        EXPECT_EQ(path.getBaseName(), c.baseName) << path.getUTF8Path();
        EXPECT_EQ(path.getParent().getPath(), c.parent) << path.getUTF8Path();
    }
}

TEST(FilePathNames, JoinAlwaysInsertsOneSeparatorAndKeepsTheUtf8TwinInStep) {
    // join adds a separator even after an existing one or onto an empty path: "/a/" gives "/a//b"
    // and an empty path gives "/b".
    EXPECT_EQ(FilePath(L"/a").join(L"b").getPath(), L"/a/b");
    EXPECT_EQ(FilePath().join(L"b").getPath(), L"/b");
    EXPECT_EQ(FilePath(L"/a/").join(L"b").getPath(), L"/a//b");
    FilePath music = FilePath(L"/m\xFCsik").join(L"\x266B.ogg");
    // The UTF-8 path follows the wide one through join, and copies carry both.
    EXPECT_EQ(music.getUTF8Path(), "/m\xC3\xBCsik/\xE2\x99\xAB.ogg");
    FilePath copy = music;
    EXPECT_EQ(copy, music);
    EXPECT_EQ(copy.getUTF8Path(), music.getUTF8Path());
}

TEST(FilePathNames, EmptyPathsAskNothingAndLogNothing) {
    LogWatch log;
    FilePath empty;
    EXPECT_FALSE(empty.exists());
    EXPECT_FALSE(empty.isFile());
    EXPECT_FALSE(empty.isDirectory());
    EXPECT_EQ(empty.getFileSize(), 0);
    EXPECT_FALSE(empty.createDirectory());
    EXPECT_EQ(empty.getExtension(), L"");
    EXPECT_EQ(empty.getNumChildren(), 0);
    EXPECT_TRUE(empty.getChild(0).isEmpty());
    EXPECT_EQ(log.text(), "");
    // Building a path from an empty wide string reports the empty conversion.
    FilePath fromEmpty{std::wstring()};
    EXPECT_EQ(log.count("UTF8File: wstringToChar(); string is empty"), 1);
}

TEST_F(FilePathOnDisk, TestsTellFilesFromFolders) {
    TestFiles::writeBytes(dir + "/file.txt", "abc");
    TestFiles::makeFolder(dir + "/folder");
    EXPECT_TRUE(at("/file.txt").exists());
    EXPECT_TRUE(at("/file.txt").isFile());
    EXPECT_FALSE(at("/file.txt").isDirectory());
    EXPECT_TRUE(at("/folder").exists());
    EXPECT_FALSE(at("/folder").isFile());
    EXPECT_TRUE(at("/folder").isDirectory());
    EXPECT_FALSE(at("/missing").exists());
    EXPECT_FALSE(at("/missing").isFile());

    LogWatch log;
    EXPECT_FALSE(at("/missing").isDirectory());
    // isDirectory on a missing path reports the system's error text, ending in CR LF.
    EXPECT_TRUE(log.contains("FilePath::isDirectory() error: No such file or directory\r\n"));
}

TEST_F(FilePathOnDisk, ExtensionLooksOnlyAfterTheLastSeparator) {
    TestFiles::makeFolder(dir + "/.config");
    TestFiles::makeFolder(dir + "/.config/x");
    TestFiles::writeBytes(dir + "/.config/x/README", "");
    TestFiles::writeBytes(dir + "/b.c.ogg", "");
    TestFiles::makeFolder(dir + "/sounds.d");
    EXPECT_EQ(at("/b.c.ogg").getExtension(), L"ogg");
    EXPECT_EQ(at("/.config/x/README").getExtension(), L"");
    EXPECT_EQ(at("/sounds.d").getExtension(), L"");

    // A path that names nothing is split the same way, after the report.
    LogWatch log;
    EXPECT_EQ(at("/missing.wav").getExtension(), L"wav");
    EXPECT_EQ(at("/.config/y/LICENSE").getExtension(), L"");
    // Each call on a missing path produces one isDirectory report, and the name is still split, so
    // two calls give two reports.
    EXPECT_EQ(log.count("FilePath::isDirectory() error: "), 2);
}

TEST_F(FilePathOnDisk, FileSizesAreSixtyFourBit) {
    TestFiles::writeBytes(dir + "/small", "12345");
    EXPECT_EQ(at("/small").getFileSize(), 5);
    // A folder and a missing file both report size 0.
    EXPECT_EQ(at("/").getFileSize(), 0);
    EXPECT_EQ(at("/missing").getFileSize(), 0);
    // A sparse file of 5 GiB costs no disk space.
    int fd = open((dir + "/huge").c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    // 5 GiB plus 7 bytes is beyond the 32-bit range, so a 32-bit size would get it wrong.
    const std::int64_t huge = 5LL * 1024 * 1024 * 1024 + 7;
    bool grown = ftruncate(fd, static_cast<off_t>(huge)) == 0;
    close(fd);
    if (!grown)
        GTEST_SKIP() << "this file system cannot hold a sparse 5 GiB file";
    EXPECT_EQ(at("/huge").getFileSize(), huge);
}

TEST_F(FilePathOnDisk, CreateDirectoryMakesOneLevel) {
    EXPECT_TRUE(at("/new").createDirectory());
    EXPECT_TRUE(TestFiles::isFolder(dir + "/new"));
    // A second attempt fails because the folder exists. A nested path fails when its parent is
    // missing and creates nothing.
    EXPECT_FALSE(at("/new").createDirectory());
    EXPECT_FALSE(at("/a/b").createDirectory());
    EXPECT_FALSE(TestFiles::exists(dir + "/a"));
}

TEST_F(FilePathOnDisk, ChildrenAreCountedAndListedByName) {
    TestFiles::writeBytes(dir + "/zeta.txt", "");
    TestFiles::writeBytes(dir + "/.alpha", "");
    TestFiles::makeFolder(dir + "/Mid");
    FilePath folder = at("");
    // Hidden names are counted, and children come back sorted by name: ".alpha", then "Mid", then
    // "zeta.txt".
    ASSERT_EQ(folder.getNumChildren(), 3);
    EXPECT_EQ(folder.getChild(0).getPath(), wide(dir + "/.alpha"));
    EXPECT_EQ(folder.getChild(1).getPath(), wide(dir + "/Mid"));
    EXPECT_EQ(folder.getChild(2).getPath(), wide(dir + "/zeta.txt"));
    // Any index outside 0..count-1, negative ones included, gives an empty path.
    for (int outside : {3, -1, -2, 1000})
        EXPECT_TRUE(folder.getChild(outside).isEmpty()) << outside;
    EXPECT_EQ(at("/zeta.txt").getNumChildren(), 0);
    EXPECT_TRUE(at("/zeta.txt").getChild(0).isEmpty());
    // An empty folder, a file and a missing path all have no children.
    EXPECT_EQ(at("/Mid").getNumChildren(), 0);
    EXPECT_EQ(at("/missing").getNumChildren(), 0);
}

TEST(FilePathSpecialFolders, FollowTheEnvironment) {
    TestFiles::FreshHome fresh;
    EXPECT_EQ(FilePath::getHomeFolder().getPath(), wide(fresh.home()));
    FilePath appData = FilePath::getAppDataFolder();
    EXPECT_EQ(appData.getPath(), wide(fresh.config()));
    // The app-data folder is the config folder set up by FreshHome, and it exists as a directory.
    EXPECT_TRUE(appData.isDirectory());

    FilePath program = FilePath::getExecutableFolder();
    EXPECT_TRUE(program.isDirectory());
    EXPECT_TRUE(program.join(L"helper_tests").isFile());
    // The executable folder holds the running test binary and has no trailing separator.
    EXPECT_NE(program.getPath().back(), L'/');

    bool prociono = false;
    // At least one of the font folders must contain the named font file.
    for (const FilePath& folder : FilePath::getFontFolders())
        prociono = prociono || folder.join(L"Prociono.otf").isFile();
    EXPECT_TRUE(prociono);
}
