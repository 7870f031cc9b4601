/*
 * Pins down how KeyManager finds, reads, completes and saves its binding files. Constructing a
 * KeyManager reads the keyconfig file with the highest number in the app folder of the current
 * home. addMapping with its check then adds a game default only for an action that file does not
 * name, and getActionsForKey looks up lower-cased input names. When no file was read and bindings
 * exist, destroying the KeyManager writes them to keyconfig1.txt, unless something of that name is
 * already there. Each KeyFiles test runs in a fresh home, so the order of construction, mappings
 * and destruction in a test decides what is read and written.
 */
#include "application/KeyManager.h"
#include "helper/Platform.h"
#include "tests/common/TestFiles.h"
#include "tests/common/TestLog.h"

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>

namespace {

using Actions = std::vector<std::wstring>;
// Every binding file here starts with the UTF-8 byte order mark, as the saved defaults do; the
// first action after it still parses whole, as P1Up in LinesSplitAtTheirFirstSpace shows.
const std::string bom = "\xEF\xBB\xBF";

// The game's default bindings, added at start-up in this order.
void addGameDefaults(KeyManager& keys) {
    // Seventeen action and input pairs. Several actions have two inputs, and "z" serves both
    // P1Blue and Action, so its lookup returns two actions in the order they were added.
    const wchar_t* const defaults[][2] = {
        {L"P1Up", L"CursorUp"},       {L"P1Left", L"CursorLeft"},  {L"P1Right", L"CursorRight"},
        {L"P1Down", L"CursorDown"},   {L"P1Up", L"joy0up"},        {L"P1Left", L"joy0left"},
        {L"P1Right", L"joy0right"},   {L"P1Down", L"joy0down"},    {L"P1Red", L"c"},
        {L"P1Green", L"x"},           {L"P1Blue", L"z"},           {L"P1Red", L"joy0buttonb"},
        {L"P1Green", L"joy0buttona"}, {L"P1Blue", L"joy0buttonx"}, {L"Escape", L"Escape"},
        {L"Action", L"Space"},        {L"Action", L"z"},
    };
    // With the check on, a default is skipped only when the loaded file names its action; with no
    // file, as on a first run, all 17 are added.
    for (const auto& binding : defaults)
        keys.addMapping(binding[0], binding[1], true);
}

// Seeded with a stale entry so each expectation also proves getActionsForKey empties the vector
// before filling it; an unbound input must come back as an empty list.
Actions actionsFor(const KeyManager& keys, const std::wstring& input) {
    Actions actions{L"stale"};
    keys.getActionsForKey(input, actions);
    return actions;
}

// Gives each test a fresh home whose app folder exists but is empty, so a KeyManager sees only the
// files the test writes there.
class KeyFiles : public ::testing::Test {
protected:
    void SetUp() override { fresh.makeAppFolder(); }
    std::string path(const std::string& name) const { return fresh.appFolder() + "/" + name; }
    void writeFile(const std::string& name, const std::string& bytes) {
        TestFiles::writeBytes(path(name), bytes);
    }
    // Names of everything in the app folder, used to prove when a file appears and that no extra
    // file is written.
    std::vector<std::string> folder() const { return TestFiles::listFolder(fresh.appFolder()); }
    TestFiles::FreshHome fresh;
};

// The exact bytes a first run saves: the byte order mark, then one "action input" line per binding
// with CRLF ends and lower-cased input names. The lines are sorted by input name, with ties in the
// order of adding: both "z" lines keep P1Blue before Action, as addGameDefaults adds them.
const std::string defaultFile = bom + "P1Red c\r\n"
                                      "P1Down cursordown\r\n"
                                      "P1Left cursorleft\r\n"
                                      "P1Right cursorright\r\n"
                                      "P1Up cursorup\r\n"
                                      "Escape escape\r\n"
                                      "P1Green joy0buttona\r\n"
                                      "P1Red joy0buttonb\r\n"
                                      "P1Blue joy0buttonx\r\n"
                                      "P1Down joy0down\r\n"
                                      "P1Left joy0left\r\n"
                                      "P1Right joy0right\r\n"
                                      "P1Up joy0up\r\n"
                                      "Action space\r\n"
                                      "P1Green x\r\n"
                                      "P1Blue z\r\n"
                                      "Action z\r\n";

} // namespace

