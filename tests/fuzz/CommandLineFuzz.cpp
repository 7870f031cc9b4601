// The command line of a first start: the input is the argument list (the
// arguments separated by NUL bytes, converted from UTF-8 as the program's
// entry converts them). The first start writes config.txt; a second start
// without arguments must then get back exactly what the first one used, and
// the file may hold no line but one per option.
#include "helper/UTF8File.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/ProgramOptions.h"

#include <cstdio>
#include <set>

namespace {

std::string configPath() {
    return FuzzSupport::appFolder() + "/config.txt";
}

std::vector<std::wstring> arguments(const std::uint8_t* data, std::size_t size) {
    std::vector<std::wstring> args;
    const char* text = reinterpret_cast<const char*>(data);
    std::size_t start = 0;
    for (std::size_t i = 0; i <= size; ++i) {
        if (i < size && text[i] != '\0')
            continue;
        std::wstring argument;
        UTF8File::charToWstring(std::string(text + start, i - start), argument);
        args.push_back(argument);
        start = i + 1;
    }
    return args;
}

ProgramOptions::Recorder parse(const std::vector<std::wstring>& args) {
    ProgramOptions::Recorder recorder;
    CmdLineParams params(args);
    ProgramOptions::registerAll(params, &recorder);
    params.parse();
    return recorder;
}

// The saved file's lines, as the options reader splits them.
std::vector<std::wstring> savedLines() {
    std::vector<std::wstring> lines;
    UTF8File file(FuzzSupport::filePath(configPath()));
    std::wstring line;
    while (!file.readLine(line))
        lines.push_back(line);
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

void checkSavedFile() {
    std::set<std::wstring> shortForms;
    for (const ProgramOptions::Option& option : ProgramOptions::options())
        shortForms.insert(option.shortForm);
    std::set<std::wstring> seen;
    for (const std::wstring& line : savedLines()) {
        const std::size_t space = line.find(L' ');
        FUZZ_CHECK(space != std::wstring::npos && space + 1 < line.size(),
                   "config.txt holds a line that is not an option and its value");
        const std::wstring key = line.substr(0, space);
        FUZZ_CHECK(shortForms.count(key) == 1, "config.txt holds a line of no option");
        FUZZ_CHECK(seen.insert(key).second, "config.txt holds an option twice");
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSupport::setUpProcess();
    // "--help" prints the usage text; thousands of copies help nobody.
    if (std::freopen("/dev/null", "w", stdout) == nullptr)
        return 0;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzSupport::removeFile(configPath());
    const std::vector<std::wstring> args = arguments(data, size);
    const ProgramOptions::Recorder first = parse(args);
    FUZZ_CHECK(FuzzSupport::fileExists(configPath()), "a first start saved no options");
    checkSavedFile();

    const ProgramOptions::Recorder second = parse({});
    for (const ProgramOptions::Option& option : ProgramOptions::options()) {
        std::wstring used;
        const bool usedFirst = first.find(option.name, used);
        std::wstring again;
        const bool usedAgain = second.find(option.name, again);
        if (!option.takesValue) {
            // Flags come back as given; a saved help flag never acts.
            const bool helpFlag = std::wstring(option.name) == L"help";
            FUZZ_CHECK(usedAgain == (usedFirst && !helpFlag),
                       "a flag of the first start is not the same in the second");
            continue;
        }
        // A value option the first start did not take keeps its default; one
        // given without a value is not saved.
        if (!usedFirst) {
            FUZZ_CHECK(usedAgain && again == (option.defaultValue[0] != L'\0'
                                                  ? std::wstring(option.defaultValue)
                                                  : std::wstring(L"0")),
                       "an option not given does not come back as its default");
        } else if (used.empty()) {
            FUZZ_CHECK(!usedAgain, "an empty value came back from the file");
        } else {
            FUZZ_CHECK(usedAgain && again == used,
                       "a value of the first start does not come back the same");
        }
    }
    return 0;
}
