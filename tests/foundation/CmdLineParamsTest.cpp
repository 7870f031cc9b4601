/*
 * Runs CmdLineParams as the application does, in a fresh home folder, and checks which handler
 * calls come from the command line and the saved config.txt, and what that file holds afterwards.
 * ProgramRun registers the application's eight options and captures standard output while they are
 * parsed; Recorder logs each handler call along with how much usage text had been printed by then.
 * The expected file begins with a UTF-8 byte order mark and has one "-short value" line per option
 * with CRLF ends, in the order of the short names; flags are saved as 0 or 1. Handlers are called
 * in the order the options were registered, not the order of the arguments.
 */
#include "application/CmdLineParams.h"
#include "tests/common/TestFiles.h"
#include "tests/common/TestLog.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <iostream>
#include <sstream>

namespace {

using Call = std::pair<std::wstring, std::wstring>;
using Calls = std::vector<Call>;

// UTF-8 byte order mark; fileOf puts it at the start of every expected file.
const std::string bom = "\xEF\xBB\xBF";

// Records what reaches a handler, and how much usage text had been printed
// by then.
struct Recorder : CmdLineCallback {
    Calls calls;
    std::vector<std::size_t> printedBefore;
    const std::ostringstream* out = nullptr;
    void handleOption(const std::wstring& name, const std::wstring& value) override {
        calls.emplace_back(name, value);
        // With no stream attached the recorded size is 0, which the test registering Recorders
        // directly relies on.
        printedBefore.push_back(out ? out->str().size() : 0);
    }
};

// Standard output of the scope.
struct CaptureOut {
    // text is declared before old, so it is built before the constructor hands its buffer to
    // std::cout.
    std::ostringstream text;
    std::streambuf* old;
    // cout writes into text until the destructor puts the old buffer back.
    CaptureOut() : old(std::cout.rdbuf(text.rdbuf())) {}
    ~CaptureOut() { std::cout.rdbuf(old); }
};

// One start of the program: a parser with the application's options,
// parsed once.
struct ProgramRun {
    Recorder app;
    std::string usage;

    explicit ProgramRun(const std::vector<std::wstring>& args) {
        // The capture lasts only through parse, and usage is copied before the destructor restores
        // cout.
        CaptureOut capture;
        app.out = &capture.text;
        CmdLineParams params(args);
        // The value options get "-1", "SDL" or an empty default, which is saved as "0", as the "-d
        // 0" line shows.
        params.addOption(L"width", L"--width", L"-w", true, L"-1", &app);
        params.addOption(L"height", L"--height", L"-h", true, L"-1", &app);
        params.addOption(L"window", L"--window", L"-win", false, L"", &app);
        params.addOption(L"mute", L"--mute", L"-m", false, L"", &app);
        params.addOption(L"drawer", L"--drawer", L"-d", true, L"", &app);
        params.addOption(L"audioAPI", L"--audio-api", L"-a", true, L"SDL", &app);
        params.addOption(L"debug", L"--debug", L"-debug", false, L"", &app);
        // The usage lists -help at both ends: once for the parser's own help option and once for
        // this registration.
        params.addOption(L"help", L"--help", L"-help", false, L"", &app);
        params.parse();
        usage = capture.text.str();
    }
};

class CmdLineRuns : public ::testing::Test {
protected:
    // Each test gets a fresh home folder, so it starts with no saved file.
    std::string configPath() const { return fresh.appFolder() + "/config.txt"; }
    std::string savedFile() const { return TestFiles::readBytes(configPath()); }
    void writeSaved(const std::string& bytes) {
        fresh.makeAppFolder();
        TestFiles::writeBytes(configPath(), bytes);
    }
    TestFiles::FreshHome fresh;
};

std::string fileOf(const std::vector<std::string>& lines) {
    std::string bytes = bom;
    for (const std::string& line : lines)
        bytes += line + "\r\n";
    return bytes;
}

// The exact text, tabs included, that help must print.
const std::string usageText =
    "\n"
    "Selvar\n"
    "\n"
    "Usage:\n"
    "Selvar.exe -help -w [val] -h [val] -win -m -d [val] -a [val] -debug -help\n"
    "\n"
    "Flags:\n"
    "--width [val] | -w [val]:\tSet the width of the window.\n"
    "--height [val] | -h [val]:\tSet the height of the window.\n"
    "--window | -win:\t\tSets whether to start the game in a window rather than fullscreen.\n"
    "--mute | -m:\t\tSwitches off the sound output.\n"
    "--drawer [name] | -d [name]:\t\tSets the renderer to use. Can be GLESDrawer (newer, more "
    "efficient) or GLImmediateDrawer (older, more compatible).\n"
    "--audio-api [name] | -a [name]:\t\tSets the audio API to use.  Can be SDL, DirectSound, "
    "ASIO, MME, ALSA, JACK, OSS, CoreAudio.\n"
    "--debug | -debug:\t\t\t\tOutput debug info to <home dir>/BramoDebugFile<some long "
    "number>.txt.\n"
    "--help | -help:\t\t\t\tDisplay this help.\n";

} // namespace