TEST_F(KeyFiles, TheFirstRunWritesTheDefaultsToKeyconfig1) {
    {
        // Constructed in an empty folder, so no file is read and isUsingDefaults is true before
        // any mapping is added.
        KeyManager keys;
        EXPECT_TRUE(keys.isUsingDefaults());
        addGameDefaults(keys);
        // Loading again after the defaults finds no file and leaves the 17 bindings as they are.
        keys.load();
        EXPECT_EQ(keys.getBindings().size(), 17u) << "a second load changes nothing";
        EXPECT_EQ(actionsFor(keys, L"z"), (Actions{L"P1Blue", L"Action"}));
        EXPECT_EQ(actionsFor(keys, L"cursorup"), Actions{L"P1Up"});
        // Lookup does not lower-case its argument, so callers must pass the stored lower-case
        // form.
        EXPECT_EQ(actionsFor(keys, L"CursorUp"), Actions{}) << "stored names are lower-case";
        EXPECT_EQ(actionsFor(keys, L"nothing"), Actions{});
        // Nothing is on disk while the KeyManager lives; the save happens in its destructor, at
        // the closing brace below.
        EXPECT_TRUE(folder().empty()) << "written only at the end";
    }
    // Only keyconfig1.txt appears, holding exactly defaultFile.
    EXPECT_EQ(folder(), std::vector<std::string>{"keyconfig1.txt"});
    EXPECT_EQ(TestFiles::readBytes(path("keyconfig1.txt")), defaultFile);

    // The next run loads that file and writes nothing.
    {
        KeyManager keys;
        // This run reads the file saved above, so it reports version 1 and no longer uses
        // defaults.
        EXPECT_FALSE(keys.isUsingDefaults());
        EXPECT_EQ(keys.getVersion(), 1);
        addGameDefaults(keys);
        // The file names all nine default actions, so the check skips every default and the 17
        // bindings are the file's own.
        EXPECT_EQ(keys.getBindings().size(), 17u) << "every action is bound by the file";
        EXPECT_EQ(actionsFor(keys, L"z"), (Actions{L"P1Blue", L"Action"}));
        // Replacing the file during the run shows, at the check after the scope, that a KeyManager
        // that loaded a file does not write it back.
        TestFiles::writeBytes(path("keyconfig1.txt"), "changed behind our back");
    }
    EXPECT_EQ(TestFiles::readBytes(path("keyconfig1.txt")), "changed behind our back");
}

TEST_F(KeyFiles, TheHighestNumberedFileWinsAndNothingIsWritten) {
    // With files numbered 1 and 2, only keyconfig2.txt is read, so "a" from keyconfig1.txt stays
    // unbound and the version is 2.
    writeFile("keyconfig1.txt", bom + "One a\r\n");
    writeFile("keyconfig2.txt", bom + "Two b\r\n");
    {
        KeyManager keys;
        EXPECT_EQ(keys.getVersion(), 2);
        EXPECT_EQ(actionsFor(keys, L"b"), Actions{L"Two"});
        EXPECT_EQ(actionsFor(keys, L"a"), Actions{});
    }
    // A run that loaded a file saves nothing, so both files keep their bytes.
    EXPECT_EQ(folder(), (std::vector<std::string>{"keyconfig1.txt", "keyconfig2.txt"}));
    EXPECT_EQ(TestFiles::readBytes(path("keyconfig1.txt")), bom + "One a\r\n");
    EXPECT_EQ(TestFiles::readBytes(path("keyconfig2.txt")), bom + "Two b\r\n");
}

