// The saved options file: the input is config.txt, and the program's options
// are parsed against it, once as a start without arguments and once with a
// command line of its own. The file must never change, a saved help flag
// never act, and the command line always beat the file.
#include "helper/Platform.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/ProgramOptions.h"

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

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSupport::setUpProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string original(reinterpret_cast<const char*>(data), size);
    FuzzSupport::writeFile(configPath(), original);

    const ProgramOptions::Recorder bare = parse({});
    FUZZ_CHECK(FuzzSupport::readFile(configPath()) == original,
               "a start without arguments changed the saved options");
    FUZZ_CHECK(!bare.called(L"help"), "a saved help flag was applied");
    // A value comes from the file's own text (short lines only: a cut at the
    // reader's limit may split a character).
    if (size <= static_cast<std::size_t>(UTF8File::maxLineBytes)) {
        const std::wstring text = Platform::utf8ToWide(original.data(), original.size());
        for (const ProgramOptions::Call& call : bare.calls) {
            if (call.value.empty())
                continue;
            FUZZ_CHECK(text.find(call.value) != std::wstring::npos,
                       "a saved value that is not in the file was handed on");
        }
    }

    const ProgramOptions::Recorder given = parse({L"-h", L"600", L"--window"});
    FUZZ_CHECK(FuzzSupport::readFile(configPath()) == original,
               "a start with arguments changed the saved options");
    std::wstring height;
    FUZZ_CHECK(given.find(L"height", height) && height == L"600",
               "the saved height beat the command line");
    FUZZ_CHECK(given.called(L"window"), "a flag given on the command line was not applied");
    FUZZ_CHECK(!given.called(L"help"), "a saved help flag was applied");
    return 0;
}