TEST_F(CmdLineRuns, AFirstRunWithoutArgumentsSavesEveryDefault) {
    // With no arguments no handler runs and nothing is printed, yet a file with every default is
    // written, flags as 0.
    ProgramRun run({});
    EXPECT_EQ(run.app.calls, Calls{});
    EXPECT_EQ(run.usage, "");
    EXPECT_EQ(savedFile(), fileOf({"-a SDL", "-d 0", "-debug 0", "-h -1", "-help 0", "-m 0",
                                   "-w -1", "-win 0"}));
}

TEST_F(CmdLineRuns, SavedValuesFillInWhatALaterCommandLineLeavesOut) {
    // The flag's handler gets an empty value, while the file records it as 1.
    ProgramRun first({L"--width", L"800", L"-win"});
    EXPECT_EQ(first.app.calls, (Calls{{L"width", L"800"}, {L"window", L""}}));
    const std::string saved =
        fileOf({"-a SDL", "-d 0", "-debug 0", "-h -1", "-help 0", "-m 0", "-w 800", "-win 1"});
    EXPECT_EQ(savedFile(), saved);

    // Value options come from the file; the saved flag does not, because
    // this command line is not empty.
    ProgramRun second({L"-h", L"600"});
    EXPECT_EQ(
        second.app.calls,
        (Calls{{L"width", L"800"}, {L"height", L"600"}, {L"drawer", L"0"}, {L"audioAPI", L"SDL"}}));
    EXPECT_EQ(savedFile(), saved) << "never rewritten while it exists";

    // With no arguments at all the saved flags apply too.
    ProgramRun third({});
    EXPECT_EQ(third.app.calls, (Calls{{L"width", L"800"},
                                      {L"height", L"-1"},
                                      {L"window", L""},
                                      {L"drawer", L"0"},
                                      {L"audioAPI", L"SDL"}}));
    EXPECT_EQ(savedFile(), saved);
}

TEST_F(CmdLineRuns, HelpPrintsTheUsageFirstAndASavedHelpFlagIsNeverApplied) {
    ProgramRun first({L"--width", L"5", L"--help"});
    EXPECT_EQ(first.usage, usageText);
    ASSERT_EQ(first.app.calls, (Calls{{L"width", L"5"}, {L"help", L""}}));
    // The whole usage had been printed before the first handler call.
    EXPECT_EQ(first.app.printedBefore[0], usageText.size())
        << "the parser's own help option comes first";
    EXPECT_EQ(savedFile(),
              fileOf({"-a SDL", "-d 0", "-debug 0", "-h -1", "-help 1", "-m 0", "-w 5", "-win 0"}));

    // The file keeps "-help 1", but a start without arguments runs the game.
    ProgramRun second({});
    EXPECT_EQ(second.usage, "");
    EXPECT_EQ(
        second.app.calls,
        (Calls{{L"width", L"5"}, {L"height", L"-1"}, {L"drawer", L"0"}, {L"audioAPI", L"SDL"}}));
    // Asked for again, it is printed again.
    ProgramRun third({L"-help"});
    EXPECT_EQ(third.usage, usageText);
}