TEST_F(KeyFiles, HowEntriesAreNumbered) {
    struct Case {
        const char* what;
        std::vector<std::string> files;
        int version;
        std::wstring winner; // the action of the file that was read; "" for the defaults
    };
    // How the number after the "keyconfig" prefix is read, traced: "keyconfig +5.txt" skips the
    // blank and sign to give 5, beating 4; "keyconfig12abc.txt" stops at 'a' to give 12, beating
    // 9; the eleven digits of "keyconfig71234567890.txt" give 71 with the last nine dropped, while
    // nine digits leave none. With no usable number the version is 1 and the defaults apply.
    const Case cases[] = {
        {"any extension", {"keyconfig3.bak"}, 3, L"keyconfig3.bak"},
        {"no extension", {"keyconfig4"}, 4, L"keyconfig4"},
        {"white space and a sign", {"keyconfig +5.txt", "keyconfig 4.txt"}, 5, L"keyconfig +5.txt"},
        {"digits up to another character",
         {"keyconfig12abc.txt", "keyconfig9.txt"},
         12,
         L"keyconfig12abc.txt"},
        {"equal numbers: the first listed",
         {"keyconfig3.txt", "keyconfig3.bak", "keyconfig03"},
         3,
         L"keyconfig03"},
        {"zero and negatives do not count", {"keyconfig0.txt", "keyconfig-2.txt"}, 1, L""},
        {"no number", {"keyconfigX.txt", "keyconfig.txt"}, 1, L""},
        {"the prefix is case-sensitive",
         {"KeyConfig9.txt", "keyconfig1.txt"},
         1,
         L"keyconfig1.txt"},
        {"exactly nine characters after the prefix give no number",
         {"keyconfig123456789.txt"},
         1,
         L""},
        {"of more than nine, all but the last nine are read",
         {"keyconfig71234567890.txt"},
         71,
         L"keyconfig71234567890.txt"},
        {"other files are ignored",
         {"config.txt", "readme", "keyconfig2.txt"},
         2,
         L"keyconfig2.txt"},
    };
    // A FreshHome per case keeps one case's files from reaching the next case's KeyManager.
    for (const Case& c : cases) {
        TestFiles::FreshHome home;
        home.makeAppFolder();
        // Each file binds its own name (spaces made '_') to the key "k".
        for (const std::string& name : c.files) {
            std::string action = name;
            // A line splits at its first space, so an action holding a space would be cut; '_'
            // keeps the whole file name as the action.
            std::replace(action.begin(), action.end(), ' ', '_');
            TestFiles::writeBytes(home.appFolder() + "/" + name, bom + action + " k\r\n");
        }
        KeyManager keys;
        EXPECT_EQ(keys.getVersion(), c.version) << c.what;
        // isUsingDefaults must be true exactly for the cases where no file wins.
        EXPECT_EQ(keys.isUsingDefaults(), c.winner.empty()) << c.what;
        Actions expected;
        if (!c.winner.empty()) {
            std::wstring action = c.winner;
            // The expected action is built the same way as the file's, so it names the winning
            // file.
            std::replace(action.begin(), action.end(), L' ', L'_');
            expected.push_back(action);
        }
        EXPECT_EQ(actionsFor(keys, L"k"), expected) << c.what;
    }
}

TEST_F(KeyFiles, OnlyFilesTakePartAndNoBindingFileIsOverwritten) {
    // A folder whose name would win must not make the defaults apply.
    writeFile("keyconfig1.txt", bom + "Mine m\r\n");
    // A folder named keyconfig2 would outrank keyconfig1.txt if it counted; it is passed over, so
    // the file is read with version 1.
    TestFiles::makeFolder(path("keyconfig2"));
    {
        KeyManager keys;
        EXPECT_FALSE(keys.isUsingDefaults());
        EXPECT_EQ(keys.getVersion(), 1);
        EXPECT_EQ(actionsFor(keys, L"m"), Actions{L"Mine"});
    }
    // The loaded file is not rewritten.
    EXPECT_EQ(TestFiles::readBytes(path("keyconfig1.txt")), bom + "Mine m\r\n");

    // Only folders: the defaults apply and are saved as keyconfig1.txt.
    TestFiles::FreshHome other;
    other.makeAppFolder();
    // With a folder as the only keyconfig entry, no file is read, and the defaults go to
    // keyconfig1.txt beside that folder.
    TestFiles::makeFolder(other.appFolder() + "/keyconfig5.txt");
    {
        KeyManager keys;
        EXPECT_TRUE(keys.isUsingDefaults());
        addGameDefaults(keys);
    }
    EXPECT_EQ(TestFiles::readBytes(other.appFolder() + "/keyconfig1.txt"), defaultFile);
}

TEST_F(KeyFiles, SavingNeverReplacesWhatIsAlreadyThere) {
    // Something in keyconfig1.txt's place that does not count as a binding
    // file: a folder of that name.
    TestFiles::makeFolder(path("keyconfig1.txt"));
    // Captures log output from here on, so the refusal to overwrite can be checked after the scope
    // ends.
    LogWatch log;
    {
        KeyManager keys;
        EXPECT_TRUE(keys.isUsingDefaults());
        addGameDefaults(keys);
    }
    // The folder stands where it was; the save gave way to it rather than replace it.
    EXPECT_TRUE(TestFiles::isFolder(path("keyconfig1.txt")));
    EXPECT_TRUE(log.contains("keyconfig1.txt exists already; it is not overwritten."));

    // A binding file that appears during the run is kept as well.
    TestFiles::FreshHome other;
    {
        KeyManager keys;
        addGameDefaults(keys);
        // The app folder and the file are made after construction, so the save at destruction must
        // look for an existing file at that moment, not at start-up.
        other.makeAppFolder();
        TestFiles::writeBytes(other.appFolder() + "/keyconfig1.txt", "the user's");
    }
    EXPECT_EQ(TestFiles::readBytes(other.appFolder() + "/keyconfig1.txt"), "the user's");
}

