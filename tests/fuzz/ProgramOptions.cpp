/*
 * Holds the program's option table and a handler that records what parsing delivers. registerAll
 * adds each entry of options() to a CmdLineParams in table order, all with the one handler;
 * Recorder keeps each handleOption call in arrival order, and find walks that list from its end,
 * so a name's last call decides its value.
 */
#include "tests/fuzz/ProgramOptions.h"

namespace ProgramOptions {

bool Recorder::find(const std::wstring& name, std::wstring& value) const {
    for (auto call = calls.rbegin(); call != calls.rend(); ++call) {
        if (call->name == name) {
            value = call->value;
            return true;
        }
    }
    return false;
}

bool Recorder::called(const std::wstring& name) const {
    std::wstring value;
    return find(name, value);
}

const std::vector<Option>& options() {
    // Built once on first call; callers compare against this order, so reordering entries changes
    // the expected call sequence.
    static const std::vector<Option> all = {
        {L"width", L"--width", L"-w", true, L"-1"},
        {L"height", L"--height", L"-h", true, L"-1"},
        {L"window", L"--window", L"-win", false, L""},
        {L"mute", L"--mute", L"-m", false, L""},
        {L"drawer", L"--drawer", L"-d", true, L""},
        {L"audioAPI", L"--audio-api", L"-a", true, L"SDL"},
        {L"debug", L"--debug", L"-debug", false, L""},
        {L"help", L"--help", L"-help", false, L""},
    };
    return all;
}

void registerAll(CmdLineParams& params, CmdLineCallback* handler) {
    for (const Option& option : options()) {
        params.addOption(option.name, option.longForm, option.shortForm, option.takesValue,
                         option.defaultValue, handler);
    }
}

} // namespace ProgramOptions