TEST_F(CmdLineRuns, MatchingIsExactAndNeverConsumesArguments) {
    struct Case {
        const char* what;
        std::vector<std::wstring> args;
        Calls calls;
        std::vector<std::string> file;
    };
    const std::vector<std::string> defaults{"-a SDL",  "-d 0", "-debug 0", "-h -1",
                                            "-help 0", "-m 0", "-w -1",    "-win 0"};
    // A trailing value option gets an empty value and its line is left out of the file; a value is
    // taken even when it looks like an option; a second occurrence and a value after a flag are
    // ignored.
    const Case cases[] = {
        {"a value option last has an empty value and is not saved",
         {L"--width"},
         {{L"width", L""}},
         {"-a SDL", "-d 0", "-debug 0", "-h -1", "-help 0", "-m 0", "-win 0"}},
        {"a value may itself be an option",
         {L"--width", L"--window"},
         {{L"width", L"--window"}, {L"window", L""}},
         {"-a SDL", "-d 0", "-debug 0", "-h -1", "-help 0", "-m 0", "-w --window", "-win 1"}},
        {"case matters", {L"-W", L"--Width", L"-WIN"}, {}, defaults},
        {"unknown arguments are ignored", {L"--fullscreen", L"800"}, {}, defaults},
        {"only the first occurrence counts",
         {L"-w", L"1", L"--width", L"2"},
         {{L"width", L"1"}},
         {"-a SDL", "-d 0", "-debug 0", "-h -1", "-help 0", "-m 0", "-w 1", "-win 0"}},
        {"a value with spaces",
         {L"-a", L"Windows DirectSound", L"-m"},
         {{L"mute", L""}, {L"audioAPI", L"Windows DirectSound"}},
         {"-a Windows DirectSound", "-d 0", "-debug 0", "-h -1", "-help 0", "-m 1", "-w -1",
          "-win 0"}},
        {"a flag given a value leaves the value alone",
         {L"-debug", L"yes"},
         {{L"debug", L""}},
         {"-a SDL", "-d 0", "-debug 1", "-h -1", "-help 0", "-m 0", "-w -1", "-win 0"}},
    };
    for (const Case& c : cases) {
        // Removing the file makes each case a first run, so its file is written afresh.
        std::remove(configPath().c_str());
        ProgramRun run(c.args);
        EXPECT_EQ(run.app.calls, c.calls) << c.what;
        EXPECT_EQ(savedFile(), fileOf(c.file)) << c.what;
    }
}

// The file has no mark, LF ends and no end on the last line. Lines without a space, with an empty
// value, starting with a space or naming an unknown option apply nothing, so height is never
// called.
TEST_F(CmdLineRuns, AHandEditedFileIsReadLineByLine) {
    // No mark, LF line ends, odd lines, and a last line without a line end.
    writeSaved("-w 1024\n"
               "nospace\n"
               "-h \n"
               " 77\n"
               "-unknown value\n"
               "-d GLImmediateDrawer\n"
               "-m 1\n"
               "-a Windows DirectSound");
    // Because the command line is not empty, the saved "-m 1" is skipped; window comes from the
    // argument.
    ProgramRun run({L"-win"});
    EXPECT_EQ(run.app.calls, (Calls{{L"width", L"1024"},
                                    {L"window", L""},
                                    {L"drawer", L"GLImmediateDrawer"},
                                    {L"audioAPI", L"Windows DirectSound"}}));
    ProgramRun bare({});
    EXPECT_EQ(bare.app.calls, (Calls{{L"width", L"1024"},
                                     {L"mute", L""},
                                     {L"drawer", L"GLImmediateDrawer"},
                                     {L"audioAPI", L"Windows DirectSound"}}));
}