TEST_F(KeyFiles, LinesSplitAtTheirFirstSpace) {
    // Eight lines, counting the empty one and the repeat: one without a space, one with two
    // spaces, one of non-ASCII UTF-8 bytes, and a last line with no line end.
    writeFile("keyconfig1.txt", bom + "P1Up W\r\n"
                                      "Jump space\r\n"
                                      "Two Words Here\r\n"
                                      "Escape\r\n"
                                      "\r\n"
                                      "Jump space\r\n"
                                      "\xC3\x9C"
                                      "ber \xC3\xA9\r\n"
                                      "Last L");
    KeyManager keys;
    EXPECT_EQ(actionsFor(keys, L"w"), Actions{L"P1Up"}) << "input names are lower-cased";
    // Only the first space splits, so the input keeps its inner space and is lower-cased as a
    // whole.
    EXPECT_EQ(actionsFor(keys, L"words here"), Actions{L"Two"});
    EXPECT_EQ(actionsFor(keys, L"escape"), Actions{L"Escape"}) << "a line without a space";
    EXPECT_EQ(actionsFor(keys, L""), Actions{L""}) << "an empty line binds the empty name";
    EXPECT_EQ(actionsFor(keys, L"space"), (Actions{L"Jump", L"Jump"})) << "repeats repeat";
    // The UTF-8 bytes are decoded to wide characters; the input is lower-cased while the action
    // keeps its case.
    EXPECT_EQ(actionsFor(keys, L"\xE9"), Actions{L"\xDC"
                                                 L"ber"});
    EXPECT_EQ(actionsFor(keys, L"l"), Actions{L"Last"}) << "a last line without a line end is used";
    // Every line becomes a binding, the empty one and the repeated one included.
    EXPECT_EQ(keys.getBindings().size(), 8u);
}

namespace {

// The user's locale as the environment names it, for the scope.
class UserLocale {
public:
    // Sets LC_ALL in the environment for the scope, remembering whether it was set and to what.
    explicit UserLocale(const char* name) {
        const char* old = std::getenv("LC_ALL");
        hadOne = old != nullptr;
        saved = old ? old : "";
        // The last argument 1 replaces any value already present.
        setenv("LC_ALL", name, 1);
    }
    // Restores the old value, or removes the variable when there was none, so later tests see the
    // environment they started with.
    ~UserLocale() {
        if (hadOne)
            setenv("LC_ALL", saved.c_str(), 1);
        else
            unsetenv("LC_ALL");
    }

private:
    std::string saved;
    bool hadOne = false;
};

} // namespace

TEST_F(KeyFiles, InputNamesAreLowerCasedInTheUsersLocale) {
    writeFile("keyconfig1.txt", bom + "P1Up \xC3\x84\r\n"           // Ä
                                      "P1Down \xCE\xA3\xCE\xA9\r\n" // ΣΩ
                                      "P1Left \xD0\x96\r\n");       // Ж
    {
        // A UTF-8 locale that every Debian system has.
        UserLocale user("C.UTF-8");
        // Built while the UTF-8 locale is named in the environment, so the lower-casing at load
        // covers the non-ASCII letters of the file.
        KeyManager keys;
        EXPECT_EQ(actionsFor(keys, L"\xE4"), Actions{L"P1Up"});
        EXPECT_EQ(actionsFor(keys, L"\x3C3\x3C9"), Actions{L"P1Down"});
        EXPECT_EQ(actionsFor(keys, L"\x436"), Actions{L"P1Left"});
        // addMapping lower-cases in the same locale as loading does.
        keys.addMapping(L"P1Right", L"\xC9T\xC9", false);
        EXPECT_EQ(actionsFor(keys, L"\xE9t\xE9"), Actions{L"P1Right"});
    }
    {
        // The C locale lowers A to Z alone.
        UserLocale user("C");
        KeyManager keys;
        // Under the C locale the non-ASCII letter stays upper-case, so only the unchanged
        // character finds the binding.
        EXPECT_EQ(actionsFor(keys, L"\xC4"), Actions{L"P1Up"});
        EXPECT_EQ(KeyManager::toLowerCase(L"CursorUp \xC4"), L"cursorup \xC4");
    }
    // The process's own locale, which SDL and Xlib go by, stays "C".
    EXPECT_STREQ(std::setlocale(LC_ALL, nullptr), "C");
}

