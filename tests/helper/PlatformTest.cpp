/*
 * Checks the Platform layer against the real system: UTF-8 decoding and encoding, the XDG and HOME
 * rules for the settings and home folders, the executable path, the font folders, file kinds,
 * sizes, directory creation and listing, the error text and the clock. Each file test works in its
 * own temporary folder from TestFiles and removes it at the end. The folder tests run under
 * TestFiles::FreshHome, and ScopedEnv restores each variable it changes.
 */
#include "helper/Platform.h"
#include "tests/common/TestFiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// One decoding case: the label printed on failure, the input bytes and the wide text they must
// give.
struct DecodeCase {
    const char* what;
    std::string bytes;
    std::wstring text;
};

} // namespace

TEST(PlatformCodec, DecodesUtf8AndReplacesEveryMalformedSequence) {
    const std::wstring fffd(1, L'\xFFFD');
    // C0 AF gives two replacements, while the overlong E0 80 AF, the surrogate and the form beyond
    // U+10FFFF each give one. A truncated sequence gives one replacement, and the byte that broke
    // it is decoded on its own, so C3 C3 A9 gives U+FFFD and then U+00E9.
    const DecodeCase cases[] = {
        {"ascii", "a b", L"a b"},
        {"two bytes", "\xC3\xA9", L"\xE9"},
        {"three bytes", "\xE2\x82\xAC", L"\x20AC"},
        {"four bytes", "\xF0\x9F\x8E\xB5", L"\x1F3B5"},
        {"largest code point", "\xF4\x8F\xBF\xBF", L"\x10FFFF"},
        {"stray continuation", "a\x80z", L"a" + fffd + L"z"},
        {"overlong two-byte lead", "\xC0\xAF", fffd + fffd},
        {"overlong three-byte form", "\xE0\x80\xAF", fffd},
        {"surrogate", "\xED\xA0\x80", fffd},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", fffd},
        {"lead F5", "\xF5", fffd},
        {"truncated, then ascii", "\xE2\x82z", fffd + L"z"},
        {"truncated at the end", "ab\xF0\x9F", L"ab" + fffd},
        {"lead broken by another lead", "\xC3\xC3\xA9", fffd + L"\xE9"},
    };
    for (const DecodeCase& c : cases) {
        EXPECT_EQ(Platform::utf8ToWide(c.bytes.data(), c.bytes.size()), c.text) << c.what;
    }
}

TEST(PlatformCodec, EncodesUtf32AndReplacesWhatUtf8CannotCarry) {
    EXPECT_EQ(Platform::wideToUtf8(L"a\xE9\x20AC\x1F3B5"), "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB5");
    EXPECT_EQ(Platform::wideToUtf8(std::wstring(1, static_cast<wchar_t>(0xD800))), "\xEF\xBF\xBD");
    EXPECT_EQ(Platform::wideToUtf8(std::wstring(1, static_cast<wchar_t>(0x110000))),
              "\xEF\xBF\xBD");
    // Embedded NULs are characters like any other.
    EXPECT_EQ(Platform::wideToUtf8(std::wstring(L"a\0b", 3)), std::string("a\0b", 3));
    // Every valid code point survives the round trip.
    std::wstring all;
    // A step of 97 samples about 11,500 code points from 1 up to U+10FFFF. The surrogates D800 to
    // DFFF are left out because wideToUtf8 replaces them, so they could not come back unchanged.
    for (wchar_t c = 1; c < 0x110000; c += 97) {
        if (c < 0xD800 || c > 0xDFFF)
            all.push_back(c);
    }
    std::string bytes = Platform::wideToUtf8(all);
    EXPECT_EQ(Platform::utf8ToWide(bytes.data(), bytes.size()), all);
}

TEST(PlatformFolders, AppDataFolderFollowsXdgConfigHomeOnlyWhenAbsolute) {
    TestFiles::FreshHome fresh;
    std::string xdg = fresh.home() + "/elsewhere/deeper/config";
    {
        TestFiles::ScopedEnv env("XDG_CONFIG_HOME", xdg.c_str());
        // An absolute XDG_CONFIG_HOME is taken as it is, even three levels below the fresh home.
        EXPECT_EQ(Platform::appDataFolder(), Platform::utf8ToWide(xdg.data(), xdg.size()));
        // Made, with its missing parents, so that a fresh account can save.
        EXPECT_TRUE(TestFiles::isFolder(xdg));
    }
    // A relative, empty or unset value is ignored, and the folder falls back to .config under the
    // home folder, which is also created.
    for (const char* value : {"relative/config", "", static_cast<const char*>(nullptr)}) {
        TestFiles::ScopedEnv env("XDG_CONFIG_HOME", value);
        std::string expected = fresh.home() + "/.config";
        EXPECT_EQ(Platform::appDataFolder(), Platform::utf8ToWide(expected.data(), expected.size()))
            << (value ? value : "(unset)");
        EXPECT_TRUE(TestFiles::isFolder(expected));
    }
}