TEST_F(CmdLineRuns, AValueThatCannotBeSavedAsOneLineKeepsTheOptionAsItWas) {
    const std::vector<std::string> defaults{"-a SDL",  "-d 0", "-debug 0", "-h -1",
                                            "-help 0", "-m 0", "-w -1",    "-win 0"};
    // "-d " and the value fill the longest line the reader takes whole.
    const std::wstring longest(UTF8File::maxLineBytes - 3, L'g');
    struct Case {
        std::vector<std::wstring> args;
        const char* log;
    };
    // LF, CR and CRLF each make the value unsavable; the handler is not called and the log names
    // the option as written.
    const Case cases[] = {
        {{L"--width", L"800\n-a ALSA"},
         "CmdLineParams: Ignored the value given to --width: it holds a line break."},
        {{L"-a", L"ALSA\r-win 1"},
         "CmdLineParams: Ignored the value given to -a: it holds a line break."},
        {{L"-h", L"600\r\n"},
         "CmdLineParams: Ignored the value given to -h: it holds a line break."},
        {{L"--drawer", longest + L"g"},
         "CmdLineParams: Ignored the value given to --drawer: it is too long to be saved."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.log);
        std::remove(configPath().c_str());
        LogWatch log;
        ProgramRun first(c.args);
        EXPECT_EQ(first.app.calls, Calls{});
        EXPECT_EQ(savedFile(), fileOf(defaults)) << "no line the options did not give";
        EXPECT_EQ(log.count(c.log), 1) << log.text();

        // With a saved file the option takes the saved value instead.
        writeSaved(fileOf({"-a JACK", "-d GLImmediateDrawer", "-h 480", "-w 640"}));
        ProgramRun later(c.args);
        EXPECT_EQ(later.app.calls, (Calls{{L"width", L"640"},
                                          {L"height", L"480"},
                                          {L"drawer", L"GLImmediateDrawer"},
                                          {L"audioAPI", L"JACK"}}));
    }

    // One character less is saved and read back whole, and so are the lines
    // after it.
    std::remove(configPath().c_str());
    // Window is called before drawer although given after it, since handlers follow registration
    // order.
    ProgramRun first({L"--drawer", longest, L"-win"});
    EXPECT_EQ(first.app.calls, (Calls{{L"window", L""}, {L"drawer", longest}}));
    ProgramRun later({});
    EXPECT_EQ(later.app.calls, (Calls{{L"width", L"-1"},
                                      {L"height", L"-1"},
                                      {L"window", L""},
                                      {L"drawer", longest},
                                      {L"audioAPI", L"SDL"}}));
}

TEST_F(CmdLineRuns, ASavedValueWithALineBreakIsIgnored) {
    // Old Mac line ends: the whole rest of the file is one line.
    writeSaved(bom + "-a SDL\r-win 1\r-m 1\n-w 640\r\n");
    LogWatch log;
    ProgramRun run({});
    EXPECT_EQ(run.app.calls, (Calls{{L"width", L"640"}}));
    EXPECT_EQ(log.count("OptionsFile: Ignored the saved value of -a: it holds a line break."), 1)
        << log.text();
}

TEST_F(CmdLineRuns, SavedFlagsOfZeroOrNothingStayOff) {
    // "-win 0" and a bare "-debug" both leave the flag off; only "-m 1" calls mute.
    writeSaved(fileOf({"-win 0", "-m 1", "-debug", "-w 640"}));
    ProgramRun run({});
    EXPECT_EQ(run.app.calls, (Calls{{L"width", L"640"}, {L"mute", L""}}));
}

TEST_F(CmdLineRuns, AnUnreadableSavedFileAppliesNothingAndStays) {
    // A folder in the file's place exists but holds no lines.
    fresh.makeAppFolder();
    // With a folder where the file should be, the given -w 3 still applies and the folder is left
    // in place.
    TestFiles::makeFolder(configPath());
    ProgramRun run({L"-w", L"3"});
    EXPECT_EQ(run.app.calls, (Calls{{L"width", L"3"}}));
    EXPECT_TRUE(TestFiles::isFolder(configPath()));
}

TEST_F(CmdLineRuns, OptionsWithoutHandlersOrRegisteredTwice) {
    Recorder a, b;
    {
        // params ends with this block, before the file is read.
        CmdLineParams params({L"-x", L"9", L"-y"});
        params.addOption(L"x", L"--x", L"-x", true, L"", nullptr);
        params.addOption(L"y", L"--y", L"-y", false, L"", &a);
        params.addOption(L"y", L"--why", L"-y", false, L"1", &b);
        // Four entries: the three registered here and the parser's own help, whose line the saved
        // file shows.
        ASSERT_EQ(params.getOptions().size(), 4u);
        EXPECT_EQ(params.getOptions()[1].defaultValue, L"0") << "an empty default is \"0\"";
        params.parse();
    }
    // Both handlers registered under "y" receive the flag, while the file holds a single "-y"
    // line.
    EXPECT_EQ(a.calls, (Calls{{L"y", L""}}));
    EXPECT_EQ(b.calls, (Calls{{L"y", L""}}));
    EXPECT_EQ(savedFile(), fileOf({"-help 0", "-x 9", "-y 1"}));

    // Saved values of an option without a handler reach nobody.
    CmdLineParams later({});
    later.addOption(L"x", L"--x", L"-x", true, L"", nullptr);
    later.parse();
}