TEST_F(KeyFiles, TheGameFillsOnlyTheActionsTheFileLeavesUnbound) {
    // The file binds P1Up and two actions to "space"; P1Up and Action both have defaults, Jump has
    // none.
    writeFile("keyconfig1.txt", bom + "P1Up w\r\nAction space\r\nJump space\r\n");
    KeyManager keys;
    addGameDefaults(keys);
    EXPECT_EQ(actionsFor(keys, L"w"), Actions{L"P1Up"});
    // P1Up is the file's, so both its defaults, the cursor key and the stick direction, are
    // skipped.
    EXPECT_EQ(actionsFor(keys, L"cursorup"), Actions{});
    EXPECT_EQ(actionsFor(keys, L"joy0up"), Actions{});
    // An action the file does not name gets all its defaults, the stick
    // direction as well as the key.
    EXPECT_EQ(actionsFor(keys, L"cursorleft"), Actions{L"P1Left"});
    EXPECT_EQ(actionsFor(keys, L"joy0left"), Actions{L"P1Left"});
    EXPECT_EQ(actionsFor(keys, L"joy0buttonx"), Actions{L"P1Blue"});
    // "Action" is the file's: neither of its defaults is added.
    EXPECT_EQ(actionsFor(keys, L"space"), (Actions{L"Action", L"Jump"}));
    // "z" keeps only the P1Blue default, since Action's default on it was skipped.
    EXPECT_EQ(actionsFor(keys, L"z"), Actions{L"P1Blue"});
    // 3 file bindings plus 17 defaults, less the two of P1Up and the two of Action, gives 16.
    EXPECT_EQ(keys.getBindings().size(), 3u + 17u - 2u - 2u);
}

TEST_F(KeyFiles, AddMappingWithoutTheCheckAlwaysAdds) {
    writeFile("keyconfig1.txt", bom + "Fire f\r\n");
    KeyManager keys;
    // Without the check, "G" is stored lower-cased and added beside "g", so "g" yields Fire twice.
    keys.addMapping(L"Fire", L"G", false);
    keys.addMapping(L"Fire", L"g", false);
    // Fire is named by the file, so this checked mapping is skipped and "h" gets no Fire.
    keys.addMapping(L"Fire", L"h", true);
    keys.addMapping(L"Dash", L"h", true);
    // Dash is not in the file, so both checked mappings are added even though the one above
    // already bound Dash: the check looks at the file's actions only.
    keys.addMapping(L"Dash", L"j", true);
    EXPECT_EQ(actionsFor(keys, L"g"), (Actions{L"Fire", L"Fire"}));
    EXPECT_EQ(actionsFor(keys, L"h"), Actions{L"Dash"});
    EXPECT_EQ(actionsFor(keys, L"j"), Actions{L"Dash"});
}

TEST_F(KeyFiles, AnEmptyBindingFileIsLoadedAndAnEmptySetIsNotSaved) {
    // A file holding only the byte order mark counts as loaded: no bindings, no defaults in use,
    // and all 17 game defaults then fill in.
    writeFile("keyconfig1.txt", bom);
    {
        KeyManager keys;
        EXPECT_FALSE(keys.isUsingDefaults());
        EXPECT_TRUE(keys.getBindings().empty());
        addGameDefaults(keys);
        EXPECT_EQ(keys.getBindings().size(), 17u);
    }
    // Since a file was loaded, the destructor leaves it as it was.
    EXPECT_EQ(TestFiles::readBytes(path("keyconfig1.txt")), bom);

    TestFiles::FreshHome other;
    { KeyManager keys; }
    EXPECT_FALSE(TestFiles::exists(other.appFolder() + "/keyconfig1.txt"));
}

TEST(KeyManagerNames, LowerCasingMapsAToZ) {
    // A to Z are lowered; digits, blanks and punctuation are unchanged.
    EXPECT_EQ(KeyManager::toLowerCase(L"CursorUp AZaz09-+"), L"cursorup azaz09-+");
}
