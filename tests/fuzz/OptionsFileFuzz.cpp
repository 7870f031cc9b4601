// The saved options file: the input is config.txt, and the program's options
// are parsed against it, once as a start without arguments and once with a
// command line of its own. The file must never change, and the handlers must
// get what the file's lines say: each line split at its first space, the
// last usable line of a key winning, a value with a line break ignored, a
// saved flag applied only to a start without arguments and a saved help flag
// never; the command line always beats the file.
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/ProgramOptions.h"

#include <map>

namespace {

std::string configPath() {
    return FuzzSupport::appFolder() + "/config.txt";
}

ProgramOptions::Recorder parse(const std::vector<std::wstring>& arguments) {
    ProgramOptions::Recorder recorder;
    CmdLineParams params(arguments);
    ProgramOptions::registerAll(params, &recorder);
    params.parse();
    return recorder;
}

// What the file holds for each key, read with the same text-file reader.
std::map<std::wstring, std::wstring> savedValues() {
    std::map<std::wstring, std::wstring> values;
    UTF8File file(FuzzSupport::filePath(configPath()));
    std::wstring line;
    bool atEnd = false;
    while (!atEnd) {
        atEnd = file.readLine(line);
        if (atEnd && line.empty())
            break;
        const std::size_t space = line.find(L' ');
        if (space == std::wstring::npos || space == 0 || space + 1 == line.size())
            continue;
        const std::wstring value = line.substr(space + 1);
        if (value.find_first_of(L"\r\n") == std::wstring::npos)
            values[line.substr(0, space)] = value;
    }
    return values;
}

// The calls a start with these arguments (simple ones: every value option
// given with a value after it) makes, in the order of the options.
std::vector<ProgramOptions::Call> expectedCalls(const std::vector<std::wstring>& arguments,
                                                const std::map<std::wstring, std::wstring>& saved) {
    std::vector<ProgramOptions::Call> calls;
    for (const ProgramOptions::Option& option : ProgramOptions::options()) {
        bool given = false;
        std::wstring value;
        for (std::size_t i = 0; i < arguments.size() && !given; ++i) {
            if (arguments[i] == option.longForm || arguments[i] == option.shortForm) {
                given = true;
                if (option.takesValue)
                    value = arguments[i + 1];
            }
        }
        if (given) {
            calls.push_back({option.name, value});
            continue;
        }
        const auto found = saved.find(option.shortForm);
        if (found == saved.end())
            continue;
        if (option.takesValue)
            calls.push_back({option.name, found->second});
        else if (arguments.empty() && found->second != L"0" && std::wstring(option.name) != L"help")
            calls.push_back({option.name, L""});
    }
    return calls;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSupport::setUpProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string original(reinterpret_cast<const char*>(data), size);
    FuzzSupport::writeFile(configPath(), original);
    const std::map<std::wstring, std::wstring> saved = savedValues();

    const ProgramOptions::Recorder bare = parse({});
    FUZZ_CHECK(FuzzSupport::readFile(configPath()) == original,
               "a start without arguments changed the saved options");
    FUZZ_CHECK(bare.calls == expectedCalls({}, saved),
               "a start without arguments did not get what the file says");

    const std::vector<std::wstring> arguments = {L"-h", L"600", L"--window"};
    const ProgramOptions::Recorder given = parse(arguments);
    FUZZ_CHECK(FuzzSupport::readFile(configPath()) == original,
               "a start with arguments changed the saved options");
    FUZZ_CHECK(given.calls == expectedCalls(arguments, saved),
               "a start with arguments did not get what its command line and the file say");
    return 0;
}