TEST(PlatformFolders, HomeComesFromHomeElseFromThePasswordDatabase) {
    TestFiles::FreshHome fresh;
    EXPECT_EQ(Platform::homeFolder(),
              Platform::utf8ToWide(fresh.home().data(), fresh.home().size()));
    // A HOME that is relative, empty or unset is not used, and the result must still be an
    // absolute path found some other way.
    for (const char* value : {"relative", "", static_cast<const char*>(nullptr)}) {
        TestFiles::ScopedEnv env("HOME", value);
        std::wstring home = Platform::homeFolder();
        ASSERT_FALSE(home.empty());
        EXPECT_EQ(home[0], L'/');
        EXPECT_NE(home, L"relative");
    }
}

TEST(PlatformFolders, ExecutablePathIsThisTestProgram) {
    std::wstring path = Platform::executablePath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path[0], L'/');
    EXPECT_NE(path.find(L"helper_tests"), std::wstring::npos);
}

TEST(PlatformFolders, FontFoldersHoldTheDebianProcionoFolder) {
    std::vector<std::wstring> folders = Platform::fontFolders();
    ASSERT_FALSE(folders.empty());
    bool found = false;
    for (const std::wstring& folder : folders) {
        std::string utf8 = Platform::wideToUtf8(folder + L"/Prociono.otf");
        found = found || TestFiles::exists(utf8);
    }
    EXPECT_TRUE(found) << "fonts-prociono is installed by tools/install-deps.sh";
    // The same order on every call.
    EXPECT_EQ(Platform::fontFolders(), folders);
}

TEST(PlatformFiles, KindsSizesFoldersAndErrors) {
    std::string dir = TestFiles::makeTempFolder("platform");
    TestFiles::writeBytes(dir + "/file", "12345");
    EXPECT_EQ(Platform::entryKind(dir), Platform::EntryKind::Directory);
    EXPECT_EQ(Platform::entryKind(dir + "/file"), Platform::EntryKind::File);
    EXPECT_EQ(Platform::entryKind(dir + "/none"), Platform::EntryKind::Missing);
    // The failed lookup of the missing entry leaves its error behind for lastErrorText to report.
    EXPECT_EQ(Platform::lastErrorText(), L"No such file or directory");
    EXPECT_EQ(Platform::fileSize(dir + "/file"), 5);
    // -1 comes back for a folder as well as for a missing entry, so it never stands for a size.
    EXPECT_EQ(Platform::fileSize(dir), -1);
    EXPECT_EQ(Platform::fileSize(dir + "/none"), -1);

    EXPECT_TRUE(Platform::createDirectory(dir + "/sub"));
    EXPECT_FALSE(Platform::createDirectory(dir + "/sub"));
    EXPECT_EQ(Platform::lastErrorText(), L"File exists");
    // Creation makes one level only, so with a missing the call fails instead of making both.
    EXPECT_FALSE(Platform::createDirectory(dir + "/a/b"));

    std::vector<std::string> names{"stale"};
    // A failed listing still clears the output, so no stale names survive.
    EXPECT_FALSE(Platform::listDirectory(dir + "/none", names));
    EXPECT_TRUE(names.empty());
    TestFiles::removeTree(dir);
}

TEST(PlatformFiles, ListingIsSortedByNameAndSkipsDotEntries) {
    std::string dir = TestFiles::makeTempFolder("listing");
    for (const char* name : {"b", "a", "C", ".hidden", "a2"})
        TestFiles::writeBytes(dir + "/" + name, "x");
    TestFiles::makeFolder(dir + "/d");
    std::vector<std::string> names;
    ASSERT_TRUE(Platform::listDirectory(dir, names));
    // Names come back sorted by byte value, so the dot file comes first and upper case C comes
    // before lower case a. The . and .. entries are left out, but hidden files and folders are
    // kept.
    EXPECT_EQ(names, (std::vector<std::string>{".hidden", "C", "a", "a2", "b", "d"}));
    TestFiles::removeTree(dir);
}

TEST(PlatformTime, SecondsSinceEpochIsNow) {
    std::int64_t now = Platform::secondsSinceEpoch();
    // 2020-01-01 as a plain sanity floor, and 64 bits wide.
    EXPECT_GT(now, 1577836800);
    EXPECT_EQ(sizeof(now), 8u);
}
